#include "reference_table.h"

#include "platform.h"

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

}  // namespace

void ReferenceTable::put(std::string key, NumberRecord record) {
  auto [it, inserted] = byKey_.try_emplace(std::move(key), static_cast<uint32_t>(entries_.size()));
  if (!inserted) {
    entries_[it->second] = std::move(record);
    return;
  }
  entries_.push_back(std::move(record));
  int64_t block = blockOf(it->first);
  if (block >= 0) {
    if (blocks_.empty()) {
      blocks_.reserve(1000000);
      platform::adviseHugePages(blocks_.data(), 1000000 * sizeof(uint32_t));
      blocks_.assign(1000000, kNoEntry);
    }
    blocks_[static_cast<size_t>(block)] = it->second;
  }
}

void ReferenceTable::reserve(size_t entries) {
  entries_.reserve(entries);
  byKey_.reserve(entries);
  // Large, untouched buffers: huge pages make their first touch far cheaper.
  platform::adviseHugePages(entries_.data(), entries_.capacity() * sizeof(NumberRecord));
}

const NumberRecord* ReferenceTable::find(std::string_view key) const {
  // Debian's abseil has its own string_view type.
  auto it = byKey_.find(absl::string_view(key.data(), key.size()));
  return it == byKey_.end() ? nullptr : &entries_[it->second];
}

}  // namespace tessaly
