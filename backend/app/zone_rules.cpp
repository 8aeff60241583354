/*
 * Looks up a time zone's rules by name and reads the release text kept with the zone files,
 * answering empty instead of an error.
 */
#include "zone_rules.h"

#include "input_file.h"
#include "local_processor.h"

namespace tessaly {

std::optional<absl::TimeZone> zoneRulesOf(std::string_view name) {
  absl::TimeZone zone;
  // LoadTimeZone puts UTC into zone when it fails, so only its return value tells.
  if (name.empty() || !absl::LoadTimeZone(std::string(name), &zone)) return std::nullopt;
  return zone;
}

std::string tzdataRelease() {
  const std::string path = bundledDataFile("zoneinfo/VERSION");
  if (path.empty()) return {};
  auto file = InputFile::open(path);
  if (!file) return {};
  std::string_view text = (*file.value)->data();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace tessaly
