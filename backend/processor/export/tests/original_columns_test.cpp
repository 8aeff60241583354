// Exports that carry the input's own cells after the seven columns, read back with the strict
// CSV reader and compared cell by cell with the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "export_fixture.h"
#include "local_processor.h"
#include "original_cells.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

using testing::readFile;
using testing::writeFile;
using Cells = std::vector<std::string>;

// Also the index of the first cell after the fixed columns, so begin() + kSeven is where a
// record's extra cells start.
constexpr size_t kSeven = 7;

// Every record of a CSV text; fails the test on a malformed one.
std::vector<Cells> readCsv(const std::string& text, char delimiter = ',') {
  std::vector<Cells> records;
  CsvReader reader(text, delimiter);
  CsvReader::Status status;
  // The fields are copied into strings, since callers pass the text as a temporary that is gone
  // once the call's full expression ends.
  while ((status = reader.next()) == CsvReader::Status::Record)
    records.emplace_back(reader.fields().begin(), reader.fields().end());
  // The loop stops on an error as well as at the end, and only this check tells the two apart. It
  // is not fatal: the records read so far are still returned.
  EXPECT_EQ(status, CsvReader::Status::End) << reader.error();
  return records;
}

// Over the fixture's table of DC, CA and TX blocks.
class OriginalColumnsTest : public testing::ProcessorFixture {
 protected:
  Result<ExportResponse> exportTo(const std::string& out, const std::string& mode, bool withCells,
                                  const std::string& format = "csv") {
    // The groups cover the fixture's three states, the unrecognized and the invalid numbers, so a
    // split export drops no row. A group without rows gets no file: the 60000-row test lists five
    // and expects four.
    ExportRequest request{out, mode, format, {"CA", "DC", "TX", "未识别", "无效"}};
    request.WithOriginalColumns = withCells;
    return processor->ExportResults(request);
  }

  // The records of every file of an export, headers dropped, each file's header returned.
  std::vector<Cells> exportedRecords(const ExportResponse& response, std::vector<Cells>& headers) {
    std::vector<Cells> records;
    for (const std::string& path : response.Files) {
      std::vector<Cells> file = readCsv(readFile(path));
      EXPECT_FALSE(file.empty()) << path;
      // The check above does not stop the function, so an empty file must be skipped before
      // file[0] is touched.
      if (file.empty()) continue;
      headers.push_back(file[0]);
      for (size_t i = 1; i < file.size(); ++i) {
        // A header as wide as every record is what lets callers cut off the first seven cells and
        // compare the rest by position.
        EXPECT_EQ(file[i].size(), file[0].size()) << path << " record " << i;
        records.push_back(std::move(file[i]));
      }
    }
    return records;
  }
};

struct Case {
  const char* name;
  std::string input;
  // The extension chooses the layout: .txt is one column per line, anything else here is read as
  // CSV.
  std::string fileName;
  // Its size is the width of the widest input row, not only of the header, as shorter rows are
  // padded to it.
  Cells columns;        // the names after the seven
  size_t numberColumn;  // where the number cell is among the input's cells
};

std::string bigCell() {
  std::string cell;
  // Stops at the first length of 3 MiB or more. Each piece holds a comma, quotes and a line break,
  // so the cell must be quoted, and its running number makes a lost or shifted piece visible.
  for (int i = 0; cell.size() < (size_t{3} << 20); ++i) cell += "notes, \"quoted\" line " + std::to_string(i) + "\n";
  return cell;
}

// Doubles each quote and wraps the whole: Lee, "Ann" becomes "Lee, ""Ann""" with the outer quotes
// included.
std::string csvQuoted(const std::string& cell) {
  std::string out = "\"";
  for (char c : cell) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

TEST_F(OriginalColumnsTest, EveryRowCarriesItsInputCellsExactly) {
  // In the uneven rows the header has four names but one row has six cells, so column_5 and
  // column_6 are added, and the empty second name becomes column_2. The row with only 202-302-0006
  // must come out with five empty cells after it.
  const Case cases[] = {
      {"quoting",
       "name,phone,email\n"
       "\"Smith, J\",202-302-0001,\"a\"\"b\"\"@x.com\"\n"
       "\"two\r\nlines\",213-555-0002,\" lead\"\n"
       "李雷 😀,512-200-0003,\\.\n"
       "nobody,not a number,\n",
       "quoting.csv",
       {"name", "phone", "email"},
       1},
      {"byte-order mark, CRLF",
       "\xEF\xBB\xBFphone,city\r\n202-302-0004,x\r\n213-555-0005,y\r\n",
       "bom.csv",
       {"phone", "city"},
       0},
      {"empty and repeated names, short and long rows",
       "phone,,phone,note\n"
       "202-302-0006\n"
       "213-555-0007,b,c,d,e,f\n"
       "512-200-0008,,\n",
       "names.csv",
       {"phone", "column_2", "phone", "note", "column_5", "column_6"},
       0},
      {"number in the middle, GBK and Latin-1 bytes",
       "name,tel,city\n"
       "\xC0\xEE\xC0\xD7,202-302-0009,\xB1\xB1\xBE\xA9\n"
       "Jos\xE9,213-555-0010,S\xE3o Paulo\n",
       "bytes.csv",
       {"name", "tel", "city"},
       1},
      {"no header row",
       "Ann,202-302-0011\nBob,213-555-0012,extra\n",
       "plain.csv",
       {"column_1", "column_2", "column_3"},
       1},
      {"a cell of megabytes",
       "phone,notes\n202-302-0013,small\n213-555-0014," + csvQuoted(bigCell()) + "\n512-200-0015,after\n",
       "big.csv",
       {"phone", "notes"},
       0},
      {"txt", "  202-302-0016\n213-555-0017 \nnot a number\n", "list.txt", {"phone"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = dir.write(c.fileName, c.input);
    // Duplicates are kept, so the export must hold as many records as the input has data rows.
    auto run = processor->ProcessFile(ProcessRequest{input, "auto", false, true});
    ASSERT_TRUE(run) << run.error;
    const std::string out = testing::utf8Path(dir.path() / (std::string("out-") + c.fileName));
    auto exported = exportTo(out, "full", true);
    ASSERT_TRUE(exported) << exported.error;

    std::vector<Cells> headers;
    std::vector<Cells> records = exportedRecords(*exported.value, headers);
    // A full export is one file whatever groups its rows fall in.
    ASSERT_EQ(headers.size(), 1u);
    Cells expectedHeader = readCsv("原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n")[0];
    expectedHeader.insert(expectedHeader.end(), c.columns.begin(), c.columns.end());
    EXPECT_EQ(headers[0], expectedHeader);

    // The input's rows, padded to the header's width, against the records' own cells.
    const bool txt = c.fileName.ends_with(".txt");
    // A tab never occurs in the TXT case, so each line stays one cell with its outer blanks, as in
    // " 202-302-0016", while record[0] holds it trimmed.
    std::vector<Cells> inputRows = readCsv(c.input, txt ? '\t' : ',');
    // A first name of column_1 marks the input without a header, whose first record is data and
    // must stay. In the other CSV cases the header goes, and the byte order mark with it.
    if (!txt && c.columns[0] != "column_1") inputRows.erase(inputRows.begin());
    // Only ever pads with empty cells, because columns is as wide as the widest row.
    for (Cells& row : inputRows) row.resize(c.columns.size());
    std::vector<Cells> own;
    for (const Cells& record : records) {
      const Cells cells(record.begin() + kSeven, record.end());
      // The row's number cell is the raw text of its seven columns.
      EXPECT_EQ(std::string(trimSpace(cells[c.numberColumn])), record[0]);
      own.push_back(cells);
    }
    // The export may order rows differently from the input. Sorting both sides compares them
    // regardless of order while still counting repeated rows.
    std::sort(own.begin(), own.end());
    std::sort(inputRows.begin(), inputRows.end());
    EXPECT_EQ(own, inputRows);
  }
}

// Enough rows for the windows read whole and for two threads, in a by-state split: every
// file's records against their input rows, by the number each row carries.
TEST_F(OriginalColumnsTest, ManyRowsSplitByStateKeepTheirCells) {
  const char* blocks[] = {"202-302", "213-555", "512-200", "646-555"};
  std::string input = "id,name,phone,email,padding\n";
  std::vector<Cells> rows;
  for (int i = 0; i < 60000; ++i) {
    // Since 9000 is a multiple of 4, rows 9000 apart share both block and digits: 0, 9000, ...
    // 54000 all carry 202-302-1000. The 60000 rows thus hold 9000 different numbers.
    const std::string phone = std::string(blocks[i % 4]) + "-" + std::to_string(1000 + i % 9000);
    // Rows of about a hundred bytes: the file spans windows, and records run across their ends.
    Cells row{std::to_string(i), i % 7 == 0 ? "Lee, \"Ann\"" : std::string("n") + std::to_string(i), phone,
              i % 5 ? std::string("e") + std::to_string(i) + "@x.org" : "", std::string(40 + i % 50, 'p')};
    // Only the name of every seventh row has a comma and quotes, so only that one is quoted; the
    // other cells never need it.
    input += row[0] + "," + (i % 7 == 0 ? csvQuoted(row[1]) : std::string(row[1])) + "," + row[2] + "," + row[3] + "," + row[4] + "\n";
    rows.push_back(row);
  }
  const std::string path = dir.write("many.csv", input);
  // The first true turns on de-duplication, which the comparison with firstOfNumber rests on; the
  // second keeps the cells.
  auto run = processor->ProcessFile(ProcessRequest{path, "auto", true, true});
  ASSERT_TRUE(run) << run.error;
  auto exported = exportTo(testing::utf8Path(dir.path() / "many"), "separate", true);
  ASSERT_TRUE(exported) << exported.error;
  ASSERT_EQ(exported.value->Files.size(), 4u);  // CA, DC, TX and the unknown 646

  // De-duplication keeps the first row of each number: its id is the smallest.
  std::map<std::string, Cells> firstOfNumber;
  // emplace leaves an existing key alone, so the first row of a number stays: for 202-302-1000 it
  // is row 0, not row 54000. Assigning with [] would keep the last one.
  for (const Cells& row : rows) firstOfNumber.emplace(row[2], row);
  std::vector<Cells> headers;
  const std::vector<Cells> records = exportedRecords(*exported.value, headers);
  ASSERT_EQ(records.size(), firstOfNumber.size());
  for (const Cells& header : headers)
    EXPECT_EQ(Cells(header.begin() + kSeven, header.end()), (Cells{"id", "name", "phone", "email", "padding"}));
  for (const Cells& record : records) {
    const Cells own(record.begin() + kSeven, record.end());
    ASSERT_EQ(own.size(), 5u);
    // record[0] is the raw number text, the same string as row[2]. at() throws on a number the
    // input never had, which also fails the test.
    EXPECT_EQ(own, firstOfNumber.at(record[0]));
  }
}

TEST_F(OriginalColumnsTest, TxtFilesAreTheSameWithTheOption) {
  const std::string input = dir.write("list.csv", "name,phone\nAnn,202-302-0001\nBob,213-555-0002\nBob,x\n");
  ASSERT_TRUE(processor->ProcessFile(ProcessRequest{input, "auto", true, true}));
  auto plain = exportTo(testing::utf8Path(dir.path() / "plain"), "separate", false, "txt");
  auto with = exportTo(testing::utf8Path(dir.path() / "with"), "separate", true, "txt");
  ASSERT_TRUE(plain && with) << plain.error << with.error;
  // One file each for CA, DC and the invalid "x".
  ASSERT_EQ(plain.value->Files.size(), 3u);
  ASSERT_EQ(with.value->Files.size(), 3u);
  // Compared byte for byte and paired by position, so both exports must also list their files in
  // the same order.
  for (size_t i = 0; i < plain.value->Files.size(); ++i) EXPECT_EQ(readFile(plain.value->Files[i]), readFile(with.value->Files[i]));
}

// With both extras the zone comes first, then the input's own cells, in every record.
TEST_F(OriginalColumnsTest, TheTimeZoneStandsBeforeTheOwnCells) {
  const std::string input = dir.write("list.csv", "name,phone\nAnn,202-302-0001\n\"B, b\",213-555-0002\n");
  ASSERT_TRUE(processor->ProcessFile(ProcessRequest{input, "auto", true, true}));
  // An empty group list is enough here: the full export still writes both rows.
  ExportRequest request{testing::utf8Path(dir.path() / "both"), "full", "csv", {}};
  request.WithOriginalColumns = true;
  request.WithTimeZone = true;
  auto got = processor->ExportResults(request);
  ASSERT_TRUE(got) << got.error;
  const std::vector<Cells> records = readCsv(readFile(got.value->Files.at(0)));
  ASSERT_EQ(records.size(), 3u);
  // The zone sits at index 7, right after the fixed columns, which moves the input's own cells to
  // start at index 8.
  EXPECT_EQ(Cells(records[0].begin() + kSeven, records[0].end()), (Cells{"time_zone", "name", "phone"}));
  // The DC row is the second data record although it came first in the input, as the CA row goes
  // ahead of it. The zone cell is empty for both rows but still has to be there, or the own cells
  // would shift.
  EXPECT_EQ(Cells(records[2].begin() + kSeven, records[2].end()), (Cells{"", "Ann", "202-302-0001"}));
  EXPECT_EQ(Cells(records[1].begin() + kSeven, records[1].end()), (Cells{"", "B, b", "213-555-0002"}));
}

TEST_F(OriginalColumnsTest, RefusedWhenTheRunKeptNoCellsOrTheInputChanged) {
  const std::string input = dir.write("list.csv", "name,phone\nAnn,202-302-0001\nBob,213-555-0002\n");
  const std::string out = testing::utf8Path(dir.path() / "out");
  auto filesIn = [](const std::string& folder) {
    size_t n = 0;
    // directory_iterator throws on a folder that does not exist, and a refused export may never
    // have made it; that counts as no files.
    if (testing::isFolder(folder))
      for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(testing::pathFromUtf8(folder))) ++n;
    return n;
  };

  // The last flag is false, so the run succeeds but keeps no cells, and only the export that asks
  // for them is refused.
  ASSERT_TRUE(processor->ProcessFile(ProcessRequest{input, "auto", true, false}));
  auto refused = exportTo(out, "full", true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error, kErrNoOriginalColumns);

  // The same size, written again later; longer; replaced by another file of the same bytes.
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"rewritten, same size",
       [&] {
         // Anx for Ann keeps the length, so the size alone can not show this change.
         writeFile(input, "name,phone\nAnx,202-302-0001\nBob,213-555-0002\n");
         const auto path = testing::pathFromUtf8(input);
         // Moves the time on by five seconds, as a rewrite right after the run could otherwise
         // land on the same timestamp where the file system's clock is coarse.
         std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
       }},
      {"appended to", [&] { writeFile(input, "name,phone\nAnn,202-302-0001\nBob,213-555-0002\nCid,1\n"); }},
      {"replaced",
       [&] {
         // Written while the input still exists, so the two are different files on disk. After the
         // rename the path, size and bytes match the run's input, and only the file itself or its
         // times can differ.
         const std::string other = dir.write("other.csv", "name,phone\nAnn,202-302-0001\nBob,213-555-0002\n");
         std::filesystem::remove(testing::pathFromUtf8(input));
         std::filesystem::rename(testing::pathFromUtf8(other), testing::pathFromUtf8(input));
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    // Each round starts from the original bytes and a new run, so a refusal comes from this
    // round's change and not from an earlier one.
    writeFile(input, "name,phone\nAnn,202-302-0001\nBob,213-555-0002\n");
    ASSERT_TRUE(processor->ProcessFile(ProcessRequest{input, "auto", true, true}));
    c.change();
    auto changed = exportTo(out, "full", true);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error, kErrInputChanged);
    // The refusal must leave no partial file behind.
    EXPECT_EQ(filesIn(out), 0u);
    // Numbers alone do not need the input.
    EXPECT_TRUE(exportTo(out, "full", false));
    // The export of numbers alone has just written here; without clearing, the next round's count
    // of files would not be 0.
    std::filesystem::remove_all(testing::pathFromUtf8(out));
  }
}

}  // namespace
}  // namespace tessaly
