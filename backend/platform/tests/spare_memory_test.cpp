#include "spare_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "platform.h"
#include "reserved_array.h"

namespace tessaly {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

TEST(SpareMemoryTest, ARangeGivenBackServesTheNextRequestThatFits) {
  SpareMemory spare(64 * kMiB);
  const SpareMemory::Range first = spare.take(8 * kMiB);
  ASSERT_NE(first.base, nullptr);
  EXPECT_TRUE(first.fresh);
  spare.give({first.base, first.bytes, first.bytes, false}, 4 * kMiB);
  EXPECT_EQ(spare.keptBytes(), 4 * kMiB);

  const SpareMemory::Range again = spare.take(2 * kMiB);
  EXPECT_EQ(again.base, first.base);
  EXPECT_FALSE(again.fresh);
  EXPECT_EQ(again.bytes, first.bytes);
  EXPECT_EQ(spare.keptBytes(), 0u);
  spare.give({again.base, again.bytes, again.bytes, false}, 4 * kMiB);

  // Does not fit: a new range, and the kept one goes back to the system to make room.
  const SpareMemory::Range larger = spare.take(16 * kMiB);
  EXPECT_TRUE(larger.fresh);
  EXPECT_EQ(spare.keptBytes(), 0u);
  spare.give({larger.base, larger.bytes, larger.bytes, false}, 0);
}

TEST(SpareMemoryTest, ANewRangeGivesBackAsManyKeptBytesAsItAsksForOldestFirst) {
  SpareMemory spare(64 * kMiB);
  SpareMemory::Range ranges[3];
  for (auto& r : ranges) r = spare.take(4 * kMiB);
  for (const auto& r : ranges) spare.give({r.base, r.bytes, r.bytes, false}, 4 * kMiB);
  ASSERT_EQ(spare.keptBytes(), 12 * kMiB);

  const SpareMemory::Range big = spare.take(6 * kMiB);  // two kept ranges cover its size
  EXPECT_TRUE(big.fresh);
  EXPECT_EQ(spare.keptBytes(), 4 * kMiB);
  const SpareMemory::Range left = spare.take(4 * kMiB);
  EXPECT_EQ(left.base, ranges[2].base);  // the newest stayed
  spare.give({left.base, left.bytes, left.bytes, false}, 0);
  spare.give({big.base, big.bytes, big.bytes, false}, 0);
}

TEST(SpareMemoryTest, KeepsNoMoreTouchedBytesThanItMay) {
  SpareMemory spare(10 * kMiB);
  SpareMemory::Range ranges[3];
  for (auto& r : ranges) r = spare.take(8 * kMiB);
  for (const auto& r : ranges) spare.give({r.base, r.bytes, r.bytes, false}, 4 * kMiB);
  EXPECT_EQ(spare.keptBytes(), 8 * kMiB);  // the oldest of three went
  const SpareMemory::Range again = spare.take(8 * kMiB);
  EXPECT_FALSE(again.fresh);
  EXPECT_NE(again.base, ranges[0].base);
  spare.give({again.base, again.bytes, again.bytes, false}, 4 * kMiB);

  // A range with more touched bytes than may be kept at all is given back to the system
  // (taking it gave back the two kept ones).
  const SpareMemory::Range big = spare.take(16 * kMiB);
  EXPECT_EQ(spare.keptBytes(), 0u);
  spare.give({big.base, big.bytes, big.bytes, false}, 12 * kMiB);
  EXPECT_EQ(spare.keptBytes(), 0u);
  const SpareMemory::Range next = spare.take(16 * kMiB);
  EXPECT_TRUE(next.fresh);  // a new reservation, not the one given back
  spare.give({next.base, next.bytes, next.bytes, false}, 0);
}

// Parts of a run ask for ranges of about one size: one part's range serves another's.
TEST(SpareMemoryTest, RequestsOfAboutOneSizeShareTheirRanges) {
  SpareMemory spare(256 * kMiB);
  const SpareMemory::Range first = spare.take(33 * kMiB);
  ASSERT_GE(first.bytes, 33 * kMiB);
  spare.give(first, kMiB);
  const SpareMemory::Range next = spare.take(35 * kMiB + 12345);
  EXPECT_EQ(next.base, first.base);
  EXPECT_GE(next.bytes, 35 * kMiB + 12345);
  spare.give(next, 0);
}

// A range taken for less than it holds: the pages past the request go back to the system
// (no array of that size reaches them), and those before it count as kept when it comes back
// even if the new array wrote none of them.
TEST(SpareMemoryTest, ARangeTakenForLessKeepsOnlyThePagesItCanUse) {
  SpareMemory spare(256 * kMiB);
  SpareMemory::Range big = spare.take(16 * kMiB);
  ASSERT_NE(big.base, nullptr);
  big.committed = platform::commitMemory(big.base, 0, 16 * kMiB, big.bytes);
  std::memset(big.base, 1, 16 * kMiB);
  spare.give(big, 16 * kMiB);
  ASSERT_EQ(spare.keptBytes(), 16 * kMiB);

  const SpareMemory::Range small = spare.take(4 * kMiB);
  ASSERT_EQ(small.base, big.base);
  EXPECT_EQ(small.touched, 4 * kMiB);
  EXPECT_EQ(spare.keptBytes(), 0u);
#ifdef __linux__
  const size_t page = platform::pageSize();
  std::vector<unsigned char> resident(12 * kMiB / page);
  ASSERT_EQ(::mincore(static_cast<char*>(small.base) + 4 * kMiB, 12 * kMiB, resident.data()), 0);
  size_t residentPages = 0;
  for (unsigned char r : resident) residentPages += r & 1;
  EXPECT_EQ(residentPages, 0u);
#endif
  spare.give(small, 0);
  EXPECT_EQ(spare.keptBytes(), 4 * kMiB);
}

// Arrays on reused ranges: zeroed arrays must read zero where an earlier array wrote, and
// filled arrays must hold exactly what was put in.
TEST(SpareMemoryTest, ArraysOnReusedRangesHoldOnlyTheirOwnValues) {
  auto spare = std::make_shared<SpareMemory>(64 * kMiB);
  const size_t n = 3 * kMiB;
  const uint32_t* firstBase = nullptr;
  {
    ReservedArray<uint32_t> dirty;
    dirty.reserve(n, spare);
    firstBase = dirty.data();
    for (size_t i = 0; i < n; ++i) dirty.push_back(0xA5A5A5A5u);
  }
  ReservedArray<uint32_t> zeros;
  zeros.assignZeros(n, spare);
  ASSERT_EQ(zeros.data(), firstBase);  // the range was reused
  size_t nonZero = 0;
  for (size_t i = 0; i < n; ++i) nonZero += zeros[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  for (size_t i = 0; i < n; i += 4096) zeros[i] = 7;
  zeros = ReservedArray<uint32_t>();

  ReservedArray<uint32_t> filled;
  filled.reserve(n, spare);
  ASSERT_EQ(filled.data(), firstBase);
  const uint32_t values[] = {1, 2, 3};
  for (size_t i = 0; i + 3 < n; i += 3) filled.append(values, 3);
  filled.push_back(9);
  ASSERT_EQ(filled.size(), (n - 1) / 3 * 3 + 1);
  EXPECT_EQ(filled[0], 1u);
  EXPECT_EQ(filled[4096], values[4096 % 3]);
  EXPECT_EQ(filled[filled.size() - 1], 9u);
  EXPECT_THROW(
      {
        while (true) filled.push_back(0);  // the capacity asked for holds, whatever the range's size
      },
      std::bad_alloc);
  EXPECT_EQ(filled.size(), n);
}

TEST(ReservedArrayTest, ShrinkingKeepsTheValuesBeforeTheNewEndAndGivesBackThePagesAfterIt) {
  const size_t n = 4 * kMiB;
  ReservedArray<uint32_t> values(n);
  for (size_t i = 0; i < n; ++i) values.push_back(static_cast<uint32_t>(i));
  const size_t kept = n / 4 + 3;  // ends inside a page
  values.resize(kept);
  ASSERT_EQ(values.size(), kept);
  size_t wrong = 0;
  for (size_t i = 0; i < kept; ++i) wrong += values[i] != i;
  EXPECT_EQ(wrong, 0u);
#ifdef __linux__
  const size_t page = platform::pageSize();
  char* const base = reinterpret_cast<char*>(values.data());
  char* const tail = base + (kept * sizeof(uint32_t) + page - 1) / page * page;
  const size_t tailBytes = static_cast<size_t>(base + n * sizeof(uint32_t) - tail);
  std::vector<unsigned char> pages(tailBytes / page);
  ASSERT_EQ(::mincore(tail, tailBytes, pages.data()), 0);
  size_t resident = 0;
  for (unsigned char p : pages) resident += p & 1;
  EXPECT_EQ(resident, 0u);
#endif
  // The pages given back are written again as the array grows.
  for (size_t i = kept; i < n; ++i) values.push_back(7);
  EXPECT_EQ(values[kept - 1], kept - 1);
  EXPECT_EQ(values[kept], 7u);
  EXPECT_EQ(values[n - 1], 7u);
}

}  // namespace
}  // namespace tessaly
