#pragma once
// The kept rows of a run as the run stores them: segments of numbers and number cells in
// file order, and the RetainedResults that reads them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "record_places.h"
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
  // Where each row's record begins in the input: kept only when the run keeps the original
  // columns, so that an export can read the row's cells back.
  RecordPlaces places;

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
    endRow(digits);
  }
  // Ends a row whose bytes were appended to raw.
  void endRow(uint64_t digits) {
    const uint64_t number = digits ? digits - kLowestNumber : kInvalid;
    low.push_back(static_cast<uint32_t>(number));
    ends.push_back(static_cast<uint32_t>(raw.size()) | static_cast<uint32_t>(number >> 32) << 31);
  }
};

class CompactResults final : public RetainedResults {
 public:
  CompactResults(std::shared_ptr<const ReferenceTable> table, std::vector<Segment> segments,
                 std::shared_ptr<const RecordSource> source = nullptr)
      : table_(std::move(table)), segments_(std::move(segments)), source_(std::move(source)) {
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
    return viewAt(segments_[s], j);
  }

  void rows(std::span<const uint64_t> indices, RowView* out) const override {
    for (const uint64_t i : indices) {
      const auto [s, j] = locate(i);
      *out++ = viewAt(segments_[s], j);
    }
  }

  void rowRange(size_t first, size_t count, RowView* out) const override {
    eachInRange(first, count, [&](const Segment& seg, size_t j) { *out++ = viewAt(seg, j); });
  }

  void digitsRange(size_t first, size_t count, uint64_t* out) const override {
    eachInRange(first, count, [&](const Segment& seg, size_t j) { *out++ = seg.digitsAt(j); });
  }

  void raws(std::span<const uint64_t> indices, std::string_view* out) const override {
    for (const uint64_t i : indices) {
      const auto [s, j] = locate(i);
      *out++ = segments_[s].rawAt(j);
    }
  }

  void prefetchRaws(std::span<const uint64_t> indices) const override {
    for (const uint64_t i : indices) {
      const auto [s, j] = locate(i);
      __builtin_prefetch(segments_[s].ends.data() + j);
    }
  }

  void prefetch(std::span<const uint64_t> indices) const override {
    for (const uint64_t i : indices) {
      const auto [s, j] = locate(i);
      __builtin_prefetch(segments_[s].low.data() + j);
      __builtin_prefetch(segments_[s].ends.data() + j);
    }
  }

  const ReferenceTable& table() const override { return *table_; }

  const RecordSource* source() const override { return source_.get(); }

  void places(std::span<const uint64_t> indices, uint64_t* out) const override {
    // Rows are located once, 2 * kAhead ahead, when their mark is asked for; kAhead ahead
    // their distances are.
    constexpr size_t kAhead = 8, kRing = 2 * kAhead;
    std::pair<size_t, size_t> located[kRing];
    const size_t n = indices.size();
    auto askMark = [&](size_t k) {
      located[k % kRing] = locate(indices[k]);
      segments_[located[k % kRing].first].places.prefetchMark(located[k % kRing].second);
    };
    auto askSteps = [&](size_t k) {
      segments_[located[k % kRing].first].places.prefetchSteps(located[k % kRing].second);
    };
    for (size_t k = 0; k < std::min(n, kRing); ++k) askMark(k);
    for (size_t k = 0; k < std::min(n, kAhead); ++k) askSteps(k);
    for (size_t k = 0; k < n; ++k) {
      const auto [s, j] = located[k % kRing];
      if (k + kRing < n) askMark(k + kRing);
      if (k + kAhead < n) askSteps(k + kAhead);
      out[k] = segments_[s].places.at(j);
    }
  }

 private:
  // Calls at(segment, position) for rows [first, first + count) in order, segment by segment.
  template <class At>
  void eachInRange(size_t first, size_t count, At at) const {
    if (count == 0) return;
    auto [s, j] = locate(first);
    for (; count > 0; ++s, j = 0) {
      const Segment& seg = segments_[s];
      const size_t n = std::min(count, seg.size() - j);
      for (size_t k = 0; k < n; ++k) at(seg, j + k);
      count -= n;
    }
  }

  RowView viewAt(const Segment& seg, size_t j) const { return rowOfNumber(*table_, seg.rawAt(j), seg.digitsAt(j)); }

  // Segment and position in it of row i. A run keeps few segments, and rows are asked for
  // in no order: counting the starts at or below i costs no mispredicted branch.
  std::pair<size_t, size_t> locate(size_t i) const {
    size_t s = 0;
    if (starts_.size() <= kCountedStarts) {
      for (size_t k = 1; k < starts_.size(); ++k) s += i >= starts_[k];
    } else {
      s = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
    }
    return {s, i - starts_[s]};
  }

  static constexpr size_t kCountedStarts = 8;
  std::shared_ptr<const ReferenceTable> table_;
  std::vector<Segment> segments_;
  std::shared_ptr<const RecordSource> source_;
  std::vector<size_t> starts_;
  size_t size_ = 0;
};

}  // namespace tessaly
