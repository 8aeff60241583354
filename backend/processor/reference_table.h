#pragma once
// The NPA-NXX reference table: filled once while the processor is built, read-only afterwards.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

namespace tessaly {

struct NumberRecord {
  std::string State;
  std::string City;
  std::string Carrier;
};

class ReferenceTable {
 public:
  static constexpr uint32_t kNoEntry = UINT32_MAX;

  // Stores or replaces the entry for a key; a later record with the same key wins.
  void put(std::string key, NumberRecord record);
  // Makes room for about `entries` entries up front, so loading does not regrow.
  void reserve(size_t entries);

  // Lookup by the key text exactly as stored (any key the file gave).
  const NumberRecord* find(std::string_view key) const;
  // Lookup of a valid number's block: npaNxx is its first six digits as an integer
  // (202302 for 202-302). One array read, no key string per row.
  uint32_t findBlock(uint32_t npaNxx) const {
    return npaNxx < blocks_.size() ? blocks_[npaNxx] : kNoEntry;
  }
  const NumberRecord& entry(uint32_t index) const { return entries_[index]; }
  uint32_t entryCount() const { return static_cast<uint32_t>(entries_.size()); }
  size_t keyCount() const { return byKey_.size(); }

 private:
  std::vector<NumberRecord> entries_;
  absl::flat_hash_map<std::string, uint32_t> byKey_;
  std::vector<uint32_t> blocks_;  // 1,000,000 slots for keys of the form ddd-ddd
};

}  // namespace tessaly
