#pragma once
// Address ranges that arrays gave back, kept with their pages for the next arrays. Finding
// and clearing a fresh page costs the system far more than writing over one it already
// gave us (several times over in a virtual machine), and a run touches hundreds of MiB.
// Kept pages are marked as holding nothing of value, so the system may still take them
// when memory runs short; a range taken again is written before it is read.
#include <cstddef>
#include <mutex>
#include <vector>

namespace tessaly {

class SpareMemory {
 public:
  struct Range {
    void* base = nullptr;
    size_t bytes = 0;      // reserved
    size_t committed = 0;  // usable without asking the system
    bool fresh = true;     // newly reserved, so it reads as zero
    size_t touched = 0;    // bytes from its start that may be resident, as taken
  };

  // Keeps ranges while their touched bytes stay within `keepBytes`.
  explicit SpareMemory(size_t keepBytes) : keepBytes_(keepBytes) {}
  ~SpareMemory();
  SpareMemory(const SpareMemory&) = delete;
  SpareMemory& operator=(const SpareMemory&) = delete;

  // The smallest kept range of at least `bytes`, or a new reservation (base null when the
  // system has no address space left), for which kept ranges holding at least `bytes`
  // touched bytes, the oldest first, are given back to the system. Its contents are undefined;
  // pages it held past `bytes` go back to the system, since no array of `bytes` touches them.
  Range take(size_t bytes);
  // Takes the range back; `touched` bytes from its start may be resident (at least what it
  // held when taken).
  void give(Range range, size_t touched);

  size_t keptBytes() const;

 private:
  struct Kept {
    Range range;
    size_t touched;
  };
  const size_t keepBytes_;
  mutable std::mutex mu_;  // guards kept_ only; never held while calling the system
  std::vector<Kept> kept_;
  size_t keptTouched_ = 0;
};

}  // namespace tessaly
