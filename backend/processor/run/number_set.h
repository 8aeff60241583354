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
// One fewer than the buckets, so that a row's owner byte has a part number no worker takes.
inline constexpr unsigned kMostDuplicateParts = kKeyBuckets - 1;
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

  // The marks are a byte a row, zeroed at first, 1 in the end on every row whose number an
  // earlier row already had. With several parts each byte first says which part owns the
  // row's number, so that every worker reads its own rows' numbers only, not every row's, and
  // the workers set bits (`repeats`, a bit a row, zeroed) that become the marks at the end:
  // 1. noteOwners for every segment (at once, as they like), `marks` at its first row;
  void noteOwners(const Segment& segment, uint8_t* marks) const;
  // 2. mark for every part (at once), among the numbers that part owns, so no number is seen
  //    by two workers; with one part the only step (`repeats` unused);
  void mark(const std::vector<Segment>& segments, uint8_t* marks, uint64_t* repeats, unsigned part);
  // 3. settle for every range of rows (at once): their marks from their bits.
  static void settle(uint8_t* marks, const uint64_t* repeats, size_t from, size_t to);
  // The slots' memory, once marking is done, for a later pass to use as it likes.
  ReservedArray<uint32_t> release() { return std::move(slots_); }

 private:
  unsigned parts_;
  ReservedArray<uint32_t> slots_;
  std::vector<size_t> begin_;  // [part * 2 + table]: where that set's slots begin; one more at the end
};

}  // namespace tessaly
