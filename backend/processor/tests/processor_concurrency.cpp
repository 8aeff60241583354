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
  // Large enough for reading and de-duplicating on several threads.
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

// Every pass of a run on 1, 2, 3 and 8 threads (more than some machines have cores): a file
// of several megabytes and hundreds of thousands of rows, so that each pass takes them all,
// answers and keeps what one thread does.
TEST(ProcessorConcurrency, EveryPassOnSeveralThreadsKeepsWhatOneThreadKeeps) {
  testing::TempDir dir;
  auto created = NewLocalProcessor("");
  ASSERT_TRUE(created) << created.error;
  LocalProcessor& processor = **created.value;
  std::string body = "name,phone,email\n";
  const char* blocks[] = {"202302", "213555", "646888", "305777", "999100"};
  for (uint64_t i = 0; i < 480000; ++i) {
    const uint64_t mixed = i * 2654435761u % 1000003;  // repeats far apart, in every part
    const std::string block = blocks[mixed % 5], line = std::to_string(1000 + mixed % 9000);
    // A number's repeats are written differently, so the kept cell tells which one was kept.
    const std::string cell = i % 3 == 0   ? block + line
                             : i % 3 == 1 ? "(" + block.substr(0, 3) + ") " + block.substr(3) + "-" + line
                                          : "+1 " + block + line;
    body += "n" + std::to_string(i % 97) + "," + cell + (i % 50 == 0 ? ",\"a\nb\"\n" : ",e@x\n");
  }
  const std::string path = dir.write("many.csv", body);

  std::string expected;
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    processor.setThreads(threads);
    auto r = processor.ProcessFile({path, "auto", true, true});
    ASSERT_TRUE(r) << r.error;
    // The whole answer as the bridge sends it (summary, statistics in order, preview), and
    // every kept row.
    std::string seen = toJson(*r.value).dump() + "\n";
    const SharedResults rows = processor.snapshotResults();
    for (size_t i = 0; i < rows->size(); ++i) {
      const RowView row = rows->row(i);
      seen += std::string(row.raw) + "|" + std::to_string(row.digits) + "\n";
    }
    if (threads == 1) {
      expected = seen;
      EXPECT_EQ(r.value->Summary.TotalRows, 480000);
      EXPECT_GT(r.value->Summary.DuplicatesRemoved, 0);
    } else {
      EXPECT_TRUE(seen == expected) << "differs from the one-thread run";
    }
  }
}

}  // namespace
}  // namespace tessaly
