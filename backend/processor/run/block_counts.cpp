/*
 * Compacts a segment in one forward pass, sliding kept rows over dropped ones and tallying each
 * kept row by block, or as invalid, in the caller's counters.
 */
#include "block_counts.h"

#include <cstring>

#include "reference_table.h"

namespace tessaly {

void compactAndCount(Segment& seg, const uint8_t* duplicate, uint64_t firstRow, BlockCounts& counts) {
  uint32_t* low = seg.low.data();
  uint32_t* ends = seg.ends.data();
  char* raw = seg.raw.data();
  uint32_t* blockRows = counts.dense ? counts.blockRows : nullptr;
  uint64_t* blockFirst = counts.blockFirst.empty() ? nullptr : counts.blockFirst.data();
  constexpr size_t kAhead = 16;
  size_t kept = 0;
  uint32_t rawEnd = 0;
  // Held apart from ends, whose earlier entries may already be overwritten with compacted offsets.
  uint32_t begin = 0;
  const size_t n = seg.size();
  for (size_t j = 0; j < n; ++j) {
    if (blockRows && j + kAhead < n) __builtin_prefetch(&blockRows[blockOf(seg.digitsAt(j + kAhead))], 1);
    const uint32_t end = seg.endAt(j);
    const uint64_t key = seg.digitsAt(j);
    const uint64_t rowIndex = firstRow + j;
    if (duplicate && duplicate[rowIndex]) {
      ++counts.duplicates;
      begin = end;
      continue;
    }
    // With cells ending at 10, 22 and 32 and the middle row dropped, bytes 22 to 32 move to 10 and
    // the new ends are 10 and 20.
    if (kept != j) {
      std::memmove(raw + rawEnd, raw + begin, end - begin);
      low[kept] = low[j];
    }
    rawEnd += end - begin;
    ends[kept] = rawEnd | (ends[j] & Segment::kTopBit);
    ++kept;
    begin = end;
    if (key == 0) {
      if (counts.invalid++ == 0) counts.invalidFirst = rowIndex;
      continue;
    }
    const size_t block = blockOf(key);
    if (!blockRows) {
      counts.sparse.push_back(uint64_t{block} << kRowBits | rowIndex);
    } else if (blockRows[block]++ == 0 && blockFirst) {
      blockFirst[block] = rowIndex;
    }
  }
  seg.low.resize(kept);
  seg.ends.resize(kept);
  // The marks go by original row position, so j here counts rows before compaction.
  if (duplicate && seg.places.size() == n && kept < n) {
    seg.places.keepOnly([&](size_t j) { return !duplicate[firstRow + j]; });
  }
  seg.raw.resize(rawEnd);
}

}  // namespace tessaly
