#pragma once
// Block counting: kept rows per NPA-NXX block, with the duplicates dropped from the segments
// on the way, and the blocks visited in order once every worker is done.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "compact_results.h"
#include "reserved_array.h"
#include "spare_memory.h"

namespace tessaly {

inline constexpr size_t kBlocks = 1000000;
// Runs with fewer rows count their blocks by sorting them: the million-slot arrays would
// cost more than the rows.
inline constexpr uint64_t kDenseFromRows = 1u << 16;
inline constexpr int kRowBits = 40;

// Kept rows per NPA-NXX block, counted before knowing which blocks the table lists, so each
// row costs one array update (or, in a small run, one list entry: block above row index).
// First rows are tracked only when the statistics need them.
struct BlockCounts {
  uint32_t* blockRows = nullptr;     // kBlocks counters when dense
  ReservedArray<uint32_t> ownRows;   // holds them unless lent
  std::vector<uint64_t> blockFirst;  // empty unless tracked
  std::vector<uint64_t> sparse;      // used instead of the arrays when !dense
  bool dense;
  int64_t invalid = 0, duplicates = 0;
  uint64_t invalidFirst = UINT64_MAX;

  // `lent`, when given, is room for kBlocks counters in memory another pass is done with
  // (its pages are ours already; fresh ones would have to be found and cleared), zeroed by
  // the caller before counting.
  BlockCounts(bool trackFirst, bool dense, uint32_t* lent = nullptr)
      : dense(dense) {
    if (!dense) return;
    if (lent) {
      blockRows = lent;
    } else {
      // Not from the spare ranges: a run without de-duplication would take those kept for
      // the number sets and the marks, and the next run that de-duplicates would find none.
      ownRows.assignZeros(kBlocks);
      blockRows = ownRows.data();
    }
    if (trackFirst) blockFirst.assign(kBlocks, UINT64_MAX);
  }
};

// Drops the marked rows of a segment in place (`duplicate` may be null) and counts the others.
void compactAndCount(Segment& seg, const uint8_t* duplicate, uint64_t firstRow, BlockCounts& counts);

// Calls visit(block, rows, firstRow) for every block with kept rows, in ascending block order,
// over the counts of all workers (merged into the first).
template <class Visit>
void forEachBlock(std::vector<BlockCounts>& counts, bool trackFirst, Visit visit) {
  BlockCounts& all = counts[0];
  if (!all.dense) {
    for (size_t w = 1; w < counts.size(); ++w)
      all.sparse.insert(all.sparse.end(), counts[w].sparse.begin(), counts[w].sparse.end());
    std::sort(all.sparse.begin(), all.sparse.end());
    for (size_t i = 0; i < all.sparse.size();) {
      const uint64_t block = all.sparse[i] >> kRowBits;
      size_t j = i + 1;
      while (j < all.sparse.size() && (all.sparse[j] >> kRowBits) == block) ++j;
      visit(static_cast<size_t>(block), static_cast<uint32_t>(j - i), all.sparse[i] & ((uint64_t{1} << kRowBits) - 1));
      i = j;
    }
    return;
  }
  for (size_t w = 1; w < counts.size(); ++w) {
    const BlockCounts& more = counts[w];
    for (size_t b = 0; b < kBlocks; ++b) all.blockRows[b] += more.blockRows[b];
    if (trackFirst)
      for (size_t b = 0; b < kBlocks; ++b) all.blockFirst[b] = std::min(all.blockFirst[b], more.blockFirst[b]);
  }
  for (size_t b = 0; b < kBlocks; ++b) {
    if (all.blockRows[b] != 0) visit(b, all.blockRows[b], trackFirst ? all.blockFirst[b] : 0);
  }
}

}  // namespace tessaly
