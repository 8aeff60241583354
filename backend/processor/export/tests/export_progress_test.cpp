// The export's progress hook: rows counted, each file reported, and a cancel that removes the
// unfinished file and keeps the finished ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export.h"
#include "export_fixture.h"
#include "progress.h"

namespace tessaly {
namespace {

using testing::FakeResults;
using testing::makeTable;
using testing::TempDir;

// Passed in as the export's date, so that file names can be written out in the expectations.
constexpr const char* kDate = "20260720";

using Event = testing::FileEvent;

// The table and its 5010 numbers are built anew for each test, while progress and events live on
// through the cases of one test, which must reset them between runs.
class ExportProgressTest : public ::testing::Test {
 protected:
  // 10 rows in CA, written first; 5000 in TX, more than one step of the writer.
  std::shared_ptr<FakeResults> results = std::make_shared<FakeResults>(makeTable({
      {"213-555", {"CA", "Los Angeles", "A"}},
      {"512-200", {"TX", "Austin", "B"}},
  }));
  TempDir dir;
  Progress progress;
  std::vector<Event> events;

  void SetUp() override {
    for (int i = 0; i < 10; ++i) results->number(std::to_string(2135550000 + i));
    for (int i = 0; i < 5000; ++i) results->number(std::to_string(5122000000 + i));
  }
  // Records each file event; cancels when a file named `cancelAt` starts.
  Result<ExportResponse> run(const std::string& format, const std::string& cancelAt) {
    // The hook holds cancelAt by reference, so it is good for this call alone; each run installs
    // its own.
    progress.onFile = [&](FileStep step, const std::string& path, int64_t rows) {
      const std::string name = std::filesystem::path(path).filename().string();
      // The bare file name keeps the expected events free of the temporary folder's path.
      events.push_back({step, name, rows});
      if (step == FileStep::Started && name == cancelAt) progress.cancel = true;
    };
    ExportRequest request{dir.path().string(), "separate", format, {"CA", "TX"}};
    return exportResults(request, [this] { return SharedResults(results); }, kDate, &progress);
  }
  std::vector<std::string> filesLeft() const {
    std::vector<std::string> names;
    // A directory is listed in no set order, hence the sort before names are compared.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ExportProgressTest, CountsEveryRowAndReportsEachFile) {
  for (const std::string format : {"txt", "csv"}) {
    events.clear();
    // The counters carry over from the txt pass to the csv pass. Without the reset, done and rows
    // would have to reach 10020; total is left alone and must still read 5010.
    progress.done = 0;
    progress.rows = 0;
    auto got = run(format, "");
    ASSERT_TRUE(got) << got.error;
    const std::string ca = "quorvel_20260720_CA." + format, tx = "quorvel_20260720_TX." + format;
    // The row count is already known when a file starts, so Started and Written carry the same
    // number.
    EXPECT_EQ(events, (std::vector<Event>{{FileStep::Started, ca, 10}, {FileStep::Written, ca, 10},
                                          {FileStep::Started, tx, 5000}, {FileStep::Written, tx, 5000}}));
    EXPECT_EQ(progress.total, 5010u);
    EXPECT_EQ(progress.done, 5010u);
    EXPECT_EQ(progress.rows, 5010u);
  }
}

TEST_F(ExportProgressTest, CancelRemovesTheFileInProgressAndKeepsTheFinishedOnes) {
  const std::string ca = "quorvel_20260720_CA.csv", tx = "quorvel_20260720_TX.csv";
  const struct {
    const char* name;
    bool cancelFirst;  // before the export starts
    // An empty name matches no file, so that case depends on the flag set beforehand.
    std::string cancelAt;
    std::vector<Event> events;
    std::vector<std::string> files;
  } cases[] = {
      {"before any file", true, "", {}, {}},
      {"while the second file is written", false, tx,
       {{FileStep::Started, ca, 10}, {FileStep::Written, ca, 10}, {FileStep::Started, tx, 5000},
        {FileStep::Removed, tx, 0}},
       {ca}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the case before would otherwise show up in filesLeft.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    events.clear();
    // This also clears the flag that an earlier case left set.
    progress.cancel = c.cancelFirst;
    auto got = run("csv", c.cancelAt);
    EXPECT_FALSE(got);
    // A cancel comes back as a failed result with its own error text, even though the CA file is
    // complete and stays.
    EXPECT_EQ(got.error, kErrCancelled);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(filesLeft(), c.files);
  }
}

}  // namespace
}  // namespace tessaly
