// Runs, clears and snapshots overlapping on several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "local_processor.h"
#include "temp_files.h"

namespace tessaly {
namespace {

// The last four digits repeat after 9000 rows, so a run with dedup keeps exactly 9000 of them.
std::string numbers(size_t rows, const char* block) {
  std::string out;
  for (size_t i = 0; i < rows; ++i) out += std::string(block) + std::to_string(1000 + i % 9000) + "\n";
  return out;
}

TEST(ProcessorConcurrency, RunsClearsAndSnapshotsOverlap) {
  testing::TempDir dir;
  auto created = NewLocalProcessor("");
  ASSERT_TRUE(created) << created.error;
  LocalProcessor& processor = **created.value;
  // Large enough for the two-thread reading and de-duplication paths.
  const std::string dcPath = dir.write("dc.txt", numbers(120000, "202302"));
  const std::string caPath = dir.write("ca.csv", "phone\n" + numbers(70000, "213555"));

  std::atomic<bool> stop{false};
  std::atomic<int> badSnapshots{0};
  std::thread reader([&] {
    while (!stop) {
      // Held for the whole check, so the size and both rows come from the same run even if another
      // one finishes meanwhile.
      SharedResults snapshot = processor.snapshotResults();
      const size_t n = snapshot->size();
      // Every snapshot is one whole run: empty, all DC rows or all CA rows.
      if (n == 0) continue;
      const std::string_view region = regionOf(*snapshot, snapshot->row(n - 1));
      // 9000 rows can come from either file, so that size says nothing about the region; comparing
      // the first and last row covers it.
      const bool whole = n == 9000 || (n == 120000 && region == "DC") || (n == 70000 && region == "CA");
      if (!whole || regionOf(*snapshot, snapshot->row(0)) != region) ++badSnapshots;
    }
  });
  std::thread clearer([&] {
    while (!stop) processor.ClearResults();
  });
  std::vector<std::thread> runners;
  std::atomic<int> failures{0};
  for (int t = 0; t < 2; ++t) {
    runners.emplace_back([&, t] {
      for (int i = 0; i < 3; ++i) {
        // The runners are on different files in each round: DC, CA, DC against CA, DC, CA. Round 1
        // removes duplicates.
        const bool dc = (t + i) % 2 == 0;
        auto r = processor.ProcessFile({dc ? dcPath : caPath, "auto", i == 1, true});
        const int64_t expected = i == 1 ? 9000 : (dc ? 120000 : 70000);
        if (!r || r.value->Summary.ProcessedRows != expected || r.value->Preview.size() != 50) ++failures;
      }
    });
  }
  for (auto& t : runners) t.join();
  // Set after the runners are joined, so snapshots and clears overlap all the runs; the other two
  // threads loop until they see it.
  stop = true;
  reader.join();
  clearer.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(badSnapshots.load(), 0);
}

}  // namespace
}  // namespace tessaly
