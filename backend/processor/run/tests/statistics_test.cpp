/*
 * Checks the statistics against small sets of rows counted by hand: order, names, ratios,
 * trimming, placeholders and joined keys. The helpers make matched, unknown and invalid rows, and
 * codes() flattens groups to "code=rows", so one comparison covers both order and counts. The
 * outcome texts are spelled out here, so the expectations do not follow a change of the shared
 * constants.
 */
#include "statistics.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

ProcessedRow matched(std::string region, std::string city, std::string carrier) {
  ProcessedRow r;
  r.Region = std::move(region);
  r.City = std::move(city);
  r.Carrier = std::move(carrier);
  r.Status = "识别成功";
  return r;
}
// City and carrier stay empty, which makes the group statistics fall back to their placeholder
// names.
ProcessedRow unknownRow() {
  ProcessedRow r;
  r.Region = "未识别";
  r.Status = "未识别";
  return r;
}
ProcessedRow invalidRow() {
  ProcessedRow r;
  r.Region = "无效";
  r.Status = "无效号码";
  return r;
}

std::vector<std::string> codes(const std::vector<GroupStat>& stats) {
  std::vector<std::string> out;
  for (const auto& s : stats) out.push_back(s.Code + "=" + std::to_string(s.Rows));
  return out;
}

TEST(Statistics, NoRowsNoEntries) {
  EXPECT_TRUE(buildRegionStats({}).empty());
  EXPECT_TRUE(buildCityStats({}).empty());
  EXPECT_TRUE(buildCarrierStats({}).empty());
}

TEST(Statistics, RegionsOrderedByBytesWithNamesAndRatios) {
  // Six rows but four codes: OH occurs twice, and the row without a state joins the unknown one.
  const std::vector<ProcessedRow> rows{matched("OH", "A", "X"), invalidRow(), matched("CA", "B", "Y"),
                                       unknownRow(), matched("OH", "A", "X"), matched("", "C", "Z")};
  const auto stats = buildRegionStats(rows);
  ASSERT_EQ(stats.size(), 4u);
  EXPECT_EQ(stats[0].Code, "CA");
  EXPECT_EQ(stats[0].Name, "California");
  EXPECT_DOUBLE_EQ(stats[0].Ratio, 1.0 / 6);
  EXPECT_EQ(stats[1].Code, "OH");
  EXPECT_EQ(stats[1].Name, "OH");
  EXPECT_EQ(stats[1].Rows, 2);
  EXPECT_EQ(stats[1].Success, 2);
  // Both Chinese codes start with the byte E6; the second byte, 97 against 9C, puts 无效 before 未识别,
  // and both follow the ASCII codes.
  EXPECT_EQ(stats[2].Code, "无效");
  EXPECT_EQ(stats[2].Name, "无效号码");
  EXPECT_EQ(stats[2].Invalid, 1);
  // The matched row with an empty state counts under 未识别, as a success.
  EXPECT_EQ(stats[3].Code, "未识别");
  EXPECT_EQ(stats[3].Name, "未识别号码");
  EXPECT_EQ(stats[3].Rows, 2);
  EXPECT_EQ(stats[3].Success, 1);
  EXPECT_EQ(stats[3].Unknown, 1);
  for (const auto& s : stats) EXPECT_EQ(s.Success + s.Unknown + s.Invalid, s.Rows);
}

TEST(Statistics, RegionIsNotTrimmedButGroupsAre) {
  const std::vector<ProcessedRow> rows{matched(" FL", " Miami ", "c"), matched("FL", "Miami", "c"),
                                       matched("FL", "MIAMI", "")};
  const auto regions = buildRegionStats(rows);
  ASSERT_EQ(regions.size(), 2u);
  // The space is kept, and its byte 20 sorts ahead of the F.
  EXPECT_EQ(regions[0].Code, " FL");
  EXPECT_EQ(codes(buildCityStats(rows)), (std::vector<std::string>{"FL_MIAMI=1", "FL_Miami=2"}));
  EXPECT_EQ(codes(buildCarrierStats(rows)), (std::vector<std::string>{"FL_c=2", "FL_未知运营商=1"}));
}

TEST(Statistics, GroupsPerRegionWithMissingNames) {
  const std::vector<ProcessedRow> rows{matched("MO", "SPRINGFIELD", "x"), matched("IL", "SPRINGFIELD", "x"),
                                       unknownRow(), invalidRow(), matched(" ", "", "y")};
  // The count of 2 for 未识别 is the unknown row plus the last row, whose blank region and city are
  // trimmed to nothing and replaced.
  EXPECT_EQ(codes(buildCityStats(rows)),
            (std::vector<std::string>{"IL_SPRINGFIELD=1", "MO_SPRINGFIELD=1", "无效_未知城市=1", "未识别_未知城市=2"}));
  const auto carriers = buildCarrierStats(rows);
  ASSERT_EQ(carriers.size(), 5u);
  // Within 未识别 the carrier y sorts before the placeholder, since an ASCII byte is lower than the
  // first byte of a Chinese character.
  EXPECT_EQ(carriers[4].Region, "未识别");
  EXPECT_EQ(carriers[4].Name, "未知运营商");
  EXPECT_EQ(carriers[3].Code, "未识别_y");
}

TEST(Statistics, JoinedKeyKeepsTheFirstRowsRegionAndName) {
  // "A_B" + "C" and "A" + "B_C" both join to A_B_C.
  const std::vector<ProcessedRow> rows{matched("A", "B_C", "x"), matched("A_B", "C", "x")};
  // The first row creates the group and the second only adds to its count; in the opposite order
  // the region would be A_B and the name C.
  const auto cities = buildCityStats(rows);
  ASSERT_EQ(cities.size(), 1u);
  EXPECT_EQ(cities[0].Region, "A");
  EXPECT_EQ(cities[0].Name, "B_C");
  EXPECT_EQ(cities[0].Rows, 2);
}

TEST(Statistics, SortedGroupStatsOrdersByRegionThenNameBytes) {
  GroupTable table;
  // Filled directly, without StatsBuilder, so that only the sorting is tested. Z, z and é begin
  // with the bytes 5A, 7A and C3.
  for (const auto& [region, name] : std::vector<std::pair<std::string, std::string>>{
           {"b", "z"}, {"a", "é"}, {"a", "z"}, {"未识别", "a"}, {"a", "Z"}}) {
    table[region + "_" + name] = GroupStat{region, region + "_" + name, name, 1};
  }
  EXPECT_EQ(codes(sortedGroupStats(table)),
            (std::vector<std::string>{"a_Z=1", "a_z=1", "a_é=1", "b_z=1", "未识别_a=1"}));
}

TEST(Statistics, OneCodeHasRatioOne) {
  const auto stats = buildRegionStats({matched("TX", "a", "b"), matched("TX", "c", "d")});
  ASSERT_EQ(stats.size(), 1u);
  // Exact comparison works here because 2 divided by 2 is exactly 1 in floating point.
  EXPECT_EQ(stats[0].Ratio, 1.0);
  EXPECT_EQ(stats[0].Name, "Texas");
}

}  // namespace
}  // namespace tessaly
