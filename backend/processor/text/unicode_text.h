#pragma once
// Unicode rules shared by the engine and the export: white space, trimming, lower-casing,
// case folding and repair of invalid UTF-8. Invalid bytes are never white space and never
// change case.
#include <string>
#include <string_view>

namespace tessaly {

// U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000. Not U+200B, not U+FEFF.
bool isUnicodeSpace(char32_t c);

// Drops Unicode white space at both ends.
std::string_view trimSpaceDecoding(std::string_view text);
inline std::string_view trimSpace(std::string_view text) {
  // The usual cell ends in visible ASCII at both sides: nothing to trim, nothing to decode.
  if (!text.empty()) {
    const unsigned char first = static_cast<unsigned char>(text.front());
    const unsigned char last = static_cast<unsigned char>(text.back());
    if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
  }
  return trimSpaceDecoding(text);
}
bool startsWithSpace(std::string_view text);

// Simple lower-case mapping, one code point at a time.
std::string lowerCase(std::string_view text);
// Simple case folding: two texts are equal "without regard to letter case" when their
// folded forms are equal.
std::string foldCase(std::string_view text);
bool equalFold(std::string_view a, std::string_view b);

bool isValidUtf8(std::string_view text);
// Each maximal ill-formed subsequence becomes one U+FFFD.
std::string toValidUtf8(std::string_view text);

// One step of UTF-8 decoding. Returns the length consumed (at least 1 unless at the end);
// `valid` tells whether it was a well-formed character. For an ill-formed sequence the length
// is that of its maximal subpart.
struct Utf8Step {
  char32_t codePoint;
  unsigned length;
  bool valid;
};
Utf8Step decodeUtf8(std::string_view text, size_t pos);

}  // namespace tessaly
