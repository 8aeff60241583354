#pragma once
// A growable array of trivially copyable values in one reserved range of address space.
// Only pages that are written become resident, so reserving for the worst case costs
// nothing. Where the system charges memory when it is committed, the range is committed as
// the array grows. Arrays made with a SpareMemory take their range from it and give it back.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "platform.h"
#include "spare_memory.h"

namespace tessaly {

template <class T>
class ReservedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ReservedArray() = default;
  explicit ReservedArray(size_t capacity) { reserve(capacity); }
  ~ReservedArray() { unmap(); }
  ReservedArray(ReservedArray&& other) noexcept { swap(other); }
  ReservedArray& operator=(ReservedArray&& other) noexcept {
    if (this != &other) {
      unmap();
      swap(other);
    }
    return *this;
  }
  ReservedArray(const ReservedArray&) = delete;
  ReservedArray& operator=(const ReservedArray&) = delete;

  // Reserves room for `capacity` values, filled by push_back and append.
  void reserve(size_t capacity, std::shared_ptr<SpareMemory> spare = nullptr) {
    unmap();
    if (capacity == 0) return;
    const size_t bytes = capacity * sizeof(T);
    SpareMemory::Range range;
    if (spare) {
      range = spare->take(bytes);
    } else {
      range.base = platform::reserveMemory(bytes);
      range.bytes = bytes;
    }
    if (!range.base) throw std::bad_alloc();
    data_ = static_cast<T*>(range.base);
    bytes_ = range.bytes;
    committedBytes_ = range.committed;
    capacity_ = capacity;
    usable_ = std::min(committedBytes_ / sizeof(T), capacity_);
    fresh_ = range.fresh;
    inherited_ = range.touched;
    spare_ = std::move(spare);
  }

  // `n` values, all zero, to be written anywhere; in a fresh range, pages that are only read
  // stay zero pages.
  void assignZeros(size_t n, std::shared_ptr<SpareMemory> spare = nullptr) {
    reserve(n, std::move(spare));
    if (n) commit(n);
    if (n && !fresh_) std::memset(data_, 0, n * sizeof(T));
    size_ = n;
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  void push_back(T value) {
    if (size_ == usable_) commit(size_ + 1);
    data_[size_++] = value;
  }
  // Room for `n` values past the end, written through the pointer; setEnd then says where
  // the written values end.
  T* room(size_t n) {
    if (n > usable_ - size_) commit(size_ + n);
    return data_ + size_;
  }
  void setEnd(const T* end) { size_ = static_cast<size_t>(end - data_); }
  void append(const T* values, size_t n) {
    if (n > usable_ - size_) commit(size_ + n);
    if (n) std::memcpy(data_ + size_, values, n * sizeof(T));
    size_ += n;
  }
  // Only shrinks. The whole pages past the new end go back to the system at once: a run
  // that drops many duplicate rows would otherwise hold them for as long as its rows.
  void resize(size_t n) {
    if (n >= size_) return;
    const size_t page = platform::pageSize();
    const size_t keep = (n * sizeof(T) + page - 1) / page * page;
    const size_t touched =
        (std::max(std::max(written_, size_) * sizeof(T), inherited_) + page - 1) / page * page;
    const size_t end = std::min(committedBytes_, touched);
    written_ = std::max(written_, size_);
    size_ = n;
    if (end <= keep) return;
    if (!platform::returnPages(reinterpret_cast<char*>(data_) + keep, end - keep)) {
      committedBytes_ = keep;
      usable_ = std::min(committedBytes_ / sizeof(T), capacity_);
    }
    written_ = n;
    inherited_ = std::min(inherited_, keep);
  }

 private:
  // Makes at least `count` values usable, growing by doubling.
  void commit(size_t count) {
    if (count > capacity_) throw std::bad_alloc();
    const size_t wanted = std::max(count * sizeof(T), std::min(bytes_, 2 * committedBytes_));
    const size_t now = platform::commitMemory(data_, committedBytes_, wanted, bytes_);
    if (now == 0) throw std::bad_alloc();
    committedBytes_ = std::max(committedBytes_, now);
    usable_ = std::min(committedBytes_ / sizeof(T), capacity_);
  }
  void unmap() {
    if (data_ && spare_) {
      spare_->give({data_, bytes_, committedBytes_, false, inherited_}, std::max(written_, size_) * sizeof(T));
    } else if (data_) {
      platform::releaseMemory(data_, bytes_);
    }
    data_ = nullptr;
    size_ = usable_ = capacity_ = bytes_ = committedBytes_ = written_ = inherited_ = 0;
    spare_.reset();
  }
  void swap(ReservedArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(usable_, other.usable_);
    std::swap(capacity_, other.capacity_);
    std::swap(bytes_, other.bytes_);
    std::swap(committedBytes_, other.committedBytes_);
    std::swap(written_, other.written_);
    std::swap(inherited_, other.inherited_);
    std::swap(fresh_, other.fresh_);
    std::swap(spare_, other.spare_);
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t usable_ = 0;  // values committed so far
  size_t capacity_ = 0;
  size_t bytes_ = 0;
  size_t committedBytes_ = 0;
  size_t written_ = 0;  // most values ever held, for the pages a spare range keeps
  size_t inherited_ = 0;  // bytes of a spare range that may be resident from before
  bool fresh_ = true;
  std::shared_ptr<SpareMemory> spare_;
};

}  // namespace tessaly
