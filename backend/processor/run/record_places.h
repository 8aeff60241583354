#pragma once
// Where each kept row's record begins in the input, for an export that reads the row's own
// cells back. Held for every row of a run that keeps original columns, so kept small: each
// place as its distance from the one before (rows are in file order), seven bits a byte, and
// every 64th row's place in full with where its distance begins. A row of a few dozen bytes
// costs a byte and a quarter.
#include <cstdint>
#include <memory>

#include "reserved_array.h"
#include "spare_memory.h"

namespace tessaly {

class RecordPlaces {
 public:
  static constexpr size_t kMarkEvery = 64;

  // Room for `rows` places within `bytes` bytes of input.
  void reserve(size_t rows, size_t bytes, const std::shared_ptr<SpareMemory>& spare) {
    // A distance d takes at most 1 + d / 64 bytes, and the distances add up to the input.
    steps_.reserve(rows + bytes / 64 + 16, spare);
    marks_.reserve(2 * (rows / kMarkEvery + 2), spare);
  }
  size_t size() const { return rows_; }

  // Places come in ascending order.
  void push(uint64_t place) {
    if (rows_ % kMarkEvery == 0) {
      marks_.push_back(place);
      marks_.push_back(steps_.size());
    }
    putStep(place - last_);
    last_ = place;
    ++rows_;
  }

  uint64_t at(size_t j) const {
    const size_t mark = j / kMarkEvery;
    uint64_t place = marks_[2 * mark];
    const uint8_t* p = steps_.data() + marks_[2 * mark + 1];
    readStep(p);  // the marked row's own
    for (size_t r = mark * kMarkEvery; r < j; ++r) place += readStep(p);
    return place;
  }

  // Rows are looked up in no order, each after two cache misses, the mark and then its
  // distances: asked for ahead, first the mark, then (once it is in) the distances.
  void prefetchMark(size_t j) const { __builtin_prefetch(marks_.data() + 2 * (j / kMarkEvery)); }
  void prefetchSteps(size_t j) const { __builtin_prefetch(steps_.data() + marks_[2 * (j / kMarkEvery) + 1]); }

  // Keeps the rows for which keep(j) is true, in order, in place: a kept row's distance
  // grows by those of the rows dropped before it, which never takes more bytes than they did.
  template <class Keep>
  void keepOnly(Keep keep) {
    const uint8_t* read = steps_.data();
    const size_t rows = rows_;
    uint64_t place = 0;
    rows_ = 0;
    last_ = 0;
    size_t marks = 0;
    size_t written = 0;
    for (size_t j = 0; j < rows; ++j) {
      place += readStep(read);
      if (!keep(j)) continue;
      if (rows_ % kMarkEvery == 0) {
        marks_[marks++] = place;
        marks_[marks++] = written;
      }
      written = static_cast<size_t>(writeStep(steps_.data() + written, place - last_) - steps_.data());
      last_ = place;
      ++rows_;
    }
    steps_.resize(written);
    marks_.resize(marks);
  }

 private:
  static uint8_t* writeStep(uint8_t* p, uint64_t step) {
    while (step >= 0x80) {
      *p++ = static_cast<uint8_t>(step | 0x80);
      step >>= 7;
    }
    *p++ = static_cast<uint8_t>(step);
    return p;
  }
  static uint64_t readStep(const uint8_t*& p) {
    uint64_t step = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t byte = *p++;
      step |= uint64_t{byte & 0x7Fu} << shift;
      if (byte < 0x80) return step;
    }
  }
  void putStep(uint64_t step) {
    while (step >= 0x80) {
      steps_.push_back(static_cast<uint8_t>(step | 0x80));
      step >>= 7;
    }
    steps_.push_back(static_cast<uint8_t>(step));
  }

  ReservedArray<uint8_t> steps_;
  ReservedArray<uint64_t> marks_;  // place and offset into steps_ of rows 0, 64, 128, ...
  uint64_t last_ = 0;
  size_t rows_ = 0;
};

}  // namespace tessaly
