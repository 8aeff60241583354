/*
 * Checks how the rows of an export are sorted, grouped and sliced, using made-up results whose raw
 * texts serve as labels, so that an expected order reads as a list of names. The small cases spell
 * the order out. The large ones compare the faster paths with another route to the same answer: a
 * stable sort on the texts, or slicing the same rows given as a list. Rows are passed around as
 * indices into the results, in the order they were added, and groups and slices keep their rows in
 * export order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "export_fixture.h"
#include "export_order.h"

namespace tessaly {
namespace {

using testing::FakeResults;
using testing::makeTable;

std::vector<std::string> raws(const RetainedResults& results, std::span<const RowIndex> rows) {
  std::vector<std::string> out;
  for (RowIndex i : rows) out.emplace_back(results.row(i).raw);
  return out;
}

// The indices in retained order, which is the order that equal rows keep when this list is sorted.
RowList allRows(const RetainedResults& results) {
  RowList rows;
  for (size_t i = 0; i < results.size(); ++i) rows.push_back(i);
  return rows;
}

class ExportOrderTest : public ::testing::Test {
 protected:
  // The odd entries each serve a case: one city name in two states, one city spelled with blanks
  // and in capitals, an empty carrier, an empty state, and a state with a leading blank that must
  // not be taken for "CA" where regions are matched exactly.
  std::shared_ptr<ReferenceTable> table = makeTable({
      {"202-302", {"DC", "Washington", "Verizon"}},
      {"213-555", {"CA", "LOS ANGELES", "AT&T / Mobility"}},
      {"310-555", {"CA", "Santa Monica", "Verizon"}},
      {"217-200", {"IL", "SPRINGFIELD", "Illinois Bell"}},
      {"417-200", {"MO", "SPRINGFIELD", "Southwestern Bell"}},
      {"305-100", {"FL", "Miami", "X"}},
      {"305-200", {"FL", " Miami ", "X"}},
      {"305-300", {"FL", "MIAMI", "X"}},
      {"512-100", {"TX", "Austin", ""}},
      {"808-100", {"", "Honolulu", "Y"}},
      {"907-100", {" CA", "Juneau", "Z"}},
  });
};

TEST_F(ExportOrderTest, OrdersByRegionThenBlockThenNumberKeepingTies) {
  FakeResults r(table);
  r.add("u1", "6465550100")     // unmatched
      .add("tx", "5121000001")
      .add("bad-1")             // invalid
      .add("ca2", "3105550001")
      .add("ca1b", "2135550009")
      .add("u0", "2125550100")
      .add("bad-2")
      .add("ca1a", "2135550001")
      .add("dup-first", "2023021234")
      .add("dup-second", "2023021234")
      .add("empty-state", "8081000000");
  // Regions compare by bytes, so the empty state leads and the Chinese names follow all the ASCII
  // ones. Of these "无效" (invalid) sorts before "未识别" (unmatched), since their first characters are
  // E6 97 A0 and E6 9C AA. The invalid rows have no number and stay in the order they were added.
  EXPECT_EQ(raws(r, sortRowsForExport(r, allRows(r))),
            (std::vector<std::string>{"empty-state", "ca1a", "ca1b", "ca2", "dup-first", "dup-second", "tx",
                                      "bad-1", "bad-2", "u0", "u1"}));
}

TEST_F(ExportOrderTest, TiesKeepTheOrderOfTheGivenList) {
  FakeResults r(table);
  r.add("a", "2023021234").add("b", "2023021234").add("c", "2023021234").add("x");
  // The given list, not the retained order, is the order that ties keep.
  EXPECT_EQ(raws(r, sortRowsForExport(r, {3, 2, 0, 1})), (std::vector<std::string>{"c", "a", "b", "x"}));
  EXPECT_EQ(raws(r, sortRowsForExport(r, {1})), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(sortRowsForExport(r, {}).empty());
}

TEST_F(ExportOrderTest, LargeInputsMatchAStableSortOnTheTexts) {
  // Enough rows per region for the radix path, many repeated numbers for the stability.
  FakeResults r(table);
  // A fixed seed gives the same rows on each run, so a failure can be repeated.
  std::mt19937 random(42);
  const char* blocks[] = {"202302", "213555", "310555", "217200", "305100", "808100", "907100", "646555", "212555"};
  for (int i = 0; i < 20000; ++i) {
    if (random() % 10 == 0) {
      r.add(testing::numbered("bad", i));
    } else {
      // Nine blocks with 300 line numbers make at most 2700 different numbers for about 18000
      // valid rows, so each occurs several times.
      std::string digits = std::string(blocks[random() % 9]) + std::to_string(1000 + random() % 300);
      r.add(testing::numbered("r", i), digits);
    }
  }
  RowList input = allRows(r);
  // Shuffling sets the list's order apart from the index order, so a sort that settled ties by
  // index would fail. The cut to 15000 leaves rows out, so the list cannot be mistaken for all the
  // rows.
  std::shuffle(input.begin(), input.end(), random);
  input.resize(15000);

  RowList expected = input;
  std::stable_sort(expected.begin(), expected.end(), [&](RowIndex a, RowIndex b) {
    const RowView x = r.row(a), y = r.row(b);
    // Region decides first, then the block, then the whole number. Rows equal in all three are
    // left in list order by stable_sort.
    return std::make_tuple(regionOf(r, x), npaNxxOf(x), standardOf(x)) <
           std::make_tuple(regionOf(r, y), npaNxxOf(y), standardOf(y));
  });
  EXPECT_EQ(sortRowsForExport(r, input), expected);
}

TEST_F(ExportOrderTest, GroupsByTrimmedNameInByteOrder) {
  FakeResults r(table);
  r.add("mo", "4172000001")
      .add("il", "2172000001")
      .add("miami-spaced", "3052000001")
      .add("MIAMI", "3053000001")
      .add("miami", "3051000001")
      .add("unknown", "6465550100")
      .add("invalid")
      .add("austin", "5121000001");
  // Trimming joins " Miami " with "Miami", but case still counts, and "MIAMI" comes first because
  // capitals have the lower bytes. The two Springfields share a group across states, with the
  // Illinois row ahead since the rows inside a group stay in region order.
  const auto cities = groupRows(r, allRows(r), "city");
  std::vector<std::pair<std::string, std::vector<std::string>>> got;
  for (const auto& g : cities) got.emplace_back(g.Name, raws(r, g.Rows));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                     {"Austin", {"austin"}},
                     {"MIAMI", {"MIAMI"}},
                     {"Miami", {"miami", "miami-spaced"}},
                     {"SPRINGFIELD", {"il", "mo"}},
                     {"未知城市", {"invalid", "unknown"}},
                 }));

  const auto carriers = groupRows(r, allRows(r), "carrier");
  std::vector<std::string> carrierNames;
  for (const auto& g : carriers) carrierNames.push_back(g.Name);
  EXPECT_EQ(carrierNames, (std::vector<std::string>{"Illinois Bell", "Southwestern Bell", "X", "未知运营商"}));
  // The Austin row is matched but has an empty carrier, so it joins the rows without an entry. It
  // leads them because "TX" sorts before their region names.
  EXPECT_EQ(raws(r, carriers.back().Rows), (std::vector<std::string>{"austin", "invalid", "unknown"}));
}

TEST_F(ExportOrderTest, OtherKeysGroupByTrimmedRegion) {
  FakeResults r(table);
  r.add("juneau", "9071000001").add("la", "2135550001").add("empty-state", "8081000000").add("unknown", "6465550100");
  std::vector<std::pair<std::string, std::vector<std::string>>> got;
  // The key "region" is neither "city" nor "carrier". A state that is empty shares the group of
  // the unmatched rows and comes first in it, as the empty text sorts before any other.
  for (const auto& g : groupRows(r, allRows(r), "region")) got.emplace_back(g.Name, raws(r, g.Rows));
  // " CA" sorts before "CA" by bytes, so within the group the Juneau row comes first.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                     {"CA", {"juneau", "la"}},
                     {"未识别", {"empty-state", "unknown"}},
                 }));
}

TEST_F(ExportOrderTest, SlicesOnlyChosenRegions) {
  FakeResults r(table);
  r.add("tx", "5121000001").add("la", "2135550001").add("juneau", "9071000001").add("bad").add("dc", "2023021234");
  // "ZZ" has no rows and must leave no empty slice behind, while the row in DC is dropped because
  // its region is not chosen.
  const RegionSet chosen = {"CA", "TX", "ZZ", "无效"};
  const ExportSlices sliced = sliceForExport(r, nullptr, &chosen, SliceBy::Region);
  std::vector<std::pair<std::string, std::vector<std::string>>> got;
  for (const auto& s : sliced.slices) {
    got.emplace_back(s.name, raws(r, sliced.rowsOf(s)));
  }
  // " CA" is not "CA": the region set matches the rows' region exactly.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                     {"CA", {"la"}}, {"TX", {"tx"}}, {"无效", {"bad"}}}));

  // Without a key the chosen rows form one slice, in the same order as the three region slices
  // laid end to end.
  const ExportSlices merged = sliceForExport(r, nullptr, &chosen, SliceBy::Nothing);
  ASSERT_EQ(merged.slices.size(), 1u);
  EXPECT_EQ(raws(r, {merged.rows.data(), merged.rows.size()}), (std::vector<std::string>{"la", "tx", "bad"}));

  const RegionSet none = {"ZZ"};
  // When no row is chosen there is no slice at all, rather than one that is empty.
  EXPECT_TRUE(sliceForExport(r, nullptr, &none, SliceBy::City).slices.empty());
}

TEST(ExportOrderManyRows, AllRetainedRowsSliceAsTheSameRowsGivenAsAList) {
  // Enough rows for the per-block path, which the given list does not take. Regions hold
  // several NPAs, some with a few rows and some with thousands (the radix path) and repeats;
  // a state named "无效" shares its slice with the invalid rows, which still come first.
  auto table = makeTable({
      {"213-555", {"CA", "Springfield", "Big"}},
      {"310-100", {"CA", "Salem", "Big"}},
      {"310-999", {"CA", "Springfield", "Small"}},
      {"909-100", {"CA", "Springfield", "Big"}},
      {"217-200", {"IL", "Springfield", "Bell"}},
      {"202-302", {"无效", "Nowhere", "Bell"}},
      {"512-100", {"TX", " Austin", ""}},
  });
  FakeResults r(table);
  std::mt19937 random(7);
  const std::vector<std::pair<const char*, int>> blocks = {  // block, weight
      {"213555", 30}, {"310100", 20}, {"310999", 1}, {"909100", 20}, {"217200", 10},
      {"202302", 5},  {"512100", 5},  {"646555", 4}, {"999100", 1}};
  // Each block is repeated as often as its weight, 96 entries in all, so an even draw picks 213555
  // about thirty times as often as 310999.
  std::vector<const char*> pick;
  for (const auto& [block, weight] : blocks) pick.insert(pick.end(), weight, block);
  for (int i = 0; i < 140000; ++i) {
    if (random() % 20 == 0) {
      r.add(testing::numbered("bad", i));
    } else {
      // Adding 10000 and dropping the first digit keeps leading zeros: 42 gives 10042 and then
      // "0042". With 6000 line numbers the common blocks repeat many of theirs.
      std::string line = std::to_string(10000 + random() % 6000).substr(1);  // repeats
      r.add(testing::numbered("r", i), pick[random() % pick.size()] + line);
    }
  }
  const RowList all = allRows(r);
  const RegionSet someRegions = {"CA", "无效", "未识别"};
  for (SliceBy by : {SliceBy::Nothing, SliceBy::Region, SliceBy::City, SliceBy::Carrier}) {
    // The cast gives both items of the list one type; a bare nullptr beside a pointer would not
    // compile here.
    for (const RegionSet* regions : {static_cast<const RegionSet*>(nullptr), &someRegions}) {
      SCOPED_TRACE(::testing::Message() << "slice by " << static_cast<int>(by) << (regions ? ", some regions" : ""));
      const ExportSlices listed = sliceForExport(r, &all, regions, by);
      const ExportSlices retained = sliceForExport(r, nullptr, regions, by, true);
      // The loop below may only unpack the rows if they are keyed, so the test stops here
      // otherwise.
      ASSERT_TRUE(retained.keyed);
      std::vector<RowIndex> got;
      // A keyed row carries more than its index, so the index is taken out before the two orders
      // are compared.
      for (size_t i = 0; i < retained.rows.size(); ++i) got.push_back(indexOfKeyed(retained.rows[i]));
      EXPECT_EQ(got, std::vector<RowIndex>(listed.rows.data(), listed.rows.data() + listed.rows.size()));
      ASSERT_EQ(retained.slices.size(), listed.slices.size());
      for (size_t s = 0; s < listed.slices.size(); ++s) {
        EXPECT_EQ(retained.slices[s].name, listed.slices[s].name);
        // With the row order already equal, equal bounds mean that each slice holds the same rows.
        EXPECT_EQ(retained.slices[s].begin, listed.slices[s].begin);
        EXPECT_EQ(retained.slices[s].end, listed.slices[s].end);
      }
    }
  }
}

}  // namespace
}  // namespace tessaly
