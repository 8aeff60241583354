/*
 * Runs a job's indices on the calling thread and on workers that stay parked between jobs.
 * runErased posts the job under the mutex and raises the job number, each worker wakes on the
 * changed number and takes its stride of indices, and the caller does share 0 before it waits for
 * the busy count to reach zero.
 */
#include "work_pool.h"

#include <algorithm>
#include <utility>

#include "platform.h"

namespace tessaly {

WorkPool::WorkPool(unsigned threads) : threads_(std::max(1u, threads ? threads : platform::usableCores())) {}

WorkPool::~WorkPool() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkPool::share(unsigned thread, size_t n, Call call, void* context) {
  try {
    for (size_t i = thread; i < n; i += threads_) call(context, i);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!failure_) failure_ = std::current_exception();
  }
}

void WorkPool::runErased(size_t n, Call call, void* context) {
  // The caller takes one share itself: 3 indices on 8 threads need 2 workers.
  const size_t wanted = std::min<size_t>(n, threads_) - 1;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Started before the job is posted, so each new worker sees it as its first.
    while (workers_.size() < wanted) {
      const unsigned thread = static_cast<unsigned>(workers_.size() + 1);
      workers_.emplace_back([this, thread, before = job_] { serve(thread, before); });
    }
    n_ = n;
    call_ = call;
    context_ = context;
    // Every started worker reports back, even with an empty share, so all of them are counted
    // here.
    busy_ = workers_.size();
    failure_ = nullptr;
    ++job_;
  }
  wake_.notify_all();
  share(0, n, call, context);
  std::exception_ptr failure;
  {
    // Waiting comes before any rethrow, because workers use the caller's callable through context.
    std::unique_lock<std::mutex> lock(mu_);
    done_.wait(lock, [&] { return busy_ == 0; });
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void WorkPool::serve(unsigned thread, uint64_t seen) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || job_ != seen; });
    if (stop_) return;
    seen = job_;
    const size_t n = n_;
    const Call call = call_;
    void* const context = context_;
    lock.unlock();
    share(thread, n, call, context);
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

}  // namespace tessaly
