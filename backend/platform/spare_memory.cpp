#include "spare_memory.h"

#include <algorithm>

#include "platform.h"

namespace tessaly {
namespace {

// Ranges are reserved in sizes an eighth of a power of two apart. Arrays of one kind from
// parts of about one size then ask for ranges of one size, so each takes one that an array
// of its kind gave back, whichever part it was, and not one kept for another kind.
size_t sizeClass(size_t bytes) {
  if (bytes < (size_t{64} << 10)) return bytes;
  int top = 63;
  while (!(bytes >> top)) --top;
  const size_t step = size_t{1} << (top - 3);
  return (bytes + step - 1) / step * step;
}

}  // namespace

SpareMemory::~SpareMemory() {
  for (const Kept& k : kept_) platform::releaseMemory(k.range.base, k.range.bytes);
}

SpareMemory::Range SpareMemory::take(size_t bytes) {
  bytes = sizeClass(bytes);
  std::vector<Range> released;
  size_t freed = 0;
  {
    std::unique_lock<std::mutex> lock(mu_);
    // The smallest that fits; of ranges of one size, the one with most pages already ours.
    size_t best = kept_.size();
    for (size_t i = 0; i < kept_.size(); ++i) {
      const Kept& k = kept_[i];
      if (k.range.bytes < bytes) continue;
      if (best == kept_.size() || k.range.bytes < kept_[best].range.bytes ||
          (k.range.bytes == kept_[best].range.bytes && k.touched > kept_[best].touched))
        best = i;
    }
    if (best < kept_.size()) {
      Range range = kept_[best].range;
      range.fresh = false;
      range.touched = kept_[best].touched;
      keptTouched_ -= kept_[best].touched;
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(best));
      lock.unlock();
      const size_t page = platform::pageSize();
      const size_t used = (bytes + page - 1) / page * page;
      if (range.touched > used) {
        if (!platform::returnPages(static_cast<char*>(range.base) + used, range.touched - used))
          range.committed = std::min(range.committed, used);
        range.touched = used;
      }
      return range;
    }
    // Kept pages still count as the process's own until the system takes them, so fresh
    // pages would come on top of them: as many kept bytes go back first, the oldest first.
    freed = 0;
    while (!kept_.empty() && freed < bytes) {
      released.push_back(kept_.front().range);
      freed += kept_.front().touched;
      keptTouched_ -= kept_.front().touched;
      kept_.erase(kept_.begin());
    }
  }
  for (const Range& r : released) platform::releaseMemory(r.base, r.bytes);
  return Range{platform::reserveMemory(bytes), bytes, 0, true};
}

void SpareMemory::give(Range range, size_t touched) {
  if (!range.base) return;
  touched = std::min(std::max(touched, range.touched), range.committed);
  std::vector<Range> released;
  if (touched <= keepBytes_) {
    platform::discardMemory(range.base, touched);
    std::lock_guard<std::mutex> lock(mu_);
    // The oldest ranges go first to make room.
    while (!kept_.empty() && keptTouched_ + touched > keepBytes_) {
      released.push_back(kept_.front().range);
      keptTouched_ -= kept_.front().touched;
      kept_.erase(kept_.begin());
    }
    kept_.push_back({range, touched});
    keptTouched_ += touched;
  } else {
    released.push_back(range);
  }
  for (const Range& r : released) platform::releaseMemory(r.base, r.bytes);
}

size_t SpareMemory::keptBytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return keptTouched_;
}

}  // namespace tessaly
