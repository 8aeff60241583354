#include "zone_rules.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "absl/time/internal/cctz/include/cctz/zone_info_source.h"
#include "input_file.h"

namespace tessaly {
namespace {

namespace cctz = absl::time_internal::cctz;
namespace cctz_extension = absl::time_internal::cctz_extension;

// abseil looks a zone up by name once and keeps it; a name of this form is a file of ours, so
// that zones of two folders never stand for each other and the system's TZDIR plays no part.
constexpr std::string_view kOwnFile = "tessaly-zoneinfo:";

class BytesSource final : public cctz::ZoneInfoSource {
 public:
  explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(void* ptr, std::size_t size) override {
    size = std::min(size, bytes_.size() - at_);
    std::memcpy(ptr, bytes_.data() + at_, size);
    at_ += size;
    return size;
  }
  int Skip(std::size_t offset) override {
    if (offset > bytes_.size() - at_) return -1;
    at_ += offset;
    return 0;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

cctz_extension::ZoneInfoSourceFactory previousFactory = nullptr;

// Through the platform's files rather than cctz's fopen, which on Windows takes no UTF-8 path.
std::unique_ptr<cctz::ZoneInfoSource> ownFiles(
    const std::string& name,
    const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>& fallback) {
  if (name.compare(0, kOwnFile.size(), kOwnFile) != 0) return previousFactory(name, fallback);
  auto file = InputFile::open(name.substr(kOwnFile.size()));
  if (!file) return nullptr;
  return std::make_unique<BytesSource>(std::string((*file.value)->data()));
}

// MinGW's abseil defines the factory strongly, so it is set here rather than defined.
void installFactory() {
  static std::once_flag once;
  std::call_once(once, [] {
    previousFactory = cctz_extension::zone_info_source_factory;
    cctz_extension::zone_info_source_factory = ownFiles;
  });
}

// IANA names are words of letters, digits, '_', '-' and '+' between slashes: nothing that
// climbs out of the folder.
bool isZoneName(std::string_view zone) {
  if (zone.empty() || zone.front() == '/' || zone.back() == '/') return false;
  std::size_t wordStart = 0;
  for (std::size_t i = 0; i <= zone.size(); ++i) {
    if (i == zone.size() || zone[i] == '/') {
      const std::string_view word = zone.substr(wordStart, i - wordStart);
      if (word.empty() || word == "." || word == "..") return false;
      wordStart = i + 1;
      continue;
    }
    const char c = zone[i];
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '-' || c == '+';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

Result<ZoneRules> ZoneRules::open(const std::string& folder) {
  // No folder ("" when none came with the program) is not the file system's root.
  if (folder.empty()) return Result<ZoneRules>::fail("没有时区数据的文件夹");
  const std::string versionPath = folder + "/VERSION";
  auto version = InputFile::open(versionPath);
  if (!version) return Result<ZoneRules>::fail("无法读取时区数据的版本（" + version.error + "）");
  std::string release((*version.value)->data());
  while (!release.empty() && (release.back() == '\n' || release.back() == '\r' || release.back() == ' ')) {
    release.pop_back();
  }
  if (release.empty()) return Result<ZoneRules>::fail("时区数据的版本文件是空的：" + versionPath);
  installFactory();
  ZoneRules rules;
  rules.folder_ = folder;
  rules.release_ = std::move(release);
  return Result<ZoneRules>::ok(std::move(rules));
}

Result<ZoneClock> ZoneRules::at(std::string_view zone, absl::Time instant) const {
  if (!isZoneName(zone)) return Result<ZoneClock>::fail("不是时区名称：" + std::string(zone));
  absl::TimeZone timeZone;
  if (!absl::LoadTimeZone(std::string(kOwnFile) + folder_ + "/" + std::string(zone), &timeZone)) {
    return Result<ZoneClock>::fail("时区数据中没有 " + std::string(zone));
  }
  const absl::TimeZone::CivilInfo info = timeZone.At(instant);
  ZoneClock clock;
  clock.offsetSeconds = info.offset;
  clock.hour = info.cs.hour();
  clock.minute = info.cs.minute();
  clock.daylightSaving = info.is_dst;
  clock.abbreviation = info.zone_abbr;
  return Result<ZoneClock>::ok(std::move(clock));
}


}  // namespace tessaly
