// The batch readers of the run's stored rows against the row-at-a-time one, over segments of
// which some are empty, so every row is looked for in the right segment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compact_results.h"
#include "record_places.h"

namespace tessaly {
namespace {

// Places whose distances take one to six bytes, across several marks, read back before and
// after rows are dropped (which joins distances: one of 127 and one of 1 make 128, two bytes).
TEST(RecordPlaces, ReadBackBeforeAndAfterRowsAreDropped) {
  const uint64_t steps[] = {0, 1, 127, 1, 128, 16383, 16384, 2097152, 50, 60};
  std::vector<uint64_t> expected;
  RecordPlaces places;
  places.reserve(1000, uint64_t{1} << 36, nullptr);
  uint64_t place = 0;
  for (size_t j = 0; j < 1000; ++j) {
    // One distance of 2^35: six bytes.
    place += (j == 500 ? uint64_t{1} << 35 : steps[j % 10]) + (j % 7);
    expected.push_back(place);
    places.push(place);
  }
  for (size_t j = 0; j < expected.size(); ++j) ASSERT_EQ(places.at(j), expected[j]) << j;

  auto keep = [](size_t j) { return j % 3 != 1 && !(j >= 200 && j < 400); };
  places.keepOnly(keep);
  std::vector<uint64_t> kept;
  for (size_t j = 0; j < expected.size(); ++j) {
    if (keep(j)) kept.push_back(expected[j]);
  }
  ASSERT_EQ(places.size(), kept.size());
  for (size_t j = 0; j < kept.size(); ++j) ASSERT_EQ(places.at(j), kept[j]) << j;
}

struct Stored {
  std::string raw;
  uint64_t digits;  // 0: invalid
};

Segment segmentOf(const std::vector<Stored>& rows) {
  Segment s;
  s.low.reserve(rows.size() + 1);
  s.ends.reserve(rows.size() + 1);
  s.raw.reserve(64 * rows.size() + 1);
  for (const Stored& r : rows) s.push(r.raw, r.digits);
  return s;
}

bool sameRow(const RowView& a, const RowView& b) {
  return a.raw == b.raw && a.kind == b.kind && a.digits == b.digits && a.entry == b.entry;
}

TEST(CompactResultsTest, BatchReadsMatchRowByRow) {
  auto table = std::make_shared<ReferenceTable>();
  table->put("202-302", NumberRecord{"DC", "Washington", "Verizon"});
  table->put("213-555", NumberRecord{"CA", "Los Angeles", "X"});
  // Rows 0-2, none, 3-4, none, 5: the segment layouts a run can leave, empty ones included.
  const std::vector<std::vector<Stored>> layout = {
      {{"(202) 302-1234", 2023021234}, {"bad", 0}, {"9999999999", 9999999999}},
      {},
      {{"2135550000", 2135550000}, {"", 0}},
      {},
      {{"+1 213 555 9999", 2135559999}},
  };
  const std::vector<std::pair<RowKind, uint64_t>> expected = {
      {RowKind::Matched, 2023021234}, {RowKind::Invalid, 0}, {RowKind::Unknown, 9999999999},
      {RowKind::Matched, 2135550000}, {RowKind::Invalid, 0}, {RowKind::Matched, 2135559999},
  };
  std::vector<Segment> segments;
  for (const auto& rows : layout) segments.push_back(segmentOf(rows));
  const CompactResults results(table, std::move(segments));
  ASSERT_EQ(results.size(), expected.size());

  std::vector<RowView> one;
  for (size_t i = 0; i < results.size(); ++i) {
    one.push_back(results.row(i));
    EXPECT_EQ(one[i].kind, expected[i].first) << i;
    EXPECT_EQ(one[i].digits, expected[i].second) << i;
  }
  EXPECT_EQ(one[0].raw, "(202) 302-1234");
  EXPECT_EQ(one[5].raw, "+1 213 555 9999");
  EXPECT_EQ(regionOf(results, one[3]), "CA");

  // Every range, across segment borders and the empty segments.
  for (size_t first = 0; first <= results.size(); ++first) {
    for (size_t count = 0; first + count <= results.size(); ++count) {
      std::vector<RowView> got(count);
      results.rowRange(first, count, got.data());
      for (size_t k = 0; k < count; ++k) EXPECT_TRUE(sameRow(got[k], one[first + k])) << first << "+" << k;
    }
  }
  // Indices in no order, repeats too.
  const std::vector<uint64_t> indices = {5, 0, 3, 3, 1, 4, 2};
  std::vector<RowView> views(indices.size());
  std::vector<std::string_view> raws(indices.size());
  results.prefetch(indices);
  results.prefetchRaws(indices);
  results.rows(indices, views.data());
  results.raws(indices, raws.data());
  for (size_t k = 0; k < indices.size(); ++k) {
    EXPECT_TRUE(sameRow(views[k], one[indices[k]])) << k;
    EXPECT_EQ(raws[k], one[indices[k]].raw) << k;
  }
}

}  // namespace
}  // namespace tessaly
