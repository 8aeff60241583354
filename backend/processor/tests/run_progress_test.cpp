// The run's progress hook: every input byte and data row counted once (also when the input is
// read by several threads), and a cancel that leaves the retained results as they were.
#include <gtest/gtest.h>

#include <string>

#include "local_processor.h"
#include "progress.h"
#include "temp_files.h"

namespace tessaly {
namespace {

using testing::TempDir;

class RunProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = NewLocalProcessor("");
    ASSERT_TRUE(created) << created.error;
    processor = std::move(*created.value);
  }
  TempDir dir;
  std::unique_ptr<LocalProcessor> processor;
};

// "2023020000\n…" n lines, with a header line first when one is given.
std::string numbers(int n, const std::string& header = {}) {
  std::string text = header;
  for (int i = 0; i < n; ++i) text += std::to_string(2023020000LL + i % 5000) + ",x\n";
  return text;
}

TEST_F(RunProgressTest, CountsEveryByteAndRowOnce) {
  const struct {
    const char* name;
    std::string bytes;
    size_t header;  // bytes before the data rows
  } cases[] = {
      {"small.txt", numbers(10), 0},
      {"large.txt", numbers(300000), 0},  // megabytes: several parts, several steps each
      {"large.csv", numbers(300000, "phone,note\n"), 11},
  };
  for (const auto& c : cases) {
    const std::string path = dir.write(c.name, c.bytes);
    for (unsigned threads : {1u, 3u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      processor->setThreads(threads);
      Progress progress;
      auto run = processor->ProcessFile(ProcessRequest{path, "auto", true, false}, &progress);
      ASSERT_TRUE(run) << run.error;
      EXPECT_EQ(progress.total, c.bytes.size() - c.header);
      EXPECT_EQ(progress.done, progress.total);
      EXPECT_EQ(progress.rows, static_cast<uint64_t>(run.value->Summary.TotalRows));
    }
  }
}

TEST_F(RunProgressTest, CancelledRunKeepsTheResultsBefore) {
  auto first = processor->ProcessFile(ProcessRequest{dir.write("first.txt", numbers(3)), "auto", false, false});
  ASSERT_TRUE(first) << first.error;
  for (const int rows : {10, 1000000}) {  // stopped after reading; stopped while reading
    const std::string path = dir.write("n" + std::to_string(rows) + ".txt", numbers(rows));
    for (unsigned threads : {1u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, threads " + std::to_string(threads));
      processor->setThreads(threads);
      Progress progress;
      progress.cancel = true;
      auto run = processor->ProcessFile(ProcessRequest{path, "auto", false, false}, &progress);
      EXPECT_FALSE(run);
      EXPECT_EQ(run.error, kErrCancelled);
      EXPECT_EQ(processor->snapshotResults()->size(), 3u);
      if (rows > 10) {
        // Every part stops at its first look at the cancel, a megabyte and a line in.
        EXPECT_LT(progress.done, progress.total);
        EXPECT_LE(progress.done, uint64_t{threads} * ((1u << 20) + 64));
      }
    }
  }
}

}  // namespace
}  // namespace tessaly
