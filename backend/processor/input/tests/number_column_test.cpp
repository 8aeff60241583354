/*
 * Pins down how the phone column of an input is found and how a row is then read with it. A table
 * of header, setting and expected position drives resolveNumberColumn. The other tests take a
 * phone cell from a row by such a position and turn a row into a map keyed by header names.
 */
#include "number_column.h"

#include <gtest/gtest.h>

#include "input_rows.h"

namespace tessaly {
namespace {

struct ColumnCase {
  Row header;
  const char* numberColumn;
  // Counted from zero; -1 means no column fits, and pickPhoneCandidate given -1 searches the row
  // instead.
  int position;
};

class ResolveColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ResolveColumn, FindsThePosition) {
  EXPECT_EQ(resolveNumberColumn(GetParam().header, GetParam().numberColumn), GetParam().position);
}

// A named column is compared without regard to case and with the header cell trimmed, but the
// setting is not: "cell" finds " Cell ", while " phone" finds nothing. "first" gives 0 even for a
// header without cells.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveColumn,
    ::testing::Values(ColumnCase{{"phone"}, "auto", 0}, ColumnCase{{"phone"}, "first", 0},
                      ColumnCase{{"phone"}, "phone", 0}, ColumnCase{{"phone"}, "number", -1},
                      ColumnCase{{"Name", "Mobile", "Email"}, "auto", 1},
                      ColumnCase{{"Name", "Mobile Number"}, "auto", -1}, ColumnCase{{"Name", "Telephone"}, "", 1},
                      ColumnCase{{"手机号码"}, " AUTO ", 0}, ColumnCase{{"column_1", "column_2"}, "auto", -1},
                      ColumnCase{{"column_1", "column_2"}, "phone", -1}, ColumnCase{{"Name", "x"}, "first", 0},
                      ColumnCase{{"id", "phone"}, "PHONE", 1}, ColumnCase{{"id", "phone"}, "Phone", 1},
                      ColumnCase{{"id", "phone"}, " phone", -1}, ColumnCase{{"id", " Cell "}, "cell", 1},
                      // "auto" looks at cells lower-cased but not trimmed
                      ColumnCase{{"id", " tel"}, "auto", -1}, ColumnCase{{"name", "tel"}, "auto", 1},
                      ColumnCase{{}, "first", 0}));

TEST(PickPhoneCandidate, PositionOrSearch) {
  const Row row{" John ", " 202-302-1234 ", "2125550100"};
  EXPECT_EQ(pickPhoneCandidate(row, 0), "John");         // a position is taken even when not a number
  EXPECT_EQ(pickPhoneCandidate(row, 1), "202-302-1234");
  EXPECT_EQ(pickPhoneCandidate(row, -1), "202-302-1234");  // the first cell that normalises
  EXPECT_EQ(pickPhoneCandidate(row, 7), "202-302-1234");   // past the row's end: search
  EXPECT_EQ(pickPhoneCandidate(Row{"John", "Smith"}, -1), "John");
  EXPECT_EQ(pickPhoneCandidate(Row{}, -1), "");
  // Twelve digits do not normalise, so the search finds nothing and falls back to the first cell.
  EXPECT_EQ(pickPhoneCandidate(Row{"x", "1 1 202 302 1234"}, -1), "x");
}

TEST(MapOriginalColumns, NamesCellsByHeader) {
  EXPECT_TRUE(mapOriginalColumns({"phone"}, {"1"}, false).empty());
  using Table = std::map<std::string, std::string>;
  EXPECT_EQ(mapOriginalColumns({"phone", "city", "phone"}, {"1", "2", "3"}, true),
            (Table{{"phone", "3"}, {"city", "2"}}));
  // Generated names count from one: "y" is the second cell, hence column_2, and "w" lies past the
  // header, hence column_4.
  EXPECT_EQ(mapOriginalColumns({"a", "", "c"}, {"x", "y", "z", "w"}, true),
            (Table{{"a", "x"}, {"column_2", "y"}, {"c", "z"}, {"column_4", "w"}}));
  EXPECT_EQ(mapOriginalColumns({"a", "b", "c"}, {" x "}, true), (Table{{"a", " x "}}));
  EXPECT_EQ(mapOriginalColumns({"a", " \t"}, {"1", "2"}, true), (Table{{"a", "1"}, {"column_2", "2"}}));
  EXPECT_TRUE(mapOriginalColumns({"a"}, {}, true).empty());
}

}  // namespace
}  // namespace tessaly
