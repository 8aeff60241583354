/*
 * Reads a small name table into ZoneNames and checks the Chinese and English answers for single,
 * joined, unnamed and empty zones, then checks that incomplete records are refused.
 */
#include "zone_names.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(ZoneNames, SingleUncertainMissingAndNone) {
  ZoneNames names;
  // Lines end in CRLF and one English name holds a comma inside quotes, so both must be undone by
  // the CSV reader before names are stored.
  ASSERT_EQ(names.read("zone,name_zh,name_en\r\n"
                       "America/New_York,美国东部时间（纽约）,Eastern (New York)\r\n"
                       "America/Phoenix,山地时间，不实行夏令时（凤凰城）,\"Mountain, no daylight saving (Phoenix)\"\r\n"
                       "America/Chicago,美国中部时间（芝加哥）,Central (Chicago)\r\n"),
            std::nullopt);
  const struct {
    const char* zone;
    const char* chinese;
    const char* english;
  } cases[] = {
      {"America/New_York", "美国东部时间（纽约）", "Eastern (New York)"},
      {"America/Phoenix", "山地时间，不实行夏令时（凤凰城）", "Mountain, no daylight saving (Phoenix)"},
      {"America/Chicago|America/New_York", "美国中部时间（芝加哥）或美国东部时间（纽约）", "Central (Chicago) or Eastern (New York)"},
      {"America/Boise", "America/Boise", "America/Boise"},
      {"America/Boise|America/Chicago", "America/Boise或美国中部时间（芝加哥）", "America/Boise or Central (Chicago)"},
      {"", "未知时区", "no time zone"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names.chinese(c.zone), c.chinese) << c.zone;
    EXPECT_EQ(names.english(c.zone), c.english) << c.zone;
  }
  // One text has too few fields, one an empty Chinese name, one an empty zone. A temporary object
  // reads each, so no names carry over.
  for (const char* bad : {"zone,name_zh,name_en\nAmerica/New_York\n", "zone,name_zh,name_en\nAmerica/Regina,,Regina\n",
                          "zone,name_zh,name_en\n,里贾纳,Regina\n"})
    EXPECT_NE(ZoneNames().read(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tessaly
