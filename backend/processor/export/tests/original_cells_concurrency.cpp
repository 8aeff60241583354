// An export with the input's own cells large enough for several batches of cells, each read
// by several threads while the batch before is formatted on two: every row's cells must be
// its own, and a cancel must stop all of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_reader.h"
#include "export_fixture.h"
#include "local_processor.h"
#include "original_cells.h"

namespace tessaly {
namespace {

using testing::readFile;
using testing::TempDir;

// More than twice kCellBatchRows, so the rows can not fit in two batches of that size. As a
// constant expression it may also stand in size_t{kRows} without a narrowing error.
constexpr int kRows = static_cast<int>(kCellBatchRows) * 2 + 4321;

class OriginalCellsBatchesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<LocalProcessor> processor;
  std::string input;

  void SetUp() override {
    auto made = NewLocalProcessor(dir.write("ref.csv",
                                            "npa,nxx,state,city,carrier\n"
                                            "202,302,DC,Washington,Verizon\n"
                                            "213,555,CA,Los Angeles,\"AT&T, Inc\"\n"));
    ASSERT_TRUE(made) << made.error;
    processor = std::move(*made.value);
    // id,phone,note: the id tells each row's cells; every 9th note needs quotes.
    std::string text = "id,phone,note\n";
    // A row takes at most 30 bytes even with a ten-digit id (10, a comma, 12 for the number, 7 for
    // a quoted note), so the text grows without reallocating.
    text.reserve(size_t{kRows} * 32);
    const char* blocks[] = {"202-302-", "213-555-", "646-555-"};
    for (int i = 0; i < kRows; ++i) {
      text += std::to_string(i);
      text += ',';
      text += blocks[i % 3];
      // Runs from 1000 to 9999, so it is always four digits. Rows 9000 apart share a number (row 0
      // has 202-302-1000, as row 9000 would), which is why the id tells rows apart.
      text += std::to_string(1000 + i % 9000);
      text += i % 9 ? ",n\n" : ",\"a,b\"\n";
    }
    input = dir.write("big.csv", text);
    // The last flag keeps the input's cells for the export; the false before it leaves repeated
    // numbers in, so kRows records can be expected.
    auto run = processor->ProcessFile(ProcessRequest{input, "auto", false, true});
    ASSERT_TRUE(run) << run.error;
  }
};

TEST_F(OriginalCellsBatchesTest, EveryRowGetsItsOwnCellsAcrossBatches) {
  ExportRequest request{testing::utf8Path(dir.path() / "out"), "separate", "csv", {"CA", "DC", "未识别"}};
  request.WithOriginalColumns = true;
  auto exported = processor->ExportResults(request);
  ASSERT_TRUE(exported) << exported.error;
  ASSERT_EQ(exported.value->Files.size(), 3u);

  std::vector<char> seen(kRows, 0);
  size_t records = 0;
  for (const std::string& path : exported.value->Files) {
    const std::string text = readFile(path);
    CsvReader reader(text, ',');
    ASSERT_EQ(reader.next(), CsvReader::Status::Record);
    ASSERT_EQ(reader.fields().size(), 10u);
    while (reader.next() == CsvReader::Status::Record) {
      const auto& f = reader.fields();
      ASSERT_EQ(f.size(), 10u) << path;
      const int id = std::stoi(std::string(f[7]));
      // Fatal, because id indexes seen below.
      ASSERT_TRUE(id >= 0 && id < kRows);
      const char* blocks[] = {"202-302-", "213-555-", "646-555-"};
      // Rebuilt from the id alone with SetUp's formula: id 10 gives 213-555-1010 and the note n,
      // id 9 gives 202-302-1009 and a,b.
      EXPECT_EQ(f[8], blocks[id % 3] + std::to_string(1000 + id % 9000)) << id;
      EXPECT_EQ(f[0], f[8]);  // the number cell is the row's raw text
      EXPECT_EQ(f[9], id % 9 ? "n" : "a,b") << id;
      EXPECT_FALSE(seen[id]) << id;
      seen[id] = 1;
      ++records;
    }
  }
  // With no id seen twice, kRows records mean that each id came out once. The loop above also ends
  // on a reader error, and rows lost that way show up here.
  EXPECT_EQ(records, size_t{kRows});
}

TEST_F(OriginalCellsBatchesTest, ACancelStopsEveryThread) {
  for (const int cancelAtFile : {0, 1, 2}) {
    SCOPED_TRACE(cancelAtFile);
    Progress progress;
    int started = 0;
    progress.onFile = [&](FileStep step, const std::string&, int64_t) {
      // The count moves only on Started, and after the comparison: 0 cancels as the first file
      // starts, 2 as the third does.
      if (step == FileStep::Started && started++ == cancelAtFile) progress.cancel = true;
    };
    ExportRequest request{testing::utf8Path(dir.path() / ("cancel" + std::to_string(cancelAtFile))), "separate",
                          "csv", {"CA", "DC", "未识别"}};
    request.WithOriginalColumns = true;
    auto exported = processor->ExportResults(request, &progress);
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error, kErrCancelled);
  }
}

}  // namespace
}  // namespace tessaly
