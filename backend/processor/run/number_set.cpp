#include "number_set.h"

#include "reserved_array.h"

namespace tessaly {
namespace {

// Open addressing with linear probing, sized once for a known number of keys.
class NumberSet {
 public:
  NumberSet(size_t keys, const std::shared_ptr<SpareMemory>& spare) : capacity_(keys + keys / 2 + 16) {
    slots_.assignZeros(capacity_, spare);
  }

  size_t slotOf(uint32_t key) const {
    return static_cast<size_t>((static_cast<uint64_t>(key * 0x9E3779B1u) * capacity_) >> 32);
  }
  void prefetch(size_t slot) const { __builtin_prefetch(slots_.data() + slot); }

  // True when the key was not there yet.
  bool insert(uint32_t key, size_t slot) {
    if (key == UINT32_MAX) {  // the one key whose stored form would be the free mark
      const bool fresh = !hasMax_;
      hasMax_ = true;
      return fresh;
    }
    const uint32_t stored = key + 1;  // 0 marks a free slot; the reserved range reads as zeros
    uint32_t* slots = slots_.data();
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
  ReservedArray<uint32_t> slots_;
  bool hasMax_ = false;
};

}  // namespace

void markDuplicates(const std::vector<Segment>& segments, const KeyCounts& counts, uint8_t* duplicate, unsigned part,
                    unsigned parts, const std::shared_ptr<SpareMemory>& spare) {
  auto mine = [&](uint64_t key) { return key != 0 && (parts == 1 || partOf(lowBits(key)) == part); };
  size_t keys[2];
  for (unsigned h = 0; h < 2; ++h)
    keys[h] = parts == 1 ? counts.n[0][h] + counts.n[1][h] : counts.n[part][h];
  NumberSet sets[2] = {NumberSet(keys[0], spare), NumberSet(keys[1], spare)};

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
