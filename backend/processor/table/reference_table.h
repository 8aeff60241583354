#pragma once
// The NPA-NXX reference table: filled once while the processor is built, read-only afterwards.
// Blocks of the form ddd-ddd sit in a dense index of a million slots; each entry is one
// distinct (state, city, carrier) triple of interned texts, so 500,000 blocks that share a
// few thousand names take a few megabytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reserved_array.h"

namespace tessaly {

// One entry's texts; views into the table that holds them, valid for the table's life.
struct NumberRecord {
  std::string_view State;
  std::string_view City;
  std::string_view Carrier;
  // The IANA name of the block's time zone, or the candidates joined by "|"; empty for none.
  std::string_view TimeZone = {};
};

// The NPA-NXX block of a valid number's ten digits: its first six (202302 for 202-302-...).
inline uint32_t blockOf(uint64_t digits) { return static_cast<uint32_t>(digits / 10000); }

class ReferenceTable {
 public:
  static constexpr uint32_t kNoEntry = UINT32_MAX;

  ReferenceTable() = default;
  ReferenceTable(const ReferenceTable&) = delete;
  ReferenceTable& operator=(const ReferenceTable&) = delete;

  // Stores or replaces the entry for a key; a later record with the same key wins. The
  // texts are copied.
  void put(std::string_view key, const NumberRecord& record);

  // Lookup by the key text exactly as stored (any key the file gave).
  std::optional<NumberRecord> find(std::string_view key) const;
  // Lookup of a valid number's block: npaNxx is its first six digits as an integer
  // (202302 for 202-302). One array read, no key string per row.
  uint32_t findBlock(uint32_t npaNxx) const {
    // Slots hold entry + 1, so a slot never written (a zero page) reads as kNoEntry.
    return npaNxx < kBlocks && blocks_.data() ? blocks_[npaNxx] - 1 : kNoEntry;
  }
  NumberRecord entry(uint32_t index) const {
    const Entry& e = entries_[index];
    return NumberRecord{text(e.state), text(e.city), text(e.carrier), zones_[e.zone]};
  }
  // Time zones by a small index per entry: 0 is none, so counts per zone need no text per row.
  uint32_t zoneOf(uint32_t entry) const { return entries_[entry].zone; }
  uint32_t zoneCount() const { return static_cast<uint32_t>(zones_.size()); }
  std::string_view zoneName(uint32_t zone) const { return zones_[zone]; }
  // What a user recognises each zone by (for file names); the zone's own name until labelled.
  template <class Label>
  void labelZones(Label label) {
    zoneLabels_.clear();
    for (const std::string& zone : zones_) zoneLabels_.push_back(label(std::string_view(zone)));
  }
  std::string_view zoneLabel(uint32_t zone) const {
    return zone < zoneLabels_.size() ? std::string_view(zoneLabels_[zone]) : std::string_view(zones_[zone]);
  }
  uint32_t entryCount() const { return static_cast<uint32_t>(entries_.size()); }
  size_t keyCount() const { return blockKeys_ + otherKeys_.size(); }
  // True when some state, city or carrier holds a "_".
  bool namesHoldUnderscore() const { return underscore_; }
  // Bytes held, resident or not: the index's written pages are counted in full.
  size_t heldBytes() const;

 private:
  static constexpr size_t kBlocks = 1000000;
  struct Span {
    uint32_t begin;
    uint32_t size;
  };
  struct Entry {
    uint32_t state, city, carrier;  // text ids
    uint32_t zone = 0;              // index into zones_
    bool operator==(const Entry&) const = default;
  };

  std::string_view text(uint32_t id) const { return std::string_view(bytes_).substr(spans_[id].begin, spans_[id].size); }
  uint32_t intern(std::string_view text);
  uint32_t entryOf(const Entry& e);
  void grow(std::vector<uint32_t>& slots, bool texts);

  std::string bytes_;             // every distinct text once
  std::vector<Span> spans_;       // text id -> bytes
  std::vector<uint32_t> textSlots_;   // open addressing, text id + 1
  std::vector<Entry> entries_;
  std::vector<uint32_t> entrySlots_;  // open addressing, entry + 1
  ReservedArray<uint32_t> blocks_;    // entry + 1 per ddd-ddd block; 0 when none
  size_t blockKeys_ = 0;
  std::unordered_map<std::string, uint32_t> otherKeys_;  // keys of any other form: never matched
  std::vector<std::string> zones_{std::string()};         // a few dozen at most, "" first
  std::unordered_map<std::string, uint32_t> zoneIds_;
  std::vector<std::string> zoneLabels_;
  uint32_t lastZone_ = 0;
  bool underscore_ = false;
  // The texts of the previous put, which files repeat from one line to the next.
  uint32_t last_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
};

}  // namespace tessaly
