/*
 * Checks the CSV reader by running small texts through it and comparing the records or the exact
 * error message. readAll drives a reader until it stops and collects both into an Outcome, which
 * the parameterized suites and two of the single tests compare with expected values. The last test
 * calls next() directly, because it depends on the reader's state between calls.
 */
#include "csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Records read before a fault stay in the list, so a test can check both how far the reader came
// and why it stopped.
struct Outcome {
  Records records;
  std::string error;  // empty when the whole input read
};

// Fields are copied into strings because the reader's views are valid only until the next call of
// next(). The loop ends on End or Error, and the text of error() is taken only for the latter.
Outcome readAll(std::string_view text, char delimiter = ',') {
  CsvReader reader(text, delimiter);
  Outcome out;
  CsvReader::Status status;
  while ((status = reader.next()) == CsvReader::Status::Record)
    out.records.emplace_back(reader.fields().begin(), reader.fields().end());
  if (status == CsvReader::Status::Error) out.error = reader.error();
  return out;
}

// The name becomes the suffix of the test's name, so it must be unique within the suite and use
// only letters, digits and underscores.
struct RecordCase {
  const char* name;
  std::string input;
  Records expected;
};

class CsvRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(CsvRecords, ReadsRecordsAsWritten) {
  const RecordCase& c = GetParam();
  // The error is compared as well, since a reader that failed after the last expected record would
  // otherwise pass.
  Outcome out = readAll(c.input);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.records, c.expected);
}

// The cases pin down where a line ends and what counts as data. A "\r" is dropped before "\n" or
// at the end of input, but kept elsewhere: "a\r\r\n" gives "a\r". Inside quotes "\r\n" becomes
// "\n" and empty lines survive, while between records empty lines vanish; a line of blanks is
// still a record. The case with a NUL passes explicit lengths, because a plain literal would be
// cut at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Facts, CsvRecords,
    ::testing::Values(
        RecordCase{"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        RecordCase{"no_final_newline", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        RecordCase{"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        RecordCase{"final_cr_dropped", "a,b\r", {{"a", "b"}}},
        RecordCase{"lone_cr_is_data", "a\rb,c\n", {{"a\rb", "c"}}},
        RecordCase{"cr_before_crlf_is_data", "a\r\r\n", {{"a\r"}}},
        RecordCase{"empty_lines_skipped", "\n\na\n\r\n\nb\n", {{"a"}, {"b"}}},
        RecordCase{"blank_line_is_record", "   \n", {{"   "}}},
        RecordCase{"ragged", "a\nb,c,d\n,\n", {{"a"}, {"b", "c", "d"}, {"", ""}}},
        RecordCase{"leading_spaces_kept", " a , b\n", {{" a ", " b"}}},
        RecordCase{"quoted_delimiter", "\"a,b\",c\n", {{"a,b", "c"}}},
        RecordCase{"doubled_quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        RecordCase{"quoted_newline", "\"a\nb\",c\nd\n", {{"a\nb", "c"}, {"d"}}},
        RecordCase{"quoted_crlf_becomes_lf", "\"a\r\nb\"\r\nc\r\n", {{"a\nb"}, {"c"}}},
        RecordCase{"quoted_empty_line_kept", "\"a\n\nb\"\n", {{"a\n\nb"}}},
        RecordCase{"quoted_at_end_without_newline", "x,\"y\"", {{"x", "y"}}},
        RecordCase{"quoted_then_final_cr", "\"y\"\r", {{"y"}}},
        RecordCase{"empty_quoted", "\"\",\"\"\n", {{"", ""}}},
        RecordCase{"nul_and_invalid_bytes", std::string("a\0b,\xff\xfe\n", 7), {{std::string("a\0b", 3), "\xff\xfe"}}},
        RecordCase{"bom_stays", "\xEF\xBB\xBFnpa,nxx\n", {{"\xEF\xBB\xBFnpa", "nxx"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, TabDelimiterLeavesCommasInFields) {
  // With a tab as delimiter a comma is plain data, and a tab inside quotes does not split the
  // field.
  Outcome out = readAll("202\t302,1\n\"a\tb\"\tc\n", '\t');
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.records, (Records{{"202", "302,1"}, {"a\tb", "c"}}));
}

TEST(CsvReader, EmptyInputHasNoRecord) {
  // The last text ends in a lone "\r", which counts as a line end at the end of input and so
  // yields no record.
  for (const char* text : {"", "\n", "\r\n\n", "\n\r"}) {
    Outcome out = readAll(text);
    EXPECT_TRUE(out.records.empty()) << text;
    EXPECT_EQ(out.error, "") << text;
  }
}

// recordsBefore is the number of complete records expected ahead of the fault; the faulty record
// itself is never delivered.
struct ErrorCase {
  const char* name;
  std::string input;
  std::string error;
  size_t recordsBefore;
};

class CsvErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CsvErrors, NamesLineAndColumn) {
  const ErrorCase& c = GetParam();
  Outcome out = readAll(c.input);
  EXPECT_EQ(out.error, c.error);
  EXPECT_EQ(out.records.size(), c.recordsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CsvErrors,
    ::testing::Values(
        ErrorCase{"bare_quote", "ab\"c\n", "parse error on line 1, column 3: bare \" in non-quoted-field", 0},
        ErrorCase{"bare_quote_second_field", "x\n\nab,c\"d\n",
                  "parse error on line 3, column 5: bare \" in non-quoted-field", 1},
        ErrorCase{"bare_quote_after_space", "a, \"b\"\n", "parse error on line 1, column 4: bare \" in non-quoted-field",
                  0},
        ErrorCase{"stray_quote_in_quoted", "\"ab\"c\n",
                  "parse error on line 1, column 4: extraneous or missing \" in quoted-field", 0},
        ErrorCase{"stray_quote_on_later_line", "\"a\nb\"c,d\n",
                  "record on line 1; parse error on line 2, column 2: extraneous or missing \" in quoted-field", 0},
        ErrorCase{"bare_quote_after_multiline_field", "\"a\nb\",x\"\n",
                  "record on line 1; parse error on line 2, column 5: bare \" in non-quoted-field", 0},
        ErrorCase{"unclosed_without_newline", "a\n\"abc",
                  "parse error on line 2, column 5: extraneous or missing \" in quoted-field", 1},
        ErrorCase{"unclosed_with_newline", "\"abc\n",
                  "parse error on line 1, column 6: extraneous or missing \" in quoted-field", 0},
        ErrorCase{"unclosed_crlf_counts_one_byte", "\"abc\r\n",
                  "parse error on line 1, column 6: extraneous or missing \" in quoted-field", 0},
        ErrorCase{"unclosed_final_cr_dropped", "\"abc\r",
                  "parse error on line 1, column 5: extraneous or missing \" in quoted-field", 0},
        ErrorCase{"unclosed_over_lines", "x\n\"a\nbc\n",
                  "record on line 2; parse error on line 3, column 4: extraneous or missing \" in quoted-field", 1},
        ErrorCase{"unclosed_over_empty_lines", "\"a\n\n",
                  "record on line 1; parse error on line 2, column 2: extraneous or missing \" in quoted-field", 0},
        ErrorCase{"unclosed_right_after_quote", "\"",
                  "parse error on line 1, column 2: extraneous or missing \" in quoted-field", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvReader, LimitStopsBeforeRecordStartingThere) {
  const std::string text = "a\n\nb\nc\n";
  CsvReader reader(text, ',');
  // "a" starts at offset 0, below the limit of 3, so it is read and leaves the reader at the empty
  // line at offset 2.
  ASSERT_EQ(reader.next(3), CsvReader::Status::Record);
  EXPECT_EQ(reader.fields()[0], "a");
  EXPECT_EQ(reader.next(3), CsvReader::Status::End);  // "b" starts at offset 3
  // The End above is not final: without a limit the reader goes on from where it stopped.
  ASSERT_EQ(reader.next(), CsvReader::Status::Record);
  EXPECT_EQ(reader.fields()[0], "b");
  EXPECT_EQ(reader.recordLine(), 3);
  EXPECT_EQ(reader.offset(), 5u);
}

}  // namespace
}  // namespace tessaly
