#include "number_set.h"

#include <algorithm>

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

void DuplicateSets::mark(const std::vector<Segment>& segments, uint8_t* duplicate, unsigned part) {
  const unsigned parts = parts_;
  auto mine = [&](uint64_t key) { return key != 0 && (parts == 1 || partOfBucket(bucketOf(lowBits(key)), parts) == part); };
  auto setOf = [&](unsigned table) {
    const size_t k = size_t{part} * 2 + table;
    return NumberSet(slots_.data() + begin_[k], begin_[k + 1] - begin_[k]);
  };
  NumberSet sets[2] = {setOf(0), setOf(1)};

  constexpr size_t kAhead = 16;
  struct Pending {
    size_t row;
    uint32_t key;
    unsigned table;
    size_t slot;
  } ring[kAhead];
  size_t head = 0, pending = 0;
  auto settle = [&] {
    const Pending& p = ring[head];
    if (!sets[p.table].insert(p.key, p.slot)) duplicate[p.row] = 1;
    head = (head + 1) % kAhead;
    --pending;
  };
  size_t row = 0;
  for (const Segment& seg : segments) {
    for (size_t j = 0, n = seg.size(); j < n; ++j, ++row) {
      const uint64_t number = seg.digitsAt(j);
      if (!mine(number)) continue;  // invalid rows are never duplicates
      if (pending == kAhead) settle();
      const unsigned table = highBit(number);
      const uint32_t key = lowBits(number);
      const size_t slot = sets[table].slotOf(key);
      sets[table].prefetch(slot);
      ring[(head + pending) % kAhead] = {row, key, table, slot};
      ++pending;
    }
  }
  while (pending) settle();
}

}  // namespace tessaly
