#pragma once
// The local time of each zone of a run at an instant, and how many of its rows may be called.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/time/time.h>

#include "records.h"
#include "zone_rules.h"

namespace tessaly {

// A zone's clock at the instant in question, by its IANA name; nullopt for a name the zone
// files do not hold.
using ClockOf = std::function<std::optional<ZoneClock>(std::string_view zone)>;

// The zones at `now`, their clocks from `clockOf`. `hours` must have passed
// callingHoursFromJson. A row of an uncertain zone counts as callable only when every candidate
// is within the hours; a row without a zone never does.
LocalTimes localTimesAt(const std::vector<TimeZoneStat>& zones, const CallingHours& hours, absl::Time now,
                        const ClockOf& clockOf, std::string tzdata);

}  // namespace tessaly
