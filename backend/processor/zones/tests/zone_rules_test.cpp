// The shipped zone files through abseil: instants on both sides of the 2026 changes, the
// release, and that every zone the shipped table names has its file and its names.
#include "zone_names.h"
#include "zone_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "temp_files.h"

namespace tessaly {
namespace {

// The macro must expand to a string literal, since the compiler joins it to the text beside it.
const std::string kZoneFolder = TESSALY_DATA_DIR "/zoneinfo";

// Binary mode keeps compiled zone data byte for byte on every platform. A file that cannot be
// opened gives an empty string and no error, so a caller has to notice the emptiness itself.
std::string fileText(const std::string& path) {
  std::ifstream file(testing::pathFromUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// CivilSecond normalises fields that are out of range: a mistyped June 31 becomes July 1 instead
// of failing.
absl::Time utc(int year, int month, int day, int hour, int minute, int second = 0) {
  return absl::FromCivil(absl::CivilSecond(year, month, day, hour, minute, second), absl::UTCTimeZone());
}

struct Instant {
  const char* zone;
  absl::Time at;
  // Seconds east of UTC, so negative in the Americas; hour and minute below are the local clock.
  int offsetSeconds;
  int hour, minute;
  bool daylightSaving;
  const char* abbreviation;
};

TEST(ZoneRules, ShippedZonesAcrossThe2026Changes) {
  const auto rules = ZoneRules::open(kZoneFolder);
  ASSERT_TRUE(rules) << rules.error;
  // Paired rows stand one second apart around a change. Vancouver at 08:59:59 UTC less 7 hours
  // shows 01:59:59; a second later it shows 02:00 at the same offset, and just the flag and the
  // abbreviation differ. New York repeats an hour instead: 05:59:59 UTC less 4 hours is 01:59:59,
  // then 06:00 less 5 is 01:00.
  const Instant instants[] = {
      // British Columbia keeps -07 from November 2026: daylight time, then standard.
      {"America/Vancouver", utc(2026, 1, 15, 12, 0), -8 * 3600, 4, 0, false, "PST"},
      {"America/Vancouver", utc(2026, 11, 1, 8, 59, 59), -7 * 3600, 1, 59, true, "PDT"},
      {"America/Vancouver", utc(2026, 11, 1, 9, 0), -7 * 3600, 2, 0, false, "MST"},
      {"America/Vancouver", utc(2027, 1, 15, 12, 0), -7 * 3600, 5, 0, false, "MST"},
      // Manitoba keeps -05.
      {"America/Winnipeg", utc(2026, 1, 15, 12, 0), -6 * 3600, 6, 0, false, "CST"},
      {"America/Winnipeg", utc(2026, 11, 1, 6, 59, 59), -5 * 3600, 1, 59, true, "CDT"},
      {"America/Winnipeg", utc(2026, 11, 1, 7, 0), -5 * 3600, 2, 0, false, "EST"},
      {"America/Winnipeg", utc(2027, 7, 1, 12, 0), -5 * 3600, 7, 0, false, "EST"},
      // Alberta keeps -06.
      {"America/Edmonton", utc(2027, 1, 15, 12, 0), -6 * 3600, 6, 0, false, "CST"},
      // Saskatchewan and Arizona never changed their clocks.
      {"America/Regina", utc(2026, 7, 1, 12, 0), -6 * 3600, 6, 0, false, "CST"},
      {"America/Regina", utc(2027, 1, 15, 12, 0), -6 * 3600, 6, 0, false, "CST"},
      {"America/Phoenix", utc(2026, 7, 1, 12, 0), -7 * 3600, 5, 0, false, "MST"},
      {"America/Phoenix", utc(2027, 1, 15, 12, 0), -7 * 3600, 5, 0, false, "MST"},
      // New York still falls back and springs forward.
      {"America/New_York", utc(2026, 11, 1, 5, 59, 59), -4 * 3600, 1, 59, true, "EDT"},
      {"America/New_York", utc(2026, 11, 1, 6, 0), -5 * 3600, 1, 0, false, "EST"},
      {"America/New_York", utc(2027, 3, 14, 6, 59, 59), -5 * 3600, 1, 59, false, "EST"},
      {"America/New_York", utc(2027, 3, 14, 7, 0), -4 * 3600, 3, 0, true, "EDT"},
  };
  for (const auto& instant : instants) {
    // All rows share the same checks, so each failure has to carry its zone and instant.
    const std::string where = std::string(instant.zone) + " at " + absl::FormatTime(instant.at, absl::UTCTimeZone());
    const auto clock = rules.value->at(instant.zone, instant.at);
    // Ends the test here, because the checks below dereference the value.
    ASSERT_TRUE(clock) << where << ": " << clock.error;
    EXPECT_EQ(clock.value->offsetSeconds, instant.offsetSeconds) << where;
    EXPECT_EQ(clock.value->hour, instant.hour) << where;
    EXPECT_EQ(clock.value->minute, instant.minute) << where;
    EXPECT_EQ(clock.value->daylightSaving, instant.daylightSaving) << where;
    EXPECT_EQ(clock.value->abbreviation, instant.abbreviation) << where;
  }
}

TEST(ZoneRules, ReleaseIsTheOneWithThe2026Changes) {
  const auto rules = ZoneRules::open(kZoneFolder);
  ASSERT_TRUE(rules) << rules.error;
  // Compared as text, which orders releases while they are a four-digit year and one letter: 2026g
  // and 2027a pass, 2026e does not.
  EXPECT_GE(rules.value->release(), "2026f");
  // Text that merely starts with a release, such as one with its newline left on, would pass the
  // comparison above.
  EXPECT_EQ(rules.value->release().size(), 5u) << rules.value->release();
}

// The folder's files answer, not the system's: a folder whose "America/Vancouver" holds
// Phoenix's rules gives Phoenix's answer, beside the shipped folder's own.
TEST(ZoneRules, EachFolderAnswersFromItsOwnFiles) {
  testing::TempDir folder;
  // Without VERSION the folder would not open; the newline is there to be trimmed.
  folder.write("VERSION", "test\n");
  std::filesystem::create_directories(folder.path() / "America");
  folder.write("America/Vancouver", fileText(kZoneFolder + "/America/Phoenix"));
  const auto own = ZoneRules::open(testing::utf8Path(folder.path()));
  const auto shipped = ZoneRules::open(kZoneFolder);
  ASSERT_TRUE(own) << own.error;
  ASSERT_TRUE(shipped) << shipped.error;
  EXPECT_EQ(own.value->release(), "test");
  // In July both zones stand at -07, so the offset could not tell the two folders apart; the
  // abbreviation does.
  const absl::Time july = utc(2026, 7, 1, 12, 0);
  EXPECT_EQ(own.value->at("America/Vancouver", july).value->abbreviation, "MST");
  EXPECT_EQ(shipped.value->at("America/Vancouver", july).value->abbreviation, "PDT");
}

TEST(ZoneRules, RefusesWhatIsNoZoneOfTheFolder) {
  const auto rules = ZoneRules::open(kZoneFolder);
  ASSERT_TRUE(rules) << rules.error;
  // The first name is well formed and fails for want of a file. The rest are refused by their form
  // before abseil is asked, which matters for the second: joined to the folder, it leads to a real
  // file.
  for (const char* zone : {"America/Nowhere", "../zoneinfo/America/Phoenix", "America//Phoenix", "/etc/localtime",
                           "America/Phoenix/", ""}) {
    const auto clock = rules.value->at(zone, utc(2026, 6, 1, 0, 0));
    EXPECT_FALSE(clock) << zone;
    EXPECT_FALSE(clock.error.empty()) << zone;
  }
  testing::TempDir empty;
  // A folder without VERSION fails on opening, before a zone is asked for.
  EXPECT_FALSE(ZoneRules::open(testing::utf8Path(empty.path())));
}

// Every zone the shipped table names, also among an uncertain block's candidates.
std::set<std::string> tableZones() {
  std::istringstream table(fileText(TESSALY_DATA_DIR "/api-interface-database-sample.csv"));
  std::set<std::string> zones;
  std::string line;
  // Drops the header row.
  std::getline(table, line);
  while (std::getline(table, line)) {
    // A cell "America/Denver|America/Phoenix" yields two zones, an empty one none. Lines must end
    // in a bare newline, as a carriage return would stay in the last name.
    std::string zone, cell = line.substr(line.rfind(',') + 1);  // the last column never holds a comma
    std::istringstream candidates(cell);
    while (std::getline(candidates, zone, '|')) zones.insert(zone);
  }
  return zones;
}

TEST(ShippedZones, EveryZoneOfTheTableHasItsFileAndItsNames) {
  const auto rules = ZoneRules::open(kZoneFolder);
  ASSERT_TRUE(rules) << rules.error;
  ZoneNames names;
  ASSERT_EQ(names.read(fileText(TESSALY_DATA_DIR "/zone-names.csv")), std::nullopt);
  const std::set<std::string> zones = tableZones();
  // An unreadable table gives an empty set, and the loop below would then pass without checking
  // anything.
  EXPECT_GT(zones.size(), 40u);
  for (const auto& zone : zones) {
    EXPECT_TRUE(rules.value->at(zone, utc(2026, 6, 1, 0, 0))) << zone;
    EXPECT_NE(names.english(zone), zone) << zone << " has no display name";
  }
  for (const std::string& zone : names.zones()) {
    EXPECT_TRUE(rules.value->at(zone, utc(2026, 6, 1, 0, 0))) << zone << " is named but has no file";
  }
  EXPECT_EQ(names.english("America/Phoenix"), "Mountain, no daylight saving (Phoenix)");
}

}  // namespace
}  // namespace tessaly
