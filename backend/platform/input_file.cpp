/*
 * Serves reads at an offset from the bytes held in memory, cutting each to what is left there.
 */
#include "input_file.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

Result<size_t> InputFile::copyOut(size_t offset, char* into, size_t n) const {
  if (offset >= data_.size()) return Result<size_t>::ok(0);
  n = std::min(n, data_.size() - offset);
  std::memcpy(into, data_.data() + offset, n);
  return Result<size_t>::ok(n);
}

}  // namespace tessaly
