/*
 * Gives each zone of a run its clock times at one instant and adds up the rows whose zone lies
 * within the calling hours by every candidate's clock.
 */
#include "local_times.h"

#include <cstdio>

#include "zone_names.h"

namespace tessaly {
namespace {

// Start after end means hours across midnight: for 22:00 to 06:00 (1320 and 360), 23:30 (1410) is
// within and 06:00 is not. Equal ends take in the whole day.
bool within(int minute, int start, int end) {
  return start < end ? start <= minute && minute < end : minute >= start || minute < end;
}

}  // namespace

LocalTimes localTimesAt(const std::vector<TimeZoneStat>& zones, const CallingHours& hours, absl::Time now,
                        const ClockOf& clockOf, std::string tzdata) {
  const int start = callingMinutes(hours.Start), end = callingMinutes(hours.End);
  LocalTimes out;
  out.At = absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", now, absl::UTCTimeZone());
  out.Tzdata = std::move(tzdata);
  for (const TimeZoneStat& stat : zones) {
    ZoneNow zone{stat.Zone, "", !stat.Zone.empty()};
    for (const std::string_view candidate : zoneCandidates(stat.Zone)) {
      const std::optional<ZoneClock> clock = clockOf(candidate);
      if (!zone.LocalTime.empty()) zone.LocalTime += '|';
      if (clock) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", clock->hour, clock->minute);
        zone.LocalTime += text;
        zone.Callable = zone.Callable && within(clock->hour * 60 + clock->minute, start, end);
      } else {
        zone.Callable = false;
      }
    }
    if (zone.Callable) out.CallableRows += stat.Rows;
    out.Zones.push_back(std::move(zone));
  }
  return out;
}

}  // namespace tessaly
