/*
 * Pins down how a region, city or carrier name becomes the name of an export file. The name is
 * first cleaned to a part of at most 80 characters, then put into the pattern of its mode, and the
 * result is claimed from a FileNameBook, which numbers names that coincide. The part is limited in
 * characters but the finished name in bytes, so a part of legal length can still be cut later. The
 * book remembers what it has given out, so its answers depend on the order of the claims.
 */
#include <gtest/gtest.h>

#include <string>

#include "export_names.h"

namespace tessaly {
namespace {

TEST(SanitizeFilePart, CleansNames) {
  // Each of these characters takes three bytes in UTF-8, so the expected 80 * 3 bytes show that
  // the limit counts characters.
  const std::string han100 = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "城";
    return s;
  }();
  // White space is trimmed before other characters are replaced: three blanks leave nothing and
  // get the fallback name, while "/" becomes "_". The cut comes after runs of blanks are joined,
  // so 79 x, two blanks and "yz" end in a single underscore.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"LOS ANGELES", "LOS_ANGELES"},
      {"AT&T / Mobility", "AT&T___Mobility"},
      {"two   words", "two_words"},
      {"   ", "未命名"},
      {"", "未命名"},
      {"\u3000 CA \u00a0", "CA"},
      {"a\u2003\u3000b", "a_b"},
      {"\\/:*?\"<>|x", "_________x"},
      {"a\tb", "a_b"},          // the tab is replaced, not taken as white space
      {"a \t b", "a___b"},      // blank, replaced tab, blank
      {"a\r\n\r\nb", "a____b"},
      {"..", ".."},
      {std::string("a\0b", 3), "a_b"},
      {"/", "_"},
      {"未识别", "未识别"},
      {std::string(200, 'x'), std::string(80, 'x')},
      {han100, han100.substr(0, 80 * 3)},
      {std::string(79, 'x') + "  yz", std::string(79, 'x') + "_"},
      // Invalid UTF-8: one U+FFFD per maximal ill-formed sequence, as the listed path shows it.
      {"Caf\xE9 Sud", "Caf\uFFFD_Sud"},
      {"\xF0\x9F\x98", "\uFFFD"},
      {"a\xC0\xAF" "b\xFF", "a\uFFFD\uFFFDb\uFFFD"},
      {std::string(79, 'x') + "\xFF\xFEz", std::string(79, 'x') + "\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeFilePart(c.in), c.out) << "input: " << c.in;
}

TEST(ExportFileName, FollowsThePatterns) {
  EXPECT_EQ(exportFileName(ExportMode::Full, "20260720", "", "csv"), "quorvel_20260720_完整结果.csv");
  EXPECT_EQ(exportFileName(ExportMode::Merged, "20260720", "", "txt"), "quorvel_20260720_勾选地区合并.txt");
  EXPECT_EQ(exportFileName(ExportMode::Separate, "20260720", "未识别", "csv"), "quorvel_20260720_未识别.csv");
  EXPECT_EQ(exportFileName(ExportMode::ByCity, "20260720", "LOS_ANGELES", "txt"),
            "quorvel_20260720_城市_LOS_ANGELES.txt");
  EXPECT_EQ(exportFileName(ExportMode::ByCarrier, "20260720", "AT&T___Mobility", "csv"),
            "quorvel_20260720_运营商_AT&T___Mobility.csv");
  // Modes are matched with their case, and an unknown one falls back to Merged.
  EXPECT_EQ(exportModeOf("Full"), ExportMode::Merged);
  EXPECT_EQ(exportModeOf(""), ExportMode::Merged);
  EXPECT_EQ(exportModeOf("by_carrier"), ExportMode::ByCarrier);
}

// The prefix takes 27 bytes, the 80 characters 240 and ".csv" 4, together 271. At most 74
// characters fit into 255 bytes.
TEST(ExportFileName, LongNamesAreCutAtACodePointToFitAFileName) {
  std::string han80;
  for (int i = 0; i < 80; ++i) han80 += "城";
  const std::string name = exportFileName(ExportMode::ByCarrier, "20260720", han80, "csv");
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.substr(name.size() - 4), ".csv");
  const std::string stem = name.substr(0, name.size() - 4);
  EXPECT_EQ((stem.size() - std::string("quorvel_20260720_运营商_").size()) % 3, 0u) << "cut inside a character";

  FileNameBook book;
  EXPECT_EQ(book.claim(name), name);
  const std::string second = book.claim(name);
  // The suffix " (2)" adds four bytes, so a name near the limit has to be shortened again to make
  // room.
  EXPECT_LE(second.size(), 255u);
  EXPECT_NE(second, name);
  EXPECT_EQ(second.substr(second.size() - 8), " (2).csv");
}

TEST(FileNameBook, NumbersNamesThatCoincideWithoutRegardToCase) {
  FileNameBook book;
  EXPECT_EQ(book.claim("q_Miami.csv"), "q_Miami.csv");
  EXPECT_EQ(book.claim("q_MIAMI.csv"), "q_MIAMI (2).csv");
  EXPECT_EQ(book.claim("q_miami.csv"), "q_miami (3).csv");
  EXPECT_EQ(book.claim("q_Straße.csv"), "q_Straße.csv");
  EXPECT_EQ(book.claim("q_STRASSE.csv"), "q_STRASSE.csv");  // simple folding keeps ß apart from SS
  // Numbered names count as taken too: this one coincides with the "q_MIAMI (2).csv" given above.
  EXPECT_EQ(book.claim("q_Miami (2).csv"), "q_Miami (2) (2).csv");
  EXPECT_EQ(book.claim("q_miami.CSV"), "q_miami (4).CSV");  // goes on from the last number given
}

TEST(FileNameBook, ManyCoincidingNamesCostOneProbeEach) {
  FileNameBook book;
  constexpr size_t kNames = 3000;
  for (size_t i = 1; i <= kNames; ++i) {
    const std::string got = book.claim(i % 2 ? "q_Miami.csv" : "q_MIAMI.csv");
    EXPECT_EQ(got, i == 1 ? "q_Miami.csv" : std::string(i % 2 ? "q_Miami" : "q_MIAMI") + " (" + std::to_string(i) + ").csv");
  }
  // Restarting at " (2)" for each name would try about kNames² / 2 candidates.
  EXPECT_LE(book.probes(), 2 * kNames);
}

}  // namespace
}  // namespace tessaly
