#pragma once
// The kept rows of a run as the run stores them: segments of numbers and number cells in
// file order, and the RetainedResults that reads them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "reserved_array.h"
#include "retained_results.h"

namespace tessaly {

// Every valid number is at least this, so a number less it fits in 33 bits.
constexpr uint64_t kLowestNumber = 2000000000ULL;

// Kept rows in file order: the number (its ten digits less 2,000,000,000, in 33 bits) and the
// trimmed number cell as read, eight bytes a row besides the cell. Kind and reference entry
// follow from the number and the table.
struct Segment {
  static constexpr uint32_t kTopBit = 0x80000000u;
  // 2^33 - 1 is above every valid number, so it marks an invalid row.
  static constexpr uint64_t kInvalid = (uint64_t{1} << 33) - 1;

  ReservedArray<uint32_t> low;   // low 32 bits of the number
  ReservedArray<uint32_t> ends;  // end of the row's raw bytes; top bit: bit 32 of the number
  ReservedArray<char> raw;

  size_t size() const { return low.size(); }
  uint32_t endAt(size_t j) const { return ends[j] & ~kTopBit; }
  // The ten digits as an integer, 0 for an invalid row.
  uint64_t digitsAt(size_t j) const {
    const uint64_t number = (uint64_t{ends[j] >> 31} << 32) | low[j];
    return number == kInvalid ? 0 : number + kLowestNumber;
  }
  std::string_view rawAt(size_t j) const {
    const size_t begin = j ? endAt(j - 1) : 0;
    return std::string_view(raw.data() + begin, endAt(j) - begin);
  }
  void push(std::string_view text, uint64_t digits) {
    raw.append(text.data(), text.size());
    const uint64_t number = digits ? digits - kLowestNumber : kInvalid;
    low.push_back(static_cast<uint32_t>(number));
    ends.push_back(static_cast<uint32_t>(raw.size()) | static_cast<uint32_t>(number >> 32) << 31);
  }
};

class CompactResults final : public RetainedResults {
 public:
  CompactResults(std::shared_ptr<const ReferenceTable> table, std::vector<Segment> segments)
      : table_(std::move(table)), segments_(std::move(segments)) {
    size_t total = 0;
    for (const auto& s : segments_) {
      starts_.push_back(total);
      total += s.size();
    }
    size_ = total;
  }

  size_t size() const override { return size_; }

  RowView row(size_t i) const override {
    const auto [s, j] = locate(i);
    const Segment& seg = segments_[s];
    const uint64_t digits = seg.digitsAt(j);
    RowView view{seg.rawAt(j), RowKind::Invalid, 0, ReferenceTable::kNoEntry};
    if (digits != 0) {
      view.digits = digits;
      view.entry = table_->findBlock(static_cast<uint32_t>(digits / 10000));
      view.kind = view.entry == ReferenceTable::kNoEntry ? RowKind::Unknown : RowKind::Matched;
    }
    return view;
  }

  void prefetch(size_t i) const override {
    const auto [s, j] = locate(i);
    __builtin_prefetch(segments_[s].low.data() + j);
    __builtin_prefetch(segments_[s].ends.data() + j);
  }

  const ReferenceTable& table() const override { return *table_; }

 private:
  // Segment and position in it of row i.
  std::pair<size_t, size_t> locate(size_t i) const {
    size_t s = 0;
    if (starts_.size() > 1) {
      s = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
    }
    return {s, i - starts_[s]};
  }

  std::shared_ptr<const ReferenceTable> table_;
  std::vector<Segment> segments_;
  std::vector<size_t> starts_;
  size_t size_ = 0;
};

}  // namespace tessaly
