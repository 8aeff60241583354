#pragma once
// The threads of one run or one export. A pool is made per operation and sized once, from
// the cores the process may run on when the operation starts (affinity can change while the
// program runs, and an operation that ends takes its threads with it, so two operations never
// wait on each other's). Threads start when a pass first needs them.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace tessaly {

class WorkPool {
 public:
  // `threads` counts the calling thread; 0 takes the cores this process may run on.
  explicit WorkPool(unsigned threads = 0);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  unsigned threads() const { return threads_; }

  // Whether another thread is worth it: `work` (rows, bytes, groups) reaches `from` and
  // there is another core to run it.
  bool pays(uint64_t work, uint64_t from) const { return threads_ > 1 && work >= from; }
  // Threads for a pass of `work`: one more for every `from` of it, up to them all.
  unsigned threadsFor(uint64_t work, uint64_t from) const {
    if (!pays(work, from)) return 1;
    const uint64_t wanted = work / from + 1;
    return wanted < threads_ ? static_cast<unsigned>(wanted) : threads_;
  }

  // Runs work(i) for every i in [0, n); i runs on thread i % threads() (0 is this one), the
  // indices of one thread in ascending order, so up to threads() of them run at once and
  // may wait on each other. Returns when all are done; what one threw is thrown here then.
  // One caller at a time.
  template <class Work>
  void run(size_t n, Work&& work) {
    if (n == 0) return;
    if (n == 1 || threads_ == 1) {
      for (size_t i = 0; i < n; ++i) work(i);
      return;
    }
    using Callable = std::remove_reference_t<Work>;
    runErased(n, [](void* context, size_t i) { (*static_cast<Callable*>(context))(i); }, &work);
  }

 private:
  using Call = void (*)(void*, size_t);
  void runErased(size_t n, Call call, void* context);
  // A worker's loop; `seen` is the last job before it was started.
  void serve(unsigned thread, uint64_t seen);
  // Thread t's share of the job; the first failure is kept.
  void share(unsigned thread, size_t n, Call call, void* context);

  const unsigned threads_;
  std::mutex mu_;  // guards everything below
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;  // worker k is thread k + 1
  uint64_t job_ = 0;                  // counts the jobs given
  size_t n_ = 0;
  Call call_ = nullptr;
  void* context_ = nullptr;
  size_t busy_ = 0;  // workers still on the current job
  bool stop_ = false;
  std::exception_ptr failure_;
};

}  // namespace tessaly
