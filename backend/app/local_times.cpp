#include "local_times.h"

#include <cstdio>

namespace tessaly {
namespace {

bool within(int minute, int start, int end) {
  return start < end ? start <= minute && minute < end : minute >= start || minute < end;
}

}  // namespace

LocalTimes localTimesAt(const std::vector<TimeZoneStat>& zones, const CallingHours& hours, absl::Time now,
                        const ZoneRules& rules, std::string tzdata) {
  const int start = callingMinutes(hours.Start), end = callingMinutes(hours.End);
  LocalTimes out;
  out.At = absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", now, absl::UTCTimeZone());
  out.Tzdata = std::move(tzdata);
  for (const TimeZoneStat& stat : zones) {
    ZoneNow zone{stat.Zone, "", !stat.Zone.empty()};
    for (size_t from = 0; from < stat.Zone.size();) {
      const size_t bar = std::min(stat.Zone.find('|', from), stat.Zone.size());
      const std::optional<absl::TimeZone> rules_ = rules(std::string_view(stat.Zone).substr(from, bar - from));
      if (!zone.LocalTime.empty()) zone.LocalTime += '|';
      if (rules_) {
        const absl::CivilMinute local = absl::ToCivilMinute(now, *rules_);
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", local.hour(), local.minute());
        zone.LocalTime += text;
        zone.Callable = zone.Callable && within(local.hour() * 60 + local.minute(), start, end);
      } else {
        zone.Callable = false;
      }
      from = bar + 1;
    }
    if (zone.Callable) out.CallableRows += stat.Rows;
    out.Zones.push_back(std::move(zone));
  }
  return out;
}

}  // namespace tessaly
