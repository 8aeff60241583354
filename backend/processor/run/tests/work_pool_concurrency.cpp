// The work pool: every index once, on the thread its number gives, all threads of a job at
// once, failures passed on, and the pool usable again after each.
#include "work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessaly {
namespace {

TEST(WorkPool, EveryIndexOnceOnItsThread) {
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    WorkPool pool(threads);
    ASSERT_EQ(pool.threads(), threads);
    // Jobs of fewer indices than threads, as many, and more; the pool serves one after another.
    for (size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{threads}, size_t{3} * threads + 1, size_t{100}}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, " << n << " indices");
      std::vector<std::thread::id> ranOn(n);
      std::vector<int> times(n, 0);
      pool.run(n, [&](size_t i) {
        ++times[i];  // each index is its own slot: no two threads write one
        ranOn[i] = std::this_thread::get_id();
      });
      for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(times[i], 1) << i;
        // Index i runs where index i % threads does, and index 0 here.
        EXPECT_EQ(ranOn[i], ranOn[i % threads]) << i;
      }
      if (n > 0) {
        EXPECT_EQ(ranOn[0], std::this_thread::get_id());
      }
      for (size_t i = 1; i < std::min<size_t>(n, threads); ++i) EXPECT_NE(ranOn[i], ranOn[0]) << i;
    }
  }
}

// A job of as many indices as threads may have them wait on each other (the export's writer
// and its formatters do): each waits here until all have arrived.
TEST(WorkPool, IndicesOfOneJobRunAtOnce) {
  for (unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    WorkPool pool(threads);
    for (int round = 0; round < 3; ++round) {
      std::mutex mu;
      std::condition_variable all;
      size_t arrived = 0;
      std::atomic<int> timedOut{0};
      pool.run(threads, [&](size_t) {
        std::unique_lock<std::mutex> lock(mu);
        if (++arrived == threads) all.notify_all();
        if (!all.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == threads; })) ++timedOut;
      });
      EXPECT_EQ(timedOut.load(), 0);
    }
  }
}

TEST(WorkPool, AFailurePassesOnOnceAllAreDoneAndThePoolServesAgain) {
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    WorkPool pool(threads);  // one pool for every case: it serves again after a failure
    for (size_t failing : {size_t{0}, size_t{threads - 1}, size_t{17}}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, index " << failing << " fails");
      constexpr size_t kIndices = 20;
      std::vector<std::atomic<int>> ran(kIndices);
      EXPECT_THROW(pool.run(kIndices,
                                     [&](size_t i) {
                                       ++ran[i];
                                       if (i == failing) throw std::runtime_error("part failed");
                                     }),
                   std::runtime_error);
      // The failing thread gives up the rest of its share; the others do all of theirs.
      for (size_t i = 0; i < kIndices; ++i) {
        const bool sameThread = i % threads == failing % threads;
        EXPECT_EQ(ran[i].load(), sameThread && i > failing ? 0 : 1) << i;
      }
    }
  }
}

TEST(WorkPool, ThreadsForAPassGrowWithItsWork) {
  const WorkPool eight(8);
  const WorkPool one(1);
  EXPECT_EQ(eight.threadsFor(0, 100), 1u);
  EXPECT_EQ(eight.threadsFor(99, 100), 1u);
  EXPECT_EQ(eight.threadsFor(100, 100), 2u);  // where another thread first pays
  EXPECT_EQ(eight.threadsFor(250, 100), 3u);
  EXPECT_EQ(eight.threadsFor(100000, 100), 8u);
  EXPECT_EQ(one.threadsFor(100000, 100), 1u);
  EXPECT_FALSE(one.pays(100000, 100));
  EXPECT_TRUE(eight.pays(100, 100));
  EXPECT_GE(WorkPool().threads(), 1u);  // the cores this process may use
}

}  // namespace
}  // namespace tessaly
