#pragma once
// A growable array of trivially copyable values in one reserved range of address space.
// Only pages that are written become resident, so reserving for the worst case costs
// nothing; large ranges ask for huge pages, which makes first touch much cheaper.
#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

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

  // Reserves room for `capacity` values; the contents read as zero until written.
  void reserve(size_t capacity) {
    unmap();
    if (capacity == 0) return;
    bytes_ = capacity * sizeof(T);
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
      bytes_ = 0;
      throw std::bad_alloc();
    }
    if (bytes_ >= (size_t{2} << 20)) ::madvise(p, bytes_, MADV_HUGEPAGE);
    data_ = static_cast<T*>(p);
    capacity_ = capacity;
  }

  // `n` values, all zero; pages that are only read stay shared zero pages.
  void assignZeros(size_t n) {
    reserve(n);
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
    if (size_ == capacity_) throw std::bad_alloc();
    data_[size_++] = value;
  }
  void append(const T* values, size_t n) {
    if (n > capacity_ - size_) throw std::bad_alloc();
    if (n) std::memcpy(data_ + size_, values, n * sizeof(T));
    size_ += n;
  }
  // Only shrinks.
  void resize(size_t n) {
    if (n < size_) size_ = n;
  }

 private:
  void unmap() {
    if (data_) ::munmap(data_, bytes_);
    data_ = nullptr;
    size_ = capacity_ = bytes_ = 0;
  }
  void swap(ReservedArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(bytes_, other.bytes_);
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t bytes_ = 0;
};

}  // namespace tessaly
