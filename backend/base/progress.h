#pragma once
// How far a long operation (a run, an export) has got, and a request to stop it. The engine
// counts into the atomics every few thousand rows; whoever shows progress reads them from
// another thread at its own pace, so the hot loops pay one relaxed add per step, never a call.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tessaly {

inline constexpr const char* kErrCancelled = "操作已取消";

enum class FileStep {
  Started,  // about to be created or emptied
  Written,  // complete: every row is in it
  Removed,  // unfinished when the export was cancelled, and deleted
};

struct Progress {
  // Units of the whole and of what is done: input bytes while a run reads its file, rows while
  // an export writes. `total` is set before `done` starts to count.
  std::atomic<uint64_t> total{0};
  std::atomic<uint64_t> done{0};
  // Data rows read so far (a run) or rows written (an export).
  std::atomic<uint64_t> rows{0};
  // Set from anywhere (a signal handler too: lock-free); the engine looks between steps and
  // fails with kErrCancelled. A run stops before it replaces the retained results.
  std::atomic<bool> cancel{false};
  // Called for each file of an export (rows: of that file), from the export's threads but one
  // call at a time. Files start in the export's order; several are written at once, so they
  // may finish, or be removed, in another.
  std::function<void(FileStep, const std::string& path, int64_t rows)> onFile;

  bool cancelled() const { return cancel.load(std::memory_order_relaxed); }
  void add(uint64_t units, uint64_t newRows) {
    done.fetch_add(units, std::memory_order_relaxed);
    rows.fetch_add(newRows, std::memory_order_relaxed);
  }
};

}  // namespace tessaly
