/*
 * Checks how an input file becomes a header and data rows, from the helpers up to whole files. The
 * helpers for extensions and headers are called directly with small values. The reading tests
 * write bytes to a temporary folder and pass the path to readInputRows, comparing either the whole
 * table or the exact error text, so a reworded message fails here too.
 */
#include "input_rows.h"

#include <gtest/gtest.h>

#include "temp_files.h"

namespace tessaly {
namespace {

using testing::TempDir;

TEST(ExtensionOf, LastDotOfLastComponentLowerCased) {
  EXPECT_EQ(extensionOf("C:\\data\\numbers.XLSX"), ".xlsx");
  // A dot in a folder name does not count, whichever slash follows it.
  EXPECT_EQ(extensionOf("/home/a.b/numbers"), "");
  EXPECT_EQ(extensionOf("dir.x\\file"), "");
  EXPECT_EQ(extensionOf("list.tar.TXT"), ".txt");
  // Lower-casing reaches past ASCII: the full-width letters change as well.
  EXPECT_EQ(extensionOf("名单.ＴＸＴ"), ".ｔｘｔ");
  EXPECT_TRUE(isTxtPath("numbers.TXT"));
  EXPECT_FALSE(isTxtPath("numbers.tsv"));
}

TEST(HeaderDetection, CellsThatMakeAHeader) {
  EXPECT_TRUE(looksLikeHeader({"Phone Number", "Name"}));
  EXPECT_TRUE(looksLikeHeader({" TEL "}));
  EXPECT_TRUE(looksLikeHeader({"id", "mobile"}));
  EXPECT_TRUE(looksLikeHeader({"Full NAME"}));
  EXPECT_TRUE(looksLikeHeader({"手机号码"}));
  EXPECT_TRUE(looksLikeHeader({"Telephone"}));
  // "mobile" and "tel" count only as the whole trimmed cell, while "phone", "name" and "号码" count
  // anywhere in it. So "Mobile Number" and "tel." make no header, but "Telephone" does.
  EXPECT_FALSE(looksLikeHeader({"Mobile Number", "City"}));
  EXPECT_FALSE(looksLikeHeader({"tel.", "2023021234"}));
  EXPECT_FALSE(looksLikeHeader({}));
}

TEST(HeaderDetection, CleanDropsOneMarkAndTrims) {
  // The last literal is split because the "c" of "city" is a hex digit and would be read as part
  // of the escape before it. Only the first cell loses its mark; the second keeps one, which
  // trimming does not remove.
  const Row cells{"\xEF\xBB\xBF phone ", "\xEF\xBB\xBFname", "\xE3\x80\x80" "city"};
  const auto cleaned = cleanHeaderCells({cells.begin(), cells.end()});
  EXPECT_EQ(Row(cleaned.begin(), cleaned.end()), (Row{"phone", "\xEF\xBB\xBFname", "city"}));
  EXPECT_EQ(cells[0], "\xEF\xBB\xBF phone ");  // the given list is left alone
  EXPECT_EQ(generatedHeaders(3), (Row{"column_1", "column_2", "column_3"}));
  EXPECT_TRUE(generatedHeaders(0).empty());
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. `bytes` is a std::string so that a case can contain a NUL.
struct ReadCase {
  const char* name;
  const char* file;
  std::string bytes;
  Row header;
  std::vector<Row> rows;
};

class ReadInput : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadInput, HeaderAndRows) {
  const ReadCase& c = GetParam();
  // A folder for each case lets many of them use the same file name.
  TempDir dir;
  auto result = readInputRows(dir.write(c.file, c.bytes));
  // Stops the case here on failure, since the next lines dereference the value.
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.value->header, c.header);
  EXPECT_EQ(result.value->rows, c.rows);
}

// For a .txt path the header is fixed, so a first line "phone" is still data; other paths take the
// CSV route, where the first record decides. Kept cells are not trimmed: " x " stays as it is, and
// a byte order mark stays on a first data row. The NUL case needs its explicit length, 6 + 3 + 1 +
// 7 + 1 = 18, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadInput,
    ::testing::Values(
        ReadCase{"txt_first_line_is_data", "a.txt", "phone\n2023021234\n", {"phone"}, {{"phone"}, {"2023021234"}}},
        ReadCase{"txt_tabs_joined", "a.TXT", "202\t302\t1234\n", {"phone"}, {{"202 302 1234"}}},
        ReadCase{"txt_blank_lines_dropped", "a.txt", " \n\t\t\n\n \xE3\x80\x80\n x \n", {"phone"}, {{" x "}}},
        ReadCase{"txt_quoted_field", "a.txt", "\"202,302\t1234\"\n", {"phone"}, {{"202,302\t1234"}}},
        ReadCase{"txt_blank_lines_only", "a.txt", "\n  \n\t\n", {"phone"}, {}},
        ReadCase{"txt_empty", "a.txt", "", {"phone"}, {}},
        ReadCase{"txt_crlf", "a.txt", "2023021234\r\n+1 202\r\n", {"phone"}, {{"2023021234"}, {"+1 202"}}},
        ReadCase{"csv_header", "a.csv", "Phone Number,Name\n2023021234,Ann\n", {"Phone Number", "Name"},
                 {{"2023021234", "Ann"}}},
        ReadCase{"csv_no_header", "a.csv", "Mobile Number,City\n2023021234,X\n", {"column_1", "column_2"},
                 {{"Mobile Number", "City"}, {"2023021234", "X"}}},
        ReadCase{"bom_before_header", "a.csv", "\xEF\xBB\xBFphone,city\n2023021234,X\n", {"phone", "city"},
                 {{"2023021234", "X"}}},
        ReadCase{"bom_before_first_data_row", "a.csv", "\xEF\xBB\xBF" "2023021234,X\n", {"column_1", "column_2"},
                 {{"\xEF\xBB\xBF" "2023021234", "X"}}},
        ReadCase{"header_and_blank_lines", "a.csv", "phone\n\n , \n,,,\n", {"phone"}, {}},
        ReadCase{"ragged_rows_kept", "a.csv", "phone,name\n1,2,3,4\n5\n", {"phone", "name"}, {{"1", "2", "3", "4"}, {"5"}}},
        ReadCase{"tsv_is_csv", "a.tsv", "a\tb,c\n", {"column_1", "column_2"}, {{"a\tb", "c"}}},
        ReadCase{"no_extension_is_csv", "numbers", "x,y\n", {"column_1", "column_2"}, {{"x", "y"}}},
        ReadCase{"crlf_csv", "a.csv", "phone,name\r\n2023021234,Ann\r\n\r\n", {"phone", "name"}, {{"2023021234", "Ann"}}},
        ReadCase{"gbk_bytes_kept", "a.csv", "\xCA\xD6\xBB\xFA\xBA\xC5\xC2\xEB,id\n2023021234,\xD5\xC5\n",
                 {"column_1", "column_2"},
                 {{"\xCA\xD6\xBB\xFA\xBA\xC5\xC2\xEB", "id"}, {"2023021234", "\xD5\xC5"}}},
        ReadCase{"nul_bytes", "a.csv", std::string("phone\n202\0" "3021234\n", 18), {"phone"},
                 {{std::string("202\0" "3021234", 11)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadInputErrors, TellWhatWentWrong) {
  TempDir dir;
  const std::string missing = (dir.path() / "missing.csv").string();
  auto result = readInputRows(missing);
  EXPECT_EQ(result.error, "open " + missing + ": No such file or directory");

  result = readInputRows(dir.path().string());
  EXPECT_EQ(result.error, "read " + dir.path().string() + ": Is a directory");

  // Line ends alone give no record, so blank.csv fails like an empty file. An empty .txt is no
  // error and yields no rows.
  EXPECT_EQ(readInputRows(dir.write("empty.csv", "")).error, "输入文件为空");
  EXPECT_EQ(readInputRows(dir.write("blank.csv", "\n\r\n\n")).error, "输入文件为空");
  EXPECT_EQ(readInputRows(dir.write("quote.txt", "2023021234\n202\"302\n")).error,
            "parse error on line 2, column 4: bare \" in non-quoted-field");
  result = readInputRows(dir.write("open.csv", "phone\n\"2023021234\n5\n"));
  EXPECT_EQ(result.error, "record on line 2; parse error on line 3, column 3: extraneous or missing \" in quoted-field");
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace tessaly
