/*
 * Runs whole input files through LocalProcessor::ProcessFile and checks the response, its JSON and
 * the rows kept for later reading. The first group of tests states expected counts and texts
 * outright. The second builds random or awkward files and compares the processor, at several
 * thread counts, with a plain row-by-row reference run. Rows kept from one run stay until a later
 * run succeeds or ClearResults is called, so several tests depend on the order of their runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "local_processor.h"
#include "unicode_text.h"
#include "support/reference_run.h"
#include "temp_files.h"

namespace tessaly {
namespace {

using testing::TempDir;

// Gives a test its own temporary directory and a processor on the built-in table. The processor is
// declared after the directory and so is destroyed before it.
class ProcessFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = NewLocalProcessor("");  // the built-in sample table
    ASSERT_TRUE(created) << created.error;
    processor = std::move(*created.value);
  }

  // Writes the bytes under the given name and processes that file. The name matters, as its
  // extension affects how the content is treated: a .txt of blank lines is an empty result, a .csv
  // of them an error.
  Result<ProcessResponse> run(const std::string& name, std::string_view bytes, bool dedup = false,
                              bool columns = false, const char* column = "auto") {
    return processor->ProcessFile(ProcessRequest{dir.write(name, bytes), column, dedup, columns});
  }

  TempDir dir;
  std::unique_ptr<LocalProcessor> processor;
};

// Puts the counts into one text so that a mismatch shows them together. In the expected texts here
// ok, unk and inv add up to kept, and kept plus dup gives the total.
std::string summaryOf(const ProcessResponse& r) {
  const BatchSummary& s = r.Summary;
  return std::to_string(s.TotalRows) + " ok" + std::to_string(s.Success) + " unk" + std::to_string(s.Unknown) +
         " inv" + std::to_string(s.Invalid) + " dup" + std::to_string(s.DuplicatesRemoved) + " kept" +
         std::to_string(s.ProcessedRows);
}

TEST_F(ProcessFileTest, DuplicatesRecognisedOnNormalisedDigits) {
  // The first two lines both come down to 2023021234, so with de-duplication one of the three rows
  // goes and two stay.
  const std::string file = "2023021234\n+1 202 302 1234\n2023021235\n";
  auto on = run("a.txt", file, true);
  ASSERT_TRUE(on) << on.error;
  EXPECT_EQ(summaryOf(*on.value), "3 ok2 unk0 inv0 dup1 kept2");
  EXPECT_EQ(processor->snapshotResults()->size(), 2u);
  auto off = run("a.txt", file, false);
  EXPECT_EQ(summaryOf(*off.value), "3 ok3 unk0 inv0 dup0 kept3");
}

// Numbers at the edges of the compact row form: the lowest and highest valid numbers and
// 629-496-7295, whose stored low 32 bits are all ones.
TEST_F(ProcessFileTest, EdgeNumbersSurviveStorageAndDeduplication) {
  // The fourth and fifth lines repeat the second and third in other spellings, which makes dup2.
  // The three distinct numbers have no entry in the sample table, hence unk3, and "x" is kept as
  // an invalid row with an empty standard form.
  auto r = run("edges.txt", "2002000000\n629-496-7295\n9999999999\n6294967295\n1 999 999 9999\nx\n", true);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(summaryOf(*r.value), "6 ok0 unk3 inv1 dup2 kept4");
  std::vector<std::string> standards;
  for (const auto& row : r.value->Preview) standards.push_back(row.Standard);
  EXPECT_EQ(standards, (std::vector<std::string>{"+12002000000", "+16294967295", "+19999999999", ""}));
  EXPECT_EQ(r.value->Preview[1].NPANXX, "629-496");
}

TEST_F(ProcessFileTest, RowOutcomes) {
  // Rows C and D carry the same text with de-duplication on, yet both stay: invalid rows have no
  // digits to be recognised by, so inv2 and dup0.
  auto r = run("a.csv", "name,phone\nA,202-302-1234\nB,212-555-0100\nC,abc\nD,abc\n", true, true);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(summaryOf(*r.value), "4 ok1 unk1 inv2 dup0 kept4");
  const auto& p = r.value->Preview;
  ASSERT_EQ(p.size(), 4u);
  // Compares whole dumps, so a renamed, added or dropped field fails too. An unmatched number
  // keeps its standard form and block; an invalid one has both empty.
  EXPECT_EQ(toJson(p[0]).dump(),
            R"({"carrier":"Carrier DC","city":"WASHINGTON","npa_nxx":"202-302","original_columns":{"name":"A","phone":"202-302-1234"},"raw":"202-302-1234","region":"DC","standard":"+12023021234","status":"识别成功"})");
  EXPECT_EQ(toJson(p[1]).dump(),
            R"({"carrier":"","city":"","npa_nxx":"212-555","original_columns":{"name":"B","phone":"212-555-0100"},"raw":"212-555-0100","region":"未识别","standard":"+12125550100","status":"未识别"})");
  EXPECT_EQ(toJson(p[2]).dump(),
            R"({"carrier":"","city":"","npa_nxx":"","original_columns":{"name":"C","phone":"abc"},"raw":"abc","region":"无效","standard":"","status":"无效号码"})");
  EXPECT_EQ(r.value->DatabaseDate, "2026-07-20");
}

// Rows by time zone: single zones by rows, then the uncertain, then those without a zone
// (unknown and invalid numbers, a block without one); a table without zones answers as before.
TEST_F(ProcessFileTest, TimeZoneStatistics) {
  // Covers two blocks that share a zone, a block with two candidate zones and a block with none.
  const std::string table = dir.write("zones.csv",
                                      "npa,nxx,state,city,carrier,time_zone\n"
                                      "212,200,NY,New York,A,America/New_York\n"
                                      "312,200,IL,Chicago,B,America/Chicago\n"
                                      "812,200,IN,Jasper,C,America/Chicago|America/Indiana/Indianapolis\n"
                                      "800,200,,,D,\n"
                                      "646,200,NY,New York,E,America/New_York\n");
  auto made = NewLocalProcessor(table);
  ASSERT_TRUE(made) << made.error;
  // Eight lines go in and the last repeats the first, so seven rows are kept and the shares below
  // are sevenths.
  auto r = (*made.value)->ProcessFile(ProcessRequest{
      dir.write("list.txt", "2122001234\n6462001234\n3122001234\n8122001234\n8002001234\n9992001234\nabc\n2122001234\n"),
      "auto", true, false});
  ASSERT_TRUE(r) << r.error;
  std::string shown;
  for (const TimeZoneStat& s : r.value->TimeZoneStats) shown += s.Zone + "=" + std::to_string(s.Rows) + " ";
  // The zone with the empty name counts three rows: the 800 block without a zone, the unlisted 999
  // number and "abc". It stands last although it has the most rows.
  EXPECT_EQ(shown, "America/New_York=2 America/Chicago=1 America/Chicago|America/Indiana/Indianapolis=1 =3 ");
  EXPECT_DOUBLE_EQ(r.value->TimeZoneStats[0].Share, 2.0 / 7.0);
  std::string byRegion;
  for (const GroupStat& s : r.value->TimeZoneRegionStats) byRegion += s.Code + "=" + std::to_string(s.Rows) + " ";
  // Keys are region, underscore, zone, in byte order. The 800 number was matched but its state is
  // empty, so it is counted under 未识别 together with the 999 number, giving 2.
  EXPECT_EQ(byRegion,
            "IL_America/Chicago=1 IN_America/Chicago|America/Indiana/Indianapolis=1 NY_America/New_York=2 "
            "无效_=1 未识别_=2 ");
  EXPECT_NE(toJson(*r.value).dump().find(R"("time_zone_stats":[{"rows":2,"share":0.2857142857142857,"zone":"America/New_York"})"),
            std::string::npos);

  auto plain = run("list.txt", "2023021234\n");
  ASSERT_TRUE(plain) << plain.error;
  EXPECT_TRUE(plain.value->TimeZoneStats.empty());
  // The field is left out of the JSON for a table without zones, not sent as an empty list.
  EXPECT_FALSE(toJson(*plain.value).contains("time_zone_stats"));
}

TEST_F(ProcessFileTest, PreviewHoldsTheFirstFiftyKeptRows) {
  std::string many, few;
  // Gives 2023021000, 2023021001 and so on, so the row at index 49 must be 2023021049.
  for (int i = 0; i < 120; ++i) many += "20230" + std::to_string(21000 + i) + "\n";
  for (int i = 0; i < 7; ++i) few += "20230" + std::to_string(21000 + i) + "\n";
  auto r = run("many.txt", many);
  ASSERT_TRUE(r);
  ASSERT_EQ(r.value->Preview.size(), 50u);
  EXPECT_EQ(r.value->Preview[49].Raw, "2023021049");
  // The preview stops at fifty but the retained results hold the full 120 rows.
  EXPECT_EQ(processor->snapshotResults()->size(), 120u);
  EXPECT_EQ(run("few.txt", few).value->Preview.size(), 7u);
}

TEST_F(ProcessFileTest, RefusedBeforeReading) {
  EXPECT_EQ(processor->ProcessFile({"", "auto", false, false}).error, "请选择输入文件");
  // The ending is compared without regard to case. These paths need not exist, and the answer is
  // about the format rather than a failed open, so the ending is judged first.
  EXPECT_EQ(processor->ProcessFile({"C:\\data\\numbers.XLSX", "auto", false, false}).error,
            "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV");
  EXPECT_EQ(processor->ProcessFile({"/nowhere/a.xls", "auto", false, false}).error,
            "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV");
  // A name in .xlsm is not refused: the content is read as text, with "phone" as its header.
  auto xlsm = run("numbers.xlsm", "phone\n2023021234\n");
  ASSERT_TRUE(xlsm) << xlsm.error;
  EXPECT_EQ(xlsm.value->Summary.Success, 1);
}

TEST_F(ProcessFileTest, InputPathComesBackAsSent) {
  // The name has a blank at its start and another before the dot, and the response must return the
  // path unchanged.
  const std::string path = dir.write(" spaced .txt", "2023021234\n");
  auto r = processor->ProcessFile({path, "auto", false, false});
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.value->InputPath, path);
}

TEST_F(ProcessFileTest, FailedRunsKeepTheRowsBefore) {
  // Leaves two rows behind; each failing run below must keep exactly those two.
  ASSERT_TRUE(run("good.txt", "2023021234\n2125550100\n"));
  const std::string missing = (dir.path() / "missing.csv").string();
  const std::string passwd = dir.write("passwd", "2023021234\n");
  // The NUL path is built with an explicit length, as a plain literal would end at the NUL. The
  // file before the NUL exists, so a path cut short there would open and succeed. In open.csv the
  // last line has twelve bytes with its newline, and the error points one past them, at column 13.
  std::vector<std::pair<std::string, std::string>> failures = {
      {missing, "open " + missing + ": No such file or directory"},
      {dir.path().string(), "read " + dir.path().string() + ": Is a directory"},
      // The text before a NUL names another file than the whole text does.
      {passwd + std::string("\0.csv", 5), "open " + passwd + std::string("\0.csv", 5) + ": Invalid argument"},
      {dir.write("empty.csv", ""), "输入文件为空"},
      {dir.write("blank.csv", "\r\n\n"), "输入文件为空"},
      {dir.write("stray.txt", "2023021234\n20\"23021234\n"),
       "parse error on line 2, column 3: bare \" in non-quoted-field"},
      {dir.write("open.csv", "phone\n2023021234\n\"2023021234\n"),
       "parse error on line 3, column 13: extraneous or missing \" in quoted-field"},
  };
#ifndef _WIN32
  // Not regular files: a FIFO would never answer, a device never end.
  const std::string fifo = (dir.path() / "fifo.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  failures.push_back({fifo, "read " + fifo + ": Invalid argument"});
  failures.push_back({"/dev/zero", "read /dev/zero: Invalid argument"});
#endif
  for (const auto& [path, error] : failures) {
    auto r = processor->ProcessFile({path, "auto", true, true});
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, error);
    // Checked after each failure, so a run that clears the rows before it fails is caught along
    // with its path.
    EXPECT_EQ(processor->snapshotResults()->size(), 2u) << path;
  }
  processor->ClearResults();
  EXPECT_EQ(processor->snapshotResults()->size(), 0u);
}

TEST_F(ProcessFileTest, TxtOfBlankLinesEmptiesTheResults) {
  // Puts a row in place first. The blank file counts as a successful run, so it must replace that
  // row with nothing.
  ASSERT_TRUE(run("good.txt", "2023021234\n"));
  auto r = run("blank.txt", "\n \n\t\n\r\n");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(summaryOf(*r.value), "0 ok0 unk0 inv0 dup0 kept0");
  EXPECT_TRUE(r.value->Preview.empty());
  EXPECT_TRUE(r.value->RegionStats.empty());
  EXPECT_EQ(processor->snapshotResults()->size(), 0u);
  const auto json = toJson(*r.value);
  // The page gets an empty array here, not null.
  EXPECT_TRUE(json["preview"].is_array());
  EXPECT_TRUE(json["preview"].empty());
}

TEST_F(ProcessFileTest, OddInputsReadCleanly) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* summary;
    std::string firstRaw;
  };
  // A header after a byte order mark is still found, but a mark before data stays in the raw text.
  // The GBK first line is not taken for a header and counts as an invalid row. In ragged.csv the
  // record of empty cells is not counted, and row C is invalid although its third cell holds a
  // number. The NUL literals are split because \0302 would be read as the escape \030 and a 2.
  const Case cases[] = {
      {"bom_header.csv", "\xEF\xBB\xBFphone,name\n2023021234,A\n", "1 ok1 unk0 inv0 dup0 kept1", "2023021234"},
      {"bom_data.csv", "\xEF\xBB\xBF" "2023021234,A\n2125550100,B\n", "2 ok1 unk1 inv0 dup0 kept2",
       "\xEF\xBB\xBF" "2023021234"},
      {"bom.txt", "\xEF\xBB\xBF" "2023021234\n", "1 ok1 unk0 inv0 dup0 kept1", "\xEF\xBB\xBF" "2023021234"},
      {"crlf.csv", "phone,name\r\n2023021234,A\r\n\r\n2125550100,B\r\n", "2 ok1 unk1 inv0 dup0 kept2", "2023021234"},
      {"crlf.txt", "2023021234\r\n\r\n(212) 555-0100\r", "2 ok1 unk1 inv0 dup0 kept2", "2023021234"},
      {"gbk.csv", "\xD0\xD5\xC3\xFB,\xCA\xD6\xBB\xFA\n\xD5\xC5\xC8\xFD,2023021234\n", "2 ok1 unk0 inv1 dup0 kept2",
       "\xD0\xD5\xC3\xFB"},
      {"nul-bytes.csv", std::string("phone\n202\0" "302\0" "1234\n\0\n", 21), "2 ok1 unk0 inv1 dup0 kept2",
       std::string("202\0" "302\0" "1234", 12)},
      {"ragged.csv", "name,phone\nA\nB,2023021234,x,y\n,,,\nC,,2125550100\n", "3 ok1 unk0 inv2 dup0 kept3", "A"},
  };
  for (const Case& c : cases) {
    // Original columns are switched on so that the odd bytes also pass through that part of the
    // JSON.
    auto r = run(c.name, c.bytes, true, true);
    ASSERT_TRUE(r) << c.name << ": " << r.error;
    EXPECT_EQ(summaryOf(*r.value), c.summary) << c.name;
    ASSERT_FALSE(r.value->Preview.empty()) << c.name;
    EXPECT_EQ(r.value->Preview[0].Raw, c.firstRaw) << c.name;
    // Every answer, whatever bytes it carries, serialises.
    EXPECT_NO_THROW(dumpJson(toJson(*r.value))) << c.name;
  }
}

TEST_F(ProcessFileTest, RaggedRowsKeepTheirColumns) {
  auto r = run("ragged.csv", "name,phone\nA\nB,2023021234,x,y\n", false, true);
  ASSERT_TRUE(r) << r.error;
  using Table = std::map<std::string, SharedText>;
  // A cell the record lacks has no key at all, not an empty value. Cells beyond the header are
  // named by their position counted from 1, so the third is column_3.
  EXPECT_EQ(r.value->Preview[0].OriginalColumns, (Table{{"name", "A"}}));
  EXPECT_EQ(r.value->Preview[1].OriginalColumns,
            (Table{{"name", "B"}, {"phone", "2023021234"}, {"column_3", "x"}, {"column_4", "y"}}));
}

TEST_F(ProcessFileTest, GbkFileAnswersInValidUtf8) {
  auto r = run("gbk.txt", "\xB5\xE7\xBB\xB0 2023021234\n", false, true);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.value->Preview[0].Raw, "\xB5\xE7\xBB\xB0 2023021234");  // kept as read
  const std::string wire = dumpJson(toJson(*r.value));
  // Repair happens on the way out, so the row in memory and the text on the wire differ. The check
  // that repaired is not the raw text keeps the searches below from passing on unchanged bytes.
  const std::string repaired = toValidUtf8(r.value->Preview[0].Raw);
  EXPECT_NE(repaired, r.value->Preview[0].Raw);
  EXPECT_NE(wire.find("\"raw\":\"" + repaired + "\""), std::string::npos);
  // A TXT line without a header has its text under the column name "phone".
  EXPECT_NE(wire.find("\"original_columns\":{\"phone\":\"" + repaired + "\"}"), std::string::npos);
}

TEST_F(ProcessFileTest, FiftyMegabyteLine) {
  // Ten digits followed by 50 MiB of letters: the number is still recognised, the raw text keeps
  // its full length, and the next row must follow intact.
  std::string line = "2023021234" + std::string(50u << 20, 'x');
  auto r = run("long.txt", line + "\n2125550100\n", false, true);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(summaryOf(*r.value), "2 ok1 unk1 inv0 dup0 kept2");
  const SharedResults results = processor->snapshotResults();
  EXPECT_EQ(results->row(0).raw, line);
  EXPECT_EQ(results->row(1).raw, "2125550100");
  EXPECT_EQ(r.value->Preview[0].OriginalColumns.at("phone").size(), line.size());
}

TEST_F(ProcessFileTest, EmptyStateIsStillAMatch) {
  // The block has an entry whose state is empty. A match is decided by the entry, not by its
  // texts.
  auto created = NewLocalProcessor(dir.write("ref.csv", "npa,nxx,state,city,carrier\n202,302,,X,Y\n"));
  ASSERT_TRUE(created) << created.error;
  auto r = (*created.value)->ProcessFile({dir.write("a.txt", "2023021234\n"), "auto", false, false});
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.value->Preview[0].Region, "");
  EXPECT_EQ(r.value->Preview[0].Status, "识别成功");
  ASSERT_EQ(r.value->RegionStats.size(), 1u);
  // An empty state gets a name just in the statistics: the preview row above keeps "", while the
  // region and city groups use 未识别.
  EXPECT_EQ(r.value->RegionStats[0].Code, "未识别");
  EXPECT_EQ(r.value->RegionStats[0].Success, 1);
  EXPECT_EQ(r.value->CityStats[0].Code, "未识别_X");
}

// Random inputs, compared with a plain row-by-row run of the documented steps, on one thread
// and on several (an odd count, and more threads than a small machine has cores).
class ProcessFileMatchesPlainRun : public ProcessFileTest {
 protected:
  // Tries the four settings of de-duplication and original columns. The reference run is made once
  // for a setting, and the processor is then held to it at 1, 2, 3 and 8 threads, sixteen runs for
  // a file.
  void compare(const std::string& path, const ReferenceTable& table, LocalProcessor& p, const char* column) {
    for (bool dedup : {false, true}) {
      for (bool columns : {false, true}) {
        ProcessRequest request{path, column, dedup, columns};
        testing::ReferenceRun expected = testing::referenceRun(request, table);
        for (unsigned threads : {1u, 2u, 3u, 8u}) {
          SCOPED_TRACE(path + " dedup=" + std::to_string(dedup) + " columns=" + std::to_string(columns) + " threads=" +
                       std::to_string(threads));
          p.setThreads(threads);
          auto actual = p.ProcessFile(request);
          ASSERT_EQ(actual.error, expected.error);
          // Both failed with the same text, so there are no rows or response to compare.
          if (!actual) continue;
          testing::expectSameResponse(*actual.value, expected.response);
          const auto rows = testing::retainedRows(p);
          ASSERT_EQ(rows.size(), expected.rows.size());
          for (size_t i = 0; i < rows.size(); ++i) {
            testing::expectSameRow(rows[i], expected.rows[i], false);
            // Stops at the first bad row, since a file may hold hundreds of thousands. HasFailure
            // covers the whole test so far, so a mismatch in the response also ends the loop, at
            // row 0.
            if (::testing::Test::HasFailure()) {
              ADD_FAILURE() << "first difference at row " << i;
              return;
            }
          }
        }
      }
    }
    p.setThreads(0);
  }
};

// Needs blocks of six digits and a non-empty list. Four of the twelve draws fall to the default
// form and one to noise.
std::string randomCell(std::mt19937_64& random, const std::vector<std::string>& blocks) {
  static const char* kNoise[] = {"", " ", "n/a", "abc", "\xEF\xBB\xBF", "\xE3\x80\x80", "\xA0", "\xBA\xC5", "+1", "x_y"};
  const std::string block = blocks[random() % blocks.size()];
  const std::string line = std::to_string(1000 + random() % 9000);
  switch (random() % 12) {
    case 0: return block + line;
    case 1: return "(" + block.substr(0, 3) + ") " + block.substr(3) + "-" + line;
    case 2: return "+1 " + block.substr(0, 3) + "." + block.substr(3) + "." + line;
    case 3: return " 1-" + block + "-" + line + "\xE3\x80\x80";
    case 4: return "\xEF\xBB\xBF" + block + line;
    // Six digits of the block plus three of the line give nine, one short of a number.
    case 5: return block + line.substr(1);
    case 6: return "10" + block.substr(1) + line;
    case 7: return kNoise[random() % 10];
    // The last four digits have just ninety possible values, 1000 to 9900, so repeated numbers
    // turn up often and de-duplication has work to do.
    default: return block.substr(0, 3) + "-" + block.substr(3) + "-" + line.substr(0, 2) + "00";
  }
}

// Quotes a cell as CSV does, doubling inner quotes: a"b becomes "a""b".
std::string quoteCell(const std::string& cell) {
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string randomFile(std::mt19937_64& random, size_t rows, bool txt, const std::vector<std::string>& blocks) {
  std::string out;
  if (!txt && random() % 2) out += "name,phone,email\r\n";
  for (size_t i = 0; i < rows; ++i) {
    // Picks the line's form: 0 is a blank line, 2 a quoted number cell with a line break and
    // quotes inside, 3 three quoted cells, 4 a surplus cell in CSV, 5 a CRLF ending.
    const unsigned shape = random() % 20;
    if (shape == 0) {
      out += "\n";
      continue;
    }
    std::string cells[3] = {"N" + std::to_string(i % 97), randomCell(random, blocks), "e@x"};
    const char delimiter = txt ? '\t' : ',';
    for (int c = 0; c < 3; ++c) {
      // The tab before cell 1 is still written, so such a TXT line starts with a tab and then the
      // number.
      if (txt && c != 1 && shape > 3) continue;  // TXT lines are mostly just the number
      if (c) out += delimiter;
      if (shape == 2 && c == 1) {
        out += quoteCell(cells[c] + "\n" + "\"x\"");
      } else if (shape == 3) {
        out += quoteCell(cells[c]);
      } else {
        out += cells[c];
      }
    }
    if (!txt && shape == 4) out += ",extra";
    out += (shape == 5) ? "\r\n" : "\n";
  }
  return out;
}

TEST_F(ProcessFileMatchesPlainRun, SmallRandomFiles) {
  // A fixed seed, and draws reduced with % rather than by library distributions, give the same
  // files on each run.
  std::mt19937_64 random(7);
  const std::vector<std::string> blocks{"202302", "213555", "646888", "305777", "512444", "206333", "212555"};
  for (int round = 0; round < 6; ++round) {
    const bool txt = round % 2;
    const std::string path = dir.write(std::string("r").append(std::to_string(round)).append(txt ? ".txt" : ".csv"),
                                       randomFile(random, 300, txt, blocks));
    // Round 4 is a CSV whose first column holds names, so asking for "first" there tests the
    // choice of column as well.
    compare(path, *processor->records(), *processor, round == 4 ? "first" : "auto");
  }
}

// Cells of a megabyte and more reach the preview through another way than short ones: the
// shapes where that way could take the wrong bytes, or lose the rows after them.
TEST_F(ProcessFileMatchesPlainRun, HugeCellsOfPreviewRows) {
  const std::string huge = "2023021234" + std::string(2u << 20, 'x');
  // The shapes put a huge cell beside blanks, tabs, quotes, line ends and the end of the file, and
  // most are followed by a short row that must survive. In split-header.csv the first character of
  // 号码 starts at byte 65535 and takes three bytes, so a cut at 65536 falls inside it.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"blanks-around.txt", " " + huge + " \n2125550100\n"},
      {"tab-joined.txt", huge + "\t" + huge + "\n2125550100\n"},
      {"one-line.txt", huge},
      {"middle.csv", "name,phone,note\n\"" + huge + ",\",2023021234,\"" + huge + "\"\nn,2125550100,e\n"},
      {"quotes-doubled.csv", "phone,note\n2023021234,\"\"\"" + huge + "\"\"\"\n2125550100,e\n"},
      {"crlf.csv", "phone,note\r\n2023021234," + huge + "\r\n\r\n" + huge + ",\r\n2125550100,e\r\n"},
      {"no-header.csv", huge + ",x\n2125550100,y"},
      {"repeats.txt", huge + "\n" + huge + "\n \n2125550100\n" + huge},
      {"late-header.csv", std::string(2u << 20, 'h') + "Phone,b\n2023021234,x\n" + huge + "\n"},
      // "号码" across the pieces a long header cell is put in lower case by.
      {"split-header.csv", std::string(65535, 'a') + "号码" + std::string(70000, 'b') + "\n" + huge + "\n"},
  };
  for (const auto& c : cases) compare(dir.write(c.name, c.bytes), *processor->records(), *processor, "auto");
}

TEST_F(ProcessFileMatchesPlainRun, LargeFilesTakeTheParallelPaths) {
  // Megabytes and hundreds of thousands of rows: a reader for each of up to eight parts,
  // as many de-duplicating workers, several block counters.
  std::string reference = "npa,nxx,state,city,carrier\n";
  std::vector<std::string> blocks;
  std::mt19937_64 random(11);
  for (int i = 0; i < 3000; ++i) {
    // Both halves lie between 200 and 999, so the joined text has six digits.
    const std::string npa = std::to_string(200 + random() % 800), nxx = std::to_string(200 + random() % 800);
    blocks.push_back(npa + nxx);
    // Each fifth block is left out of the table, so the big files hold unknown numbers too. The
    // few state, city and carrier names repeat over many blocks, which makes groups that gather
    // rows from different blocks.
    if (i % 5) {
      reference += npa + "," + nxx + ",S" + std::to_string(i % 13) + ",C" + std::to_string(i % 37) + ",K" +
                   std::to_string(i % 7) + "\n";
    }
  }
  auto created = NewLocalProcessor(dir.write("ref.csv", reference));
  ASSERT_TRUE(created) << created.error;
  LocalProcessor& p = **created.value;
  compare(dir.write("big.txt", randomFile(random, 150000, true, blocks)), *p.records(), p, "auto");
  compare(dir.write("big.csv", randomFile(random, 470000, false, blocks)), *p.records(), p, "auto");
}

// City keys that join alike ("A_B" + "C", "A" + "B_C") keep the region of the row met first,
// which here lies in the higher block: small runs count blocks by sorting, large ones in arrays.
TEST_F(ProcessFileMatchesPlainRun, JoinedKeysThatCollideInSmallAndLargeRuns) {
  // Both records give the city key "A_B_C", from A_B with C and from A with B_C, but their regions
  // differ.
  auto created = NewLocalProcessor(dir.write("ref.csv", "npa,nxx,state,city,carrier\n"
                                                         "202,302,A_B,C,K_1\n"
                                                         "646,888,A,B_C,K\n"));
  ASSERT_TRUE(created) << created.error;
  LocalProcessor& p = **created.value;
  for (int rows : {3, 70000}) {
    // The 646 number comes first in the file though its block is the higher one, so a count that
    // goes through blocks in ascending order would meet the other region first.
    std::string body = "6468881234\n2023021234\n";
    for (int i = 2; i < rows; ++i) body += i % 2 ? "646888" + std::to_string(1000 + i % 9000) + "\n" : "bad\n";
    compare(dir.write("collide" + std::to_string(rows) + ".txt", body), *p.records(), p, "auto");
  }
}

// A quoted field running across the points where the file is split: across one, and across
// several, so that a part begins past its own end once the one before it is read again.
TEST_F(ProcessFileMatchesPlainRun, QuotedFieldAcrossTheSplit) {
  // An inner line is nine bytes, so the quoted field is about 0.9 MB in one file and 3.6 MB in the
  // other, within a file of at least 6 MiB.
  for (const size_t quotedLines : {size_t{100000}, size_t{400000}}) {
    std::string body = "name,phone\n";
    // Fills a full mebibyte before the quote opens, so that the field starts well inside the file.
    for (int i = 0; body.size() < (1u << 20); ++i) body += "a,202302" + std::to_string(1000 + i % 9000) + "\n";
    body += "b,\"2023021234";
    for (size_t i = 0; i < quotedLines; ++i) body += "\nx\"\"y,\"\"z";  // bare quotes to a reader starting inside
    body += "\"\n";
    // Plain rows after the closing quote show that reading is back in step once the long field
    // ends.
    for (int i = 0; body.size() < (6u << 20); ++i) body += "c,2125550" + std::to_string(100 + i % 900) + "\n";
    compare(dir.write("split" + std::to_string(quotedLines) + ".csv", body), *processor->records(), *processor, "auto");
  }
}

TEST_F(ProcessFileTest, ErrorLineIsExactInALaterPart) {
  std::string body;
  int lines = 0;
  while (body.size() < (3u << 20)) {
    body += "2023021234\n";
    ++lines;
  }
  body += "ok\nbad\"quote\n";
  const std::string path = dir.write("late.txt", body);
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    processor->setThreads(threads);
    auto r = processor->ProcessFile(ProcessRequest{path, "auto", false, false});
    // "ok" is line lines + 1 and the bad line is lines + 2, with its quote as the fourth
    // character. The position must not depend on the thread count, so lines in earlier parts have
    // to be included.
    EXPECT_EQ(r.error, "parse error on line " + std::to_string(lines + 2) + ", column 4: bare \" in non-quoted-field");
  }
}

}  // namespace
}  // namespace tessaly
