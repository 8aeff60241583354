#include "number_set.h"

#include <algorithm>
#include <atomic>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform.h"
#include "reserved_array.h"

namespace tessaly {
namespace {

size_t slotsFor(uint64_t keys) { return keys + keys / 2 + 16; }

// Open addressing with linear probing over zeroed slots sized for a known number of keys.
class NumberSet {
 public:
  NumberSet(uint32_t* slots, size_t capacity) : capacity_(capacity), slots_(slots) {}

  size_t slotOf(uint32_t key) const {
    return static_cast<size_t>((static_cast<uint64_t>(key * 0x9E3779B1u) * capacity_) >> 32);
  }
  void prefetch(size_t slot) const { __builtin_prefetch(slots_ + slot); }

  // True when the key was not there yet.
  bool insert(uint32_t key, size_t slot) {
    if (key == UINT32_MAX) {  // the one key whose stored form would be the free mark
      const bool fresh = !hasMax_;
      hasMax_ = true;
      return fresh;
    }
    const uint32_t stored = key + 1;  // 0 marks a free slot; the reserved range reads as zeros
    uint32_t* slots = slots_;
    for (;;) {
      if (slots[slot] == stored) return false;
      if (slots[slot] == 0) {
        slots[slot] = stored;
        return true;
      }
      if (++slot == capacity_) slot = 0;
    }
  }

 private:
  size_t capacity_;
  uint32_t* slots_;
  bool hasMax_ = false;
};

}  // namespace

DuplicateSets::DuplicateSets(const KeyCounts& counts, unsigned parts, const std::shared_ptr<SpareMemory>& spare)
    : parts_(std::clamp(parts, 1u, kMostDuplicateParts)), begin_(2 * size_t{parts_} + 1, 0) {
  std::vector<uint64_t> keys(2 * size_t{parts_}, 0);
  for (unsigned b = 0; b < kKeyBuckets; ++b)
    for (unsigned h = 0; h < 2; ++h) keys[partOfBucket(b, parts_) * 2 + h] += counts.n[b][h];
  for (size_t k = 0; k < keys.size(); ++k) begin_[k + 1] = begin_[k] + slotsFor(keys[k]);
  slots_.assignZeros(begin_.back(), spare);
  // Every slot is reached at random: small pages would miss the address cache on most.
  platform::adviseHugePages(slots_.data(), slots_.size() * sizeof(uint32_t));
}

// An owner byte: the part in the low six bits and the number's table in the top bit.
constexpr uint8_t kNoOwner = 0x3F;

void DuplicateSets::noteOwners(const Segment& segment, uint8_t* marks) const {
  const unsigned parts = parts_;
  for (size_t j = 0, n = segment.size(); j < n; ++j) {
    const uint64_t number = segment.digitsAt(j);
    marks[j] = number == 0 ? kNoOwner
                           : static_cast<uint8_t>(partOfBucket(bucketOf(lowBits(number)), parts) | highBit(number) << 7);
  }
}

void DuplicateSets::settle(uint8_t* marks, const uint64_t* repeats, size_t from, size_t to) {
  for (size_t row = from; row < to; ++row) marks[row] = static_cast<uint8_t>((repeats[row / 64] >> (row % 64)) & 1);
}

namespace {

// Bit k set when row k of the 64 at `owners` belongs to `part`.
uint64_t rowsOfPart(const uint8_t* owners, unsigned part) {
#ifdef __SSE2__
  const __m128i sixBits = _mm_set1_epi8(0x3F);
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(part));
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(owners + 16 * k));
    const __m128i equal = _mm_cmpeq_epi8(_mm_and_si128(bytes, sixBits), wanted);
    mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(equal))} << (16 * k);
  }
  return mask;
#else
  uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) mask |= uint64_t{(owners[k] & 0x3Fu) == part} << k;
  return mask;
#endif
}

}  // namespace

void DuplicateSets::mark(const std::vector<Segment>& segments, uint8_t* marks, uint64_t* repeats, unsigned part) {
  auto setOf = [&](unsigned table) {
    const size_t k = size_t{part} * 2 + table;
    return NumberSet(slots_.data() + begin_[k], begin_[k + 1] - begin_[k]);
  };
  NumberSet sets[2] = {setOf(0), setOf(1)};
  const bool shared = parts_ > 1;

  // With several parts a word of bits holds rows of every part: this part's bits of the word
  // being found are gathered here and added to it at once, when the rows move on to the next.
  size_t gatheredWord = 0;
  uint64_t gathered = 0;
  auto flush = [&] {
    if (gathered) std::atomic_ref<uint64_t>(repeats[gatheredWord]).fetch_or(gathered, std::memory_order_relaxed);
    gathered = 0;
  };
  auto repeat = [&](size_t row) {
    if (!shared) {
      marks[row] = 1;
      return;
    }
    if (row / 64 != gatheredWord) {
      flush();
      gatheredWord = row / 64;
    }
    gathered |= uint64_t{1} << (row % 64);
  };

  constexpr size_t kAhead = 16;
  struct Pending {
    size_t row;
    uint32_t key;
    unsigned table;
    size_t slot;
  } ring[kAhead];
  size_t head = 0, pending = 0;
  auto settleOne = [&] {
    const Pending& p = ring[head];
    if (!sets[p.table].insert(p.key, p.slot)) repeat(p.row);
    head = (head + 1) % kAhead;
    --pending;
  };
  auto take = [&](size_t row, unsigned table, uint32_t key) {
    if (pending == kAhead) settleOne();
    const size_t slot = sets[table].slotOf(key);
    sets[table].prefetch(slot);
    ring[(head + pending) % kAhead] = {row, key, table, slot};
    ++pending;
  };
  size_t row = 0;
  for (const Segment& seg : segments) {
    const size_t n = seg.size();
    if (!shared) {
      for (size_t j = 0; j < n; ++j) {
        const uint64_t number = seg.digitsAt(j);
        if (number != 0) take(row + j, highBit(number), lowBits(number));  // invalid rows are never duplicates
      }
    } else {
      const uint8_t* own = marks + row;
      auto takeOwned = [&](size_t j) { take(row + j, own[j] >> 7, seg.low[j]); };
      size_t j = 0;
      for (; j + 64 <= n; j += 64) {
        for (uint64_t mask = rowsOfPart(own + j, part); mask; mask &= mask - 1) takeOwned(j + std::countr_zero(mask));
      }
      for (; j < n; ++j) {
        if ((own[j] & 0x3Fu) == part) takeOwned(j);
      }
    }
    row += n;
  }
  while (pending) settleOne();
  if (shared) flush();
}

}  // namespace tessaly
