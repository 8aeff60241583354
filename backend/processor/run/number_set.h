#pragma once
// The de-duplicating number set: marks every row whose number an earlier row already had,
// on one worker or split between several by the numbers' hash.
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
// Numbers are counted into kKeyBuckets buckets by their hash while reading; a worker of the
// de-duplication owns a run of whole buckets, so the counts size every worker's sets exactly.
inline constexpr unsigned kKeyBucketBits = 6;
inline constexpr unsigned kKeyBuckets = 1u << kKeyBucketBits;
inline constexpr unsigned kMostDuplicateParts = kKeyBuckets;
inline unsigned bucketOf(uint32_t low) { return (low * 0x85EBCA6Bu) >> (32 - kKeyBucketBits); }
// Which of `parts` workers owns a bucket.
inline unsigned partOfBucket(unsigned bucket, unsigned parts) { return (bucket * parts) >> kKeyBucketBits; }

// Valid rows by bucket and top bit.
struct KeyCounts {
  uint64_t n[kKeyBuckets][2] = {};
  void add(const KeyCounts& o) {
    for (unsigned b = 0; b < kKeyBuckets; ++b)
      for (int h = 0; h < 2; ++h) n[b][h] += o.n[b][h];
  }
};

// The sets of every worker in one zeroed array, so that many workers leave no more
// partly used pages than one.
class DuplicateSets {
 public:
  DuplicateSets(const KeyCounts& counts, unsigned parts, const std::shared_ptr<SpareMemory>& spare);
  unsigned parts() const { return parts_; }
  // Marks in `duplicate` every row whose number an earlier row already had, among the
  // numbers that worker `part` owns, so no number is seen by two workers.
  void mark(const std::vector<Segment>& segments, uint8_t* duplicate, unsigned part);
  // The slots' memory, once marking is done, for a later pass to use as it likes.
  ReservedArray<uint32_t> release() { return std::move(slots_); }

 private:
  unsigned parts_;
  ReservedArray<uint32_t> slots_;
  std::vector<size_t> begin_;  // [part * 2 + table]: where that set's slots begin; one more at the end
};

}  // namespace tessaly
