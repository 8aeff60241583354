#include "spare_memory.h"

#include <algorithm>

#include "platform.h"

namespace tessaly {

SpareMemory::~SpareMemory() {
  for (const Kept& k : kept_) platform::releaseMemory(k.range.base, k.range.bytes);
}

SpareMemory::Range SpareMemory::take(size_t bytes) {
  std::vector<Range> released;
  {
    std::lock_guard<std::mutex> lock(mu_);
    size_t best = kept_.size();
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (kept_[i].range.bytes >= bytes && (best == kept_.size() || kept_[i].range.bytes < kept_[best].range.bytes))
        best = i;
    }
    if (best < kept_.size()) {
      Range range = kept_[best].range;
      range.fresh = false;
      keptTouched_ -= kept_[best].touched;
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(best));
      return range;
    }
    // Kept pages still count as the process's own until the system takes them, so fresh
    // pages would come on top of them: as many kept bytes go back first, the oldest first.
    size_t freed = 0;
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
  touched = std::min(touched, range.committed);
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
