// Runs and clears while an export writes: the export writes the rows it took, whole.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "export.h"
#include "export_fixture.h"
#include "local_processor.h"

namespace tessaly {
namespace {

using testing::readFile;
using testing::TempDir;

// Two inputs of different length and content, each with a known quiet export, let a test tell from
// the bytes alone which run a file came from. A file mixing two runs, or cut short, matches
// neither.
class ExportConcurrencyTest : public testing::ProcessorFixture {
 protected:
  std::string inputA;
  std::string inputB;

  void SetUp() override {
    ProcessorFixture::SetUp();
    std::string a, b;
    const char* blocks[] = {"202302", "213555", "512200", "646555"};
    for (int i = 0; i < 6000; ++i) {
      // The block 646555 is not in the fixture's reference table, so a quarter of these rows are
      // unmatched. a.txt gets 6000 numbers.
      a += std::string(blocks[i % 4]) + std::to_string(1000 + i % 9000) + "\n";
      // Each third step adds a row here, 2000 in all, with the block moved on by one: i = 3 gives
      // 6465551003 above and 2023025003 here.
      if (i % 3 == 0) b += std::string(blocks[(i + 1) % 4]) + std::to_string(5000 + i % 4000) + "\n";
    }
    inputA = dir.write("a.txt", a);
    inputB = dir.write("b.txt", b);
  }

  // What a quiet export of the current results writes.
  std::string quietExport(const std::string& folder) {
    auto got = exportResults(ExportRequest{(dir.path() / folder).string(), "full", "csv", {}},
                             [this] { return processor->snapshotResults(); }, "20260720");
    EXPECT_TRUE(got) << got.error;
    // A failed export has been reported by the line above and gives an empty text, so the caller
    // goes on.
    return got ? readFile(got.value->Files.at(0)) : std::string();
  }
};

TEST_F(ExportConcurrencyTest, RunsAndClearsAfterTheCopyDoNotChangeTheFile) {
  process(inputB);
  const std::string expectedB = quietExport("quiet-b");
  process(inputA);
  const std::string expectedA = quietExport("quiet-a");
  // If the two texts were equal, the comparison at the end of each round would prove nothing.
  ASSERT_NE(expectedA, expectedB);

  for (int round = 0; round < 3; ++round) {
    // The last round's other thread ended with a clear, so A has to be processed again.
    process(inputA);
    std::atomic<bool> taken{false};
    std::atomic<bool> finished{false};
    std::thread meddler([&] {
      while (!taken.load()) std::this_thread::yield();
      while (!finished.load()) {
        process(inputB);
        processor->ClearResults();
      }
    });
    // The other thread starts replacing and clearing the moment the rows are taken.
    auto got = exportResults(ExportRequest{(dir.path() / "busy").string(), "full", "csv", {}},
                             [&] {
                               // The rows are in hand before the flag is set. The other way round,
                               // B or a clear could get in first and the file would not be A's.
                               SharedResults rows = processor->snapshotResults();
                               taken.store(true);
                               return rows;
                             },
                             "20260720");
    // Stopping and joining come before the ASSERT, which returns on failure: destroying a thread
    // that is still joinable ends the whole process.
    finished.store(true);
    meddler.join();
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(readFile(got.value->Files.at(0)), expectedA) << "round " << round;
  }
}

TEST_F(ExportConcurrencyTest, ExportsOverlappingRunsWriteOneWholeResult) {
  process(inputB);
  const std::string expectedB = quietExport("quiet-b");
  process(inputA);
  const std::string expectedA = quietExport("quiet-a");

  std::atomic<bool> finished{false};
  std::thread meddler([&] {
    // Mostly runs; a clear now and then, which leaves no results until the next run ends.
    for (int k = 1; !finished.load(); ++k) {
      process(k % 2 ? inputB : inputA);
      if (k % 8 == 0) processor->ClearResults();
    }
  });
  int written = 0;
  for (int i = 0; i < 40; ++i) {
    auto got = processor->ExportResults(ExportRequest{(dir.path() / "live").string(), "full", "csv", {}});
    if (!got) {
      // Falling into the gap after a clear is the one failure accepted here.
      EXPECT_EQ(got.error, "没有可导出的处理结果，请先开始识别");
      continue;
    }
    ++written;
    const std::string text = readFile(got.value->Files.at(0));
    EXPECT_TRUE(text == expectedA || text == expectedB) << "export " << i << " wrote a mixed or cut file";
  }
  finished.store(true);
  meddler.join();
  // Without this the test would pass even if each export had met cleared results and no file had
  // been compared.
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace tessaly
