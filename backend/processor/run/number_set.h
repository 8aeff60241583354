#pragma once
// The de-duplicating number set: marks every row whose number an earlier row already had,
// on one worker or split between two by the numbers' hash.
#include <cstdint>
#include <memory>
#include <vector>

#include "compact_results.h"
#include "spare_memory.h"

namespace tessaly {

// A valid number less kLowestNumber is below 2^33: its top bit picks one of two tables and
// the low 32 bits are the key, so a slot takes four bytes.
inline uint32_t lowBits(uint64_t digits) { return static_cast<uint32_t>(digits - kLowestNumber); }
inline unsigned highBit(uint64_t digits) { return static_cast<unsigned>((digits - kLowestNumber) >> 32); }
// Which of two de-duplicating workers owns a number.
inline unsigned partOf(uint32_t low) { return (low * 0x85EBCA6Bu) >> 31; }

// Valid rows by worker part and top bit, counted while reading, to size the sets exactly.
struct KeyCounts {
  uint64_t n[2][2] = {{0, 0}, {0, 0}};
  void add(const KeyCounts& o) {
    for (int p = 0; p < 2; ++p)
      for (int h = 0; h < 2; ++h) n[p][h] += o.n[p][h];
  }
};

// Marks in `duplicate` every row whose number an earlier row already had. Each of `parts`
// workers owns the numbers whose hash falls in its part, so no number is seen by two.
void markDuplicates(const std::vector<Segment>& segments, const KeyCounts& counts, uint8_t* duplicate, unsigned part,
                    unsigned parts, const std::shared_ptr<SpareMemory>& spare);

}  // namespace tessaly
