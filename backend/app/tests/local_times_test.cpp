// The calling-hours count at fixed instants, against fixed offsets so that only the counting
// is under test here (the zone rules themselves are tested with the zone files).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "local_times.h"

namespace tessaly {
namespace {

// Whole hours from UTC with no daylight saving. std::less<> lets find take a string_view as it is,
// without building a std::string for each lookup.
const std::map<std::string, int, std::less<>> kOffsets = {
    {"East", -5}, {"Central", -6}, {"Pacific", -8}, {"Kiritimati", 14}};

// The clocks of the zones above at `now`.
ClockOf fixedAt(absl::Time now) {
  // The instant is captured by value, so the returned function stays usable after fixedAt has
  // ended.
  return [now](std::string_view name) -> std::optional<ZoneClock> {
    const auto it = kOffsets.find(name);
    if (it == kOffsets.end()) return std::nullopt;
    // The offset is in seconds: East is -5 * 3600 = -18000, which turns 13:00 UTC into 08:00.
    const absl::CivilMinute local = absl::ToCivilMinute(now, absl::FixedTimeZone(it->second * 3600));
    ZoneClock clock;
    clock.hour = local.hour();
    clock.minute = local.minute();
    return clock;
  };
}

absl::Time utc(int day, int hour, int minute) {
  return absl::FromCivil(absl::CivilMinute(2027, 1, day, hour, minute), absl::UTCTimeZone());
}

// Each count is larger than the sum of all smaller ones, so a total tells exactly which zones were
// counted: 127 can only be 100 + 20 + 7. "Nowhere" has no entry in kOffsets.
const std::vector<TimeZoneStat> kZones = {
    {"East", 100, 0}, {"Central", 20, 0}, {"Pacific", 3, 0}, {"Central|East", 7, 0}, {"Nowhere", 2, 0}, {"", 50, 0}};

TEST(LocalTimes, CallableRowsAtFixedInstants) {
  // The empty braces take the default hours. At 13:00 UTC the pair Central|East reads 07:00|08:00
  // and its 7 rows stay out, since both clocks must be within; an hour later they join, giving
  // 127. At 02:00 UTC East reads 21:00, already outside, which leaves 20 + 3.
  const struct {
    const char* name;
    absl::Time now;
    CallingHours hours;
    int64_t callable;
    const char* times;  // of East, Central, Pacific, Central|East
  } cases[] = {
      {"the start is within", utc(3, 13, 0), {}, 100, "08:00 07:00 05:00 07:00|08:00"},
      {"a minute before the start", utc(3, 12, 59), {}, 0, "07:59 06:59 04:59 06:59|07:59"},
      {"both candidates within", utc(3, 14, 0), {}, 127, "09:00 08:00 06:00 08:00|09:00"},
      {"the end is not", utc(4, 2, 0), {}, 20 + 3, "21:00 20:00 18:00 20:00|21:00"},
      {"a minute before the end", utc(4, 1, 59), {}, 100 + 20 + 3 + 7, "20:59 19:59 17:59 19:59|20:59"},
      {"hours across midnight", utc(3, 4, 30), {"22:00", "06:00"}, 100 + 20 + 7, "23:30 22:30 20:30 22:30|23:30"},
      {"the whole day", utc(3, 4, 30), {"00:00", "24:00"}, 130, "23:30 22:30 20:30 22:30|23:30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LocalTimes t = localTimesAt(kZones, c.hours, c.now, fixedAt(c.now), "2026f");
    EXPECT_EQ(t.CallableRows, c.callable);
    // An assertion rather than an expectation, because the lines below index up to Zones[5].
    ASSERT_EQ(t.Zones.size(), kZones.size());
    EXPECT_EQ(t.Zones[0].LocalTime + " " + t.Zones[1].LocalTime + " " + t.Zones[2].LocalTime + " " + t.Zones[3].LocalTime,
              c.times);
    EXPECT_EQ(t.Zones[4].LocalTime, "");  // a name the zone files lack: no time, never callable
    EXPECT_FALSE(t.Zones[4].Callable);
    EXPECT_EQ(t.Zones[5].LocalTime, "");
    EXPECT_FALSE(t.Zones[5].Callable);
  }
  // A zone ahead of UTC by 14 hours is on the next day.
  EXPECT_EQ(localTimesAt({{"Kiritimati", 1, 0}}, {}, utc(3, 23, 0), fixedAt(utc(3, 23, 0)), "").Zones[0].LocalTime, "13:00");
  const LocalTimes t = localTimesAt(kZones, {}, utc(3, 13, 0), fixedAt(utc(3, 13, 0)), "2026f");
  // Only the beginning of the text is compared, up to the first zone, so the other zones' JSON is
  // not checked here.
  const std::string start = R"({"at":"2027-01-03T13:00:00Z","callable_rows":100,"tzdata":"2026f","zones":[{"callable":true,"local_time":"08:00","zone":"East"})";
  EXPECT_EQ(toJson(t).dump().substr(0, start.size()), start);
}

TEST(LocalTimes, CallingHoursAreChecked) {
  // 24:00 is accepted as an end but refused as a start, and an end earlier than the start is
  // accepted as hours across midnight.
  const struct {
    nlohmann::json request;
    const char* error;  // "" when accepted
  } cases[] = {
      {{{"start", "08:00"}, {"end", "21:00"}}, ""},
      {nlohmann::json::object(), ""},  // the defaults
      {{{"start", "00:00"}, {"end", "24:00"}}, ""},
      {{{"start", "22:00"}, {"end", "06:00"}}, ""},
      {{{"start", "8:00"}, {"end", "21:00"}}, "拨打时段应写作 HH:MM"},
      {{{"start", "24:00"}, {"end", "21:00"}}, "拨打时段应写作 HH:MM"},
      {{{"start", "08:60"}, {"end", "21:00"}}, "拨打时段应写作 HH:MM"},
      {{{"start", "09:00"}, {"end", "09:00"}}, "拨打时段的开始和结束不能相同"},
      {{{"start", 8}}, "start"},
      {"08:00", "expected a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.dump());
    const auto hours = callingHoursFromJson(c.request);
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(hours) << hours.error;
    } else {
      // Stops the test at a request that was wrongly accepted, before its error text is searched.
      ASSERT_FALSE(hours);
      // A part of the message is enough, so its wording around that part may change.
      EXPECT_NE(hours.error.find(c.error), std::string::npos) << hours.error;
    }
  }
}

}  // namespace
}  // namespace tessaly
