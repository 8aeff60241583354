#pragma once
// Work split between this thread and one more, for the engine's two-core passes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>

namespace tessaly {

// Whether a second thread is worth it: `work` (rows, bytes, groups) reaches `from` and there
// is a second core to run it.
inline bool secondThreadPays(uint64_t work, uint64_t from) {
  return work >= from && std::thread::hardware_concurrency() > 1;
}

// Runs `work(i)` for i in [0, n) on up to two threads.
template <class Work>
void forBoth(size_t n, bool parallel, Work work) {
  if (!parallel || n < 2) {
    for (size_t i = 0; i < n; ++i) work(i);
    return;
  }
  std::exception_ptr failure;
  std::thread other([&] {
    try {
      for (size_t i = 1; i < n; i += 2) work(i);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  try {
    for (size_t i = 0; i < n; i += 2) work(i);
  } catch (...) {
    other.join();
    throw;
  }
  other.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tessaly
