#include "unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

TEST(UnicodeSpace, IsExactlyTheListedSet) {
  int count = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (!isUnicodeSpace(c)) continue;
    ++count;
    const bool listed = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                        (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                        c == 0x3000;
    EXPECT_TRUE(listed) << std::hex << static_cast<uint32_t>(c);
  }
  EXPECT_EQ(count, 25);
  EXPECT_FALSE(isUnicodeSpace(0x200B));
  EXPECT_FALSE(isUnicodeSpace(0xFEFF));
}

struct TrimCase {
  std::string input;
  std::string expected;
};

class Trim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Trim, DropsUnicodeSpaceAtBothEnds) { EXPECT_EQ(trimSpace(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, Trim,
    ::testing::Values(TrimCase{"  a b \t\r\n", "a b"}, TrimCase{"\xC2\x85" "x" "\xC2\xA0", "x"},
                      TrimCase{"\xE3\x80\x80\xE2\x80\x80x\xE2\x80\x8A\xE1\x9A\x80", "x"},
                      TrimCase{"\xE2\x80\xA8x\xE2\x80\xA9\xE2\x81\x9F", "x"},
                      // Not white space: zero-width space, byte-order mark, invalid bytes.
                      TrimCase{"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
                      TrimCase{"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"}, TrimCase{" \xA0x\xA0 ", "\xA0x\xA0"},
                      // A lone continuation byte before a space-looking tail is not part of it.
                      TrimCase{"x\x80\xA0", "x\x80\xA0"}, TrimCase{"x\xE2\x80", "x\xE2\x80"},
                      TrimCase{" \t ", ""}, TrimCase{"", ""}));

TEST(StartsWithSpace, LooksAtTheFirstCharacter) {
  EXPECT_TRUE(startsWithSpace(" x"));
  EXPECT_TRUE(startsWithSpace("\xE3\x80\x80x"));
  EXPECT_FALSE(startsWithSpace("x "));
  EXPECT_FALSE(startsWithSpace(""));
  EXPECT_FALSE(startsWithSpace("\xA0x"));
}

TEST(LowerCase, SimpleMappingKeepsInvalidBytes) {
  EXPECT_EQ(lowerCase("PHONE Nº"), "phone nº");
  EXPECT_EQ(lowerCase("ÀÉÎ ΣΑΣ ДОМ"), "àéî σασ дом");
  EXPECT_EQ(lowerCase("\xFFPHONE\xC3"), "\xFFphone\xC3");
  EXPECT_EQ(lowerCase("\xC4\xB0"), "i");        // U+0130 lowers to i alone (simple mapping)
  EXPECT_EQ(lowerCase("\xE1\xBA\x9E"), "\xC3\x9F");  // capital sharp s
  EXPECT_EQ(lowerCase("号码"), "号码");
}

TEST(FoldCase, SimpleFolding) {
  EXPECT_EQ(foldCase("Phone"), foldCase("PHONE"));
  EXPECT_EQ(foldCase("\xE2\x84\xAA"), "k");            // Kelvin sign
  EXPECT_EQ(foldCase("\xC3\x9F"), "\xC3\x9F");         // sharp s does not become "ss"
  EXPECT_EQ(foldCase("\xE1\xBA\x9E"), "\xC3\x9F");     // capital sharp s folds to sharp s
  EXPECT_EQ(foldCase("\xC4\xB0"), "\xC4\xB0");         // U+0130 has no simple folding
  EXPECT_EQ(foldCase("\xCF\x82"), foldCase("\xCE\xA3"));  // final sigma and capital sigma
  EXPECT_EQ(foldCase("\xE1\xBE\x88"), "\xE1\xBE\x80");  // U+1F88 folds to U+1F80
  EXPECT_EQ(foldCase("\xFFX"), "\xFFx");
  EXPECT_TRUE(equalFold("Téléphone", "TÉLÉPHONE"));
  EXPECT_FALSE(equalFold("phone", "phones"));
}

TEST(ValidUtf8, ReplacesEachMaximalInvalidSubpart) {
  EXPECT_TRUE(isValidUtf8("ok 号码 \xF0\x9F\x93\x9E"));
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_EQ(toValidUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  // E2 82 is one truncated sequence: one replacement.
  EXPECT_EQ(toValidUtf8("\xE2\x82" "A"), "\xEF\xBF\xBD" "A");
  // Overlong C0 AF: two bytes, each invalid on its own.
  EXPECT_EQ(toValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // Surrogate ED A0 80: ED cannot take A0, so three replacements.
  EXPECT_EQ(toValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  // GBK bytes of "号码" (BA C5 C2 EB).
  EXPECT_EQ(toValidUtf8("\xBA\xC5\xC2\xEB"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(toValidUtf8("\xF0\x9F\x93"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tessaly
