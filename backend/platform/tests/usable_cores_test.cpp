// The cores a process may run on are those of its affinity, not all the machine has.
#include <gtest/gtest.h>

#include <thread>

#include "platform.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace tessaly {
namespace {

TEST(UsableCoresTest, FollowsTheAffinity) {
  const unsigned all = platform::usableCores();
  EXPECT_GE(all, 1u);
#ifdef __linux__
  cpu_set_t mine;
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(all, static_cast<unsigned>(CPU_COUNT(&mine)));
  // As taskset would: on a thread of its own, so the test's other threads keep theirs.
  std::thread([&] {
    for (int keep : {1, 2}) {
      cpu_set_t fewer;
      CPU_ZERO(&fewer);
      int kept = 0;
      for (int cpu = 0; cpu < CPU_SETSIZE && kept < keep; ++cpu) {
        if (CPU_ISSET(cpu, &mine)) {
          CPU_SET(cpu, &fewer);
          ++kept;
        }
      }
      ASSERT_EQ(::sched_setaffinity(0, sizeof fewer, &fewer), 0);
      EXPECT_EQ(platform::usableCores(), static_cast<unsigned>(kept));
    }
  }).join();
#endif
}

}  // namespace
}  // namespace tessaly
