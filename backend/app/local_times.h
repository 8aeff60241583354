#pragma once
// The local time of each zone of a run at an instant, and how many of its rows may be called.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/time/time.h>

#include "records.h"

namespace tessaly {

// The rules of a zone by its IANA name; nullopt for a name the zone files do not hold.
using ZoneRules = std::function<std::optional<absl::TimeZone>(std::string_view)>;

// `hours` must have passed callingHoursFromJson. A row of an uncertain zone counts as callable
// only when every candidate is within the hours; a row without a zone never does.
LocalTimes localTimesAt(const std::vector<TimeZoneStat>& zones, const CallingHours& hours, absl::Time now,
                        const ZoneRules& rules, std::string tzdata);

}  // namespace tessaly
