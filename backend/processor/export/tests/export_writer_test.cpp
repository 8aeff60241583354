/*
 * Hands prepared rows and a list of row indexes to writeRows, then reads the file back and
 * compares its bytes, permissions or error text. The same rows are written as txt and as csv to
 * show where the two differ. A nullopt means the file was written; otherwise the text names the
 * failed step, open or write, with the path and the system's reason. Rows must be added before the
 * index list is built, because the list covers just those present at that moment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "export_fixture.h"
#include "export_writer.h"

namespace tessaly {
namespace {

using testing::FakeResults;
using testing::makeTable;
using testing::permissionBits;
using testing::readFile;
using testing::ScopedUmask;
using testing::TempDir;
using testing::writeFile;

class ExportWriterTest : public ::testing::Test {
 protected:
  // Two of the three entries hold values that need quotes in CSV, so quoting is tested on
  // looked-up columns as well as on raw text.
  FakeResults rows{makeTable({
      {"202-302", {"DC", "Washington", "Verizon"}},
      {"213-555", {"CA", "LOS ANGELES", "Big, \"Co\""}},
      {"305-100", {"FL", "\\.", "\u3000Lead"}},
  })};
  // Takes the indexes in the order the rows were added; writeRows keeps the order of the list, so
  // no sorting shows in these files.
  RowList all() const {
    RowList list;
    for (size_t i = 0; i < rows.size(); ++i) list.push_back(i);
    return list;
  }
  TempDir dir;
};

TEST_F(ExportWriterTest, WritesTxtAndCsvByteForByte) {
  rows.add("(202) 302-1234", "2023021234")       // matched
      .add("646,555,0100", "6465550100")         // unmatched, comma in raw
      .add("not \"a\" number")                   // invalid with quotes
      .add("")                                   // invalid, empty raw: an empty line
      .add("\\.")                                // raw that is exactly backslash, full stop
      .add("\u00a0x")                            // raw starting with Unicode white space
      .add("x\u00a0")                            // white space elsewhere needs no quotes
      .add("2135550001", "2135550001")           // carrier with comma and quotes
      .add("a\r\nb")                             // line breaks kept inside quotes
      .add("3051000001", "3051000001");          // city "\.", carrier starting with U+3000

  const std::string txtPath = dir / "out.txt";
  ASSERT_EQ(writeRows(txtPath, rows, all(), "txt"), std::nullopt);
  // Txt has no quoting: "a\r\nb" spreads over two lines and an empty raw text gives an empty line.
  EXPECT_EQ(readFile(txtPath),
            "12023021234\n"
            "16465550100\n"
            "not \"a\" number\n"
            "\n"
            "\\.\n"
            "\u00a0x\n"
            "x\u00a0\n"
            "12135550001\n"
            "a\r\nb\n"
            "13051000001\n");

  const std::string csvPath = dir / "out.csv";
  ASSERT_EQ(writeRows(csvPath, rows, all(), "csv"), std::nullopt);
  // A field is quoted when it holds a comma, a quote or a line break, when it starts with white
  // space, or when it is exactly "\.". Quotes inside are doubled: Big, "Co" becomes "Big, ""Co""".
  // White space at the end and an empty field stay bare.
  EXPECT_EQ(readFile(csvPath),
            "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n"
            "(202) 302-1234,12023021234,DC,Washington,Verizon,识别成功,202-302\n"
            "\"646,555,0100\",16465550100,未识别,,,未识别,646-555\n"
            "\"not \"\"a\"\" number\",,无效,,,无效号码,\n"
            ",,无效,,,无效号码,\n"
            "\"\\.\",,无效,,,无效号码,\n"
            "\"\u00a0x\",,无效,,,无效号码,\n"
            "x\u00a0,,无效,,,无效号码,\n"
            "2135550001,12135550001,CA,LOS ANGELES,\"Big, \"\"Co\"\"\",识别成功,213-555\n"
            "\"a\r\nb\",,无效,,,无效号码,\n"
            "3051000001,13051000001,FL,\"\\.\",\"\u3000Lead\",识别成功,305-100\n");
}

TEST_F(ExportWriterTest, ExportNumberDropsThePlus) {
  rows.add("x", "2023021234").add("y");
  EXPECT_EQ(exportNumber(rows.row(0)), "12023021234");
  // A row without a number gives an empty text, which is what its CSV column shows; in txt the raw
  // text appears instead.
  EXPECT_EQ(exportNumber(rows.row(1)), "");
}

TEST_F(ExportWriterTest, HeaderAloneForOneRowAndLargeFilesPassTheBuffer) {
  // Enough rows to go through the buffer several times; each line is checked.
  std::string expected = "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n";
  RowList list;
  for (int i = 0; i < 60000; ++i) {
    // The last four digits start over every 10000 rows, so the number stays ten digits long. The
    // raw text counts on, so a lost, doubled or swapped row shows up in the comparison.
    const std::string digits = std::to_string(2023020000 + i % 10000);
    const std::string raw = testing::numbered("r", i);
    rows.add(raw, digits);
    list.push_back(static_cast<RowIndex>(i));
    const std::string block = digits.substr(0, 3) + "-" + digits.substr(3, 3);
    const bool matched = block == "202-302";
    expected += raw + ",1" + digits + "," + (matched ? "DC,Washington,Verizon,识别成功," : "未识别,,,未识别,") + block + "\n";
  }
  // At 58 to 62 bytes a row the file is over 3 MB.
  ASSERT_EQ(writeRows(dir / "big.csv", rows, list, "csv"), std::nullopt);
  EXPECT_EQ(readFile(dir / "big.csv"), expected);

  // A list with one index takes that row out of the 60000, under a header of its own.
  ASSERT_EQ(writeRows(dir / "one.csv", rows, RowList{0}, "csv"), std::nullopt);
  EXPECT_EQ(readFile(dir / "one.csv"),
            "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n"
            "r0,12023020000,DC,Washington,Verizon,识别成功,202-302\n");
}

TEST_F(ExportWriterTest, NewFilesGet0666LessTheUmask) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files carry no permission bits";
#endif
  rows.add("x", "2023021234");
  {
    // 0666 without the bits of 027 is 0640. The scope ends before the check, and the second half
    // uses a new file, since the umask matters only when a file is created.
    ScopedUmask mask(027);
    ASSERT_EQ(writeRows(dir / "a.txt", rows, all(), "txt"), std::nullopt);
  }
  EXPECT_EQ(permissionBits(dir / "a.txt"), 0640u);
  {
    ScopedUmask mask(0);
    ASSERT_EQ(writeRows(dir / "b.txt", rows, all(), "txt"), std::nullopt);
  }
  EXPECT_EQ(permissionBits(dir / "b.txt"), 0666u);
}

TEST_F(ExportWriterTest, AnOldLongerFileIsEmptiedFirst) {
  rows.add("x", "2023021234");
  // The new content is 12 bytes long; without emptying the file, 9988 old ones would follow it.
  writeFile(dir / "c.txt", std::string(10000, 'z'));
  ASSERT_EQ(writeRows(dir / "c.txt", rows, all(), "txt"), std::nullopt);
  EXPECT_EQ(readFile(dir / "c.txt"), "12023021234\n");
}

TEST_F(ExportWriterTest, ReportsOpenAndWriteErrorsInTheSystemsWords) {
  rows.add("x", "2023021234");
  writeFile(dir / "plain", "");
  const std::string underFile = dir / "plain/x.csv";
  // The open error gives the whole path of the file asked for, not the plain file that stands in
  // the way.
  EXPECT_EQ(writeRows(underFile, rows, all(), "csv"), "open " + underFile + ": Not a directory");

  std::filesystem::create_directory(dir / "folder.csv");
  EXPECT_EQ(writeRows(dir / "folder.csv", rows, all(), "csv"), "open " + dir / "folder.csv" + ": Is a directory");

  // The length 6 keeps the NUL and ".txt" in the name. Cut at the NUL, the name would be "a",
  // which must not appear either.
  const std::string withNul = dir / std::string("a\0.txt", 6);
  EXPECT_EQ(writeRows(withNul, rows, all(), "txt"), "open " + withNul + ": Invalid argument");
  EXPECT_FALSE(testing::pathExists(dir / "a"));

#ifndef _WIN32  // a full device to write to is POSIX's /dev/full
  // Opening /dev/full succeeds and writing to it fails, so a single short row is enough to reach
  // the write error.
  EXPECT_EQ(writeRows("/dev/full", rows, all(), "txt"), "write /dev/full: No space left on device");
#endif
}

// A symlink planted under the file's name would send the rows outside the chosen folder.
TEST_F(ExportWriterTest, ASymlinkUnderTheFilesNameIsNotFollowed) {
  rows.add("x", "2023021234");
  TempDir elsewhere;
  const std::string target = elsewhere.write("victim.txt", "keep me");
  if (!testing::makeSymlink(testing::pathFromUtf8(target), testing::pathFromUtf8(dir / "planted.csv")))
    GTEST_SKIP() << "no symlinks can be made here";
  // The second link points to a file that does not exist. Following it would create that file,
  // while following the first would overwrite one, so both have to be refused.
  ASSERT_TRUE(testing::makeSymlink(elsewhere.path() / "absent.txt", testing::pathFromUtf8(dir / "dangling.csv")));
  for (const char* name : {"planted.csv", "dangling.csv"}) {
    EXPECT_EQ(writeRows(dir / name, rows, all(), "csv"), "open " + dir / name + ": Too many levels of symbolic links");
  }
  EXPECT_EQ(readFile(target), "keep me");
  EXPECT_FALSE(testing::pathExists(elsewhere.path() / "absent.txt"));
}

}  // namespace
}  // namespace tessaly
