/*
 * Maps number-block keys to records while storing repeated pieces once. put turns state, city and
 * carrier into text ids through intern and the time zone into an index, folds the four numbers
 * into one shared entry through entryOf, and files that entry's number under the key. put and find
 * both split keys with blockOf: six-digit blocks index a flat array, other keys go to a map. The
 * hash slots and the array hold number + 1, leaving 0 for empty.
 */
#include "reference_table.h"

#include <functional>
#include <new>

namespace tessaly {
namespace {

// 202302 for "202-302"; -1 for a key of any other form.
int64_t blockOf(std::string_view key) {
  if (key.size() != 7 || key[3] != '-') return -1;
  int64_t value = 0;
  for (size_t i = 0; i < 7; ++i) {
    if (i == 3) continue;
    if (key[i] < '0' || key[i] > '9') return -1;
    value = value * 10 + (key[i] - '0');
  }
  return value;
}

size_t hashText(std::string_view text) { return std::hash<std::string_view>{}(text); }

size_t hashEntry(uint32_t a, uint32_t b, uint32_t c, uint32_t zone) {
  uint64_t h = (uint64_t{a} * 0x9E3779B97F4A7C15ULL) ^ (uint64_t{b} * 0xC2B2AE3D27D4EB4FULL) ^
               (uint64_t{c} * 0x165667B19E3779F9ULL) ^ (uint64_t{zone} * 0x27D4EB2F165667C5ULL);
  return static_cast<size_t>(h ^ (h >> 29));
}

}  // namespace

// Doubles a slot array and places every id again, since its slot depends on the size. Sizes start
// at 1024 and stay powers of two, which lets size - 1 serve as the mask. Stored ids are distinct,
// so no comparison is needed, only the next free slot.
void ReferenceTable::grow(std::vector<uint32_t>& slots, bool texts) {
  std::vector<uint32_t> bigger(slots.empty() ? 1024 : slots.size() * 2, 0);
  const size_t mask = bigger.size() - 1;
  for (uint32_t stored : slots) {
    if (stored == 0) continue;
    const uint32_t id = stored - 1;
    size_t slot = (texts ? hashText(text(id)) : hashEntry(entries_[id].state, entries_[id].city, entries_[id].carrier, entries_[id].zone)) &
                  mask;
    while (bigger[slot] != 0) slot = (slot + 1) & mask;
    bigger[slot] = stored;
  }
  slots.swap(bigger);
}

uint32_t ReferenceTable::intern(std::string_view value) {
  // Keeps the slots at most half full, so probing always meets a free one. With 1024 slots, 512
  // texts fit, and the next call grows the array to 2048.
  if ((spans_.size() + 1) * 2 > textSlots_.size()) grow(textSlots_, true);
  const size_t mask = textSlots_.size() - 1;
  for (size_t slot = hashText(value) & mask;; slot = (slot + 1) & mask) {
    const uint32_t stored = textSlots_[slot];
    if (stored == 0) {
      // Offsets are 32-bit; the check stands before any text or span is added.
      if (bytes_.size() + value.size() > UINT32_MAX) throw std::bad_alloc();
      const uint32_t id = static_cast<uint32_t>(spans_.size());
      spans_.push_back({static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(value.size())});
      bytes_.append(value);
      textSlots_[slot] = id + 1;
      if (value.find('_') != std::string_view::npos) underscore_ = true;
      return id;
    }
    if (text(stored - 1) == value) return stored - 1;
  }
}

uint32_t ReferenceTable::entryOf(const Entry& e) {
  if ((entries_.size() + 1) * 2 > entrySlots_.size()) grow(entrySlots_, false);
  const size_t mask = entrySlots_.size() - 1;
  for (size_t slot = hashEntry(e.state, e.city, e.carrier, e.zone) & mask;; slot = (slot + 1) & mask) {
    const uint32_t stored = entrySlots_[slot];
    if (stored == 0) {
      entries_.push_back(e);
      // After the push the size is the new entry's number + 1, just what a slot holds.
      entrySlots_[slot] = static_cast<uint32_t>(entries_.size());
      return static_cast<uint32_t>(entries_.size() - 1);
    }
    if (entries_[stored - 1] == e) return stored - 1;
  }
}

void ReferenceTable::put(std::string_view key, const NumberRecord& record) {
  const std::string_view values[3] = {record.State, record.City, record.Carrier};
  uint32_t ids[3];
  for (int i = 0; i < 3; ++i) {
    // Neighbouring rows often repeat a value, so each column first tries its previous id and skips
    // hashing on a match.
    ids[i] = last_[i] != UINT32_MAX && text(last_[i]) == values[i] ? last_[i] : intern(values[i]);
    last_[i] = ids[i];
  }
  uint32_t zone = 0;
  if (record.TimeZone == zones_[lastZone_]) {
    zone = lastZone_;
  } else if (!record.TimeZone.empty()) {
    // The next free number is offered for the name. With 3 zones known, a new name gets 3 and is
    // appended at index 3; a known one returns its smaller number and nothing is appended.
    zone = zoneIds_.try_emplace(std::string(record.TimeZone), static_cast<uint32_t>(zones_.size())).first->second;
    if (zone == zones_.size()) zones_.emplace_back(record.TimeZone);
  }
  lastZone_ = zone;
  const uint32_t entry = entryOf(Entry{ids[0], ids[1], ids[2], zone});
  const int64_t block = blockOf(key);
  if (block < 0) {
    otherKeys_[std::string(key)] = entry;
    return;
  }
  // The array is allocated with the first block key, so a table without such keys does not pay for
  // it.
  if (!blocks_.data()) blocks_.assignZeros(kBlocks);
  uint32_t& slot = blocks_[static_cast<size_t>(block)];
  // Only an empty slot counts as a new key; putting a key again replaces its entry without raising
  // the count.
  if (slot == 0) ++blockKeys_;
  slot = entry + 1;
}

std::optional<NumberRecord> ReferenceTable::find(std::string_view key) const {
  const int64_t block = blockOf(key);
  uint32_t e = kNoEntry;
  if (block >= 0) {
    e = findBlock(static_cast<uint32_t>(block));
  } else if (auto it = otherKeys_.find(std::string(key)); it != otherKeys_.end()) {
    e = it->second;
  }
  if (e == kNoEntry) return std::nullopt;
  return entry(e);
}

// An estimate from capacities rather than sizes, with two pointers added per map key for the node
// around it.
size_t ReferenceTable::heldBytes() const {
  size_t bytes = bytes_.capacity() + spans_.capacity() * sizeof(Span) + textSlots_.capacity() * sizeof(uint32_t) +
                 entries_.capacity() * sizeof(Entry) + entrySlots_.capacity() * sizeof(uint32_t) +
                 zones_.capacity() * sizeof(std::string) +
                 (blocks_.data() ? kBlocks * sizeof(uint32_t) : 0);
  for (const auto& [key, e] : otherKeys_) bytes += sizeof(key) + key.capacity() + sizeof(e) + 2 * sizeof(void*);
  return bytes;
}

}  // namespace tessaly
