/*
 * Checks the reduction of free-form phone text to ten US digits, and the reason given when that
 * fails. The table drives NormalizeUSNumber through both outcomes. A second test compares the
 * digit count and value from checkPhone with a regular expression that strips non-digits, over
 * inputs with multi-byte and broken UTF-8.
 */
#include "phone_number.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tessaly {
namespace {

struct NormalizeCase {
  std::string input;
  std::string digits;  // expected digits, or
  std::string error;   // expected error
};

class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalize, GivesDigitsOrTheReason) {
  const NormalizeCase& c = GetParam();
  auto result = NormalizeUSNumber(c.input);
  // An empty expected error marks a success case, so a row of the table fills in either digits or
  // error.
  if (c.error.empty()) {
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(*result.value, c.digits);
  } else {
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, c.error);
  }
}

// Length is judged before the prefix, and a leading 1 is dropped only from eleven digits: "1 002
// 302 1234" becomes 0023021234 and fails on its prefix, while "22023021234" keeps all eleven and
// fails on length. One byte order mark alone counts as empty; two leave something to filter and
// report length 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Normalize,
    ::testing::Values(
        NormalizeCase{"+1 (202) 302-1234", "2023021234", ""}, NormalizeCase{"202.302.1234", "2023021234", ""},
        NormalizeCase{"12023021234", "2023021234", ""},
        NormalizeCase{"\xEF\xBB\xBF  2023021234 \xE3\x80\x80", "2023021234", ""},
        NormalizeCase{"\xC2\xA0 2023021234\xE2\x80\xAF", "2023021234", ""},
        NormalizeCase{"   \t ", "", "empty phone number"}, NormalizeCase{"", "", "empty phone number"},
        NormalizeCase{"\xEF\xBB\xBF", "", "empty phone number"},
        NormalizeCase{"\xEF\xBB\xBF\xEF\xBB\xBF", "", "invalid phone length: 0"},
        NormalizeCase{"abc", "", "invalid phone length: 0"},
        NormalizeCase{"202-302-123", "", "invalid phone length: 9"},
        NormalizeCase{"22023021234", "", "invalid phone length: 11"},
        NormalizeCase{"1 1 202 302 1234", "", "invalid phone length: 12"},
        NormalizeCase{"(102) 302-1234", "", "invalid us phone prefix"},
        NormalizeCase{"202-102-1234", "", "invalid us phone prefix"},
        NormalizeCase{"1 002 302 1234", "", "invalid us phone prefix"},
        NormalizeCase{"202 302 1234 ext 5", "", "invalid phone length: 11"},
        // Full-width and Arabic-Indic digits are not ASCII digits.
        NormalizeCase{"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x91\xEF\xBC"
                      "\x92\xEF\xBC\x93\xEF\xBC\x94",
                      "", "invalid phone length: 0"},
        NormalizeCase{"\xD9\xA2\xD9\xA0\xD9\xA2 2023021234", "2023021234", ""},
        // Invalid bytes and a zero-width space are not white space, but they are not digits either.
        NormalizeCase{"\xff" "2023021234\xfe", "2023021234", ""},
        NormalizeCase{"\xE2\x80\x8B" "2023021234", "2023021234", ""},
        NormalizeCase{std::string("202\0" "302\0" "1234", 12), "2023021234", ""},
        NormalizeCase{std::string(40, '9'), "", "invalid phone length: 40"}));

// The digit filter must keep exactly what removing every match of \D+ keeps.
TEST(NormalizeDigits, MatchesRemovingNonDigitRuns) {
  const std::regex nonDigit("\\D+");
  const std::string inputs[] = {
      "+1 (202) 302-1234",
      "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93"
      "\xEF\xBC\x94\xEF\xBC\x95",
      "2\xC3" "02\xE2\x82" "3021234",
      "\xF0\x9F\x93\x9E 202 302 1234",
      "202\xD9\xA3" "3021234\xDB\xB5",
      "abc2def0ghi2 3 0 2 1 2 3 4",
      std::string("2\0" "0\0" "2\0" "3021234", 13),
      "1-800-FLOWERS",
      "\x80\x81\x82" "1" "\xC0\xAF" "2023021234",
  };
  for (const std::string& input : inputs) {
    const std::string kept = std::regex_replace(input, nonDigit, "");
    const PhoneDigits check = checkPhone(input);
    // Mirrors the dropped country code: eleven kept digits starting with 1 count as ten.
    // "1-800-FLOWERS" keeps only 1800, so its count stays 4.
    const size_t expectedCount = (kept.size() == 11 && kept[0] == '1') ? 10 : kept.size();
    EXPECT_EQ(check.digitCount, expectedCount) << input;
    if (check.check == PhoneCheck::Ok) {
      // The digits are held as a number, and to_string prints no leading zeros; the comparison
      // works because an accepted number does not start with 0. Taking the last ten kept digits
      // skips a leading 1, and the Ok check ensures there are at least ten to take.
      EXPECT_EQ(std::to_string(check.digits), kept.substr(kept.size() - 10)) << input;
    }
  }
}

}  // namespace
}  // namespace tessaly
