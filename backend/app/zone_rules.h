#pragma once
// The rules of the time zones, from the zone files that ship with the program.
#include <optional>
#include <string>
#include <string_view>

#include <absl/time/time.h>

namespace tessaly {

// nullopt for a name the zone files do not hold.
std::optional<absl::TimeZone> zoneRulesOf(std::string_view name);
// The time zone database release of those files ("2026f"); "" when none ships.
std::string tzdataRelease();

}  // namespace tessaly
