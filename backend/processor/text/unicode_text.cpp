/*
 * Decodes UTF-8 and builds trimming, case mapping, comparison and repair on top of it. decodeUtf8
 * is the common step: it reports a code point, the bytes used and whether they were well formed,
 * and callers advance by that length. The case functions share one loop that takes the mapping as
 * a parameter, with utf8proc supplying the data beyond ASCII. No state is kept between calls.
 */
#include "unicode_text.h"

#include <utf8proc.h>

namespace tessaly {
namespace {

bool inRange(unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; }

// Picks the shortest form for the code point: U+00DF is below 0x800 and becomes 0xC0 | 3 and 0x80
// | 0x1F, the bytes C3 9F.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Maps every well-formed character through `map`, copying ill-formed bytes unchanged.
template <class Map>
std::string mapCodePoints(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      // The result is written as a single byte, so a mapping must send ASCII to ASCII; both
      // mappings used here do.
      out.push_back(static_cast<char>(map(b)));
      ++pos;
      continue;
    }
    Utf8Step step = decodeUtf8(text, pos);
    if (step.valid) {
      appendUtf8(out, map(step.codePoint));
    } else {
      out.append(text.substr(pos, step.length));
    }
    pos += step.length;
  }
  return out;
}

char32_t simpleLower(char32_t c) { return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))); }

// utf8proc only knows full case folding. Where that is one code point it is also the simple
// folding; where it expands, the simple folding is the simple lower-case mapping, except for
// U+0130, which has no simple folding at all.
char32_t simpleFold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  utf8proc_int32_t buffer[4];
  int lastBoundClass = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), buffer, 4,
                                               UTF8PROC_CASEFOLD, &lastBoundClass);
  // Sharp s (U+00DF) folds to "ss", so n is 2 and the lower-case mapping below returns it
  // unchanged.
  if (n == 1) return static_cast<char32_t>(buffer[0]);
  if (c == 0x130) return c;
  return simpleLower(c);
}

}  // namespace

Utf8Step decodeUtf8(std::string_view text, size_t pos) {
  // pos must not exceed the text's size, or this subtraction wraps around. At the end the length
  // is 0, so a caller that loops must test for the end itself.
  const size_t left = text.size() - pos;
  if (left == 0) return {0, 0, false};
  auto at = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char b0 = at(0);
  if (b0 < 0x80) return {b0, 1, true};
  unsigned need;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  char32_t cp;
  if (inRange(b0, 0xC2, 0xDF)) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (inRange(b0, 0xE0, 0xEF)) {
    need = 2;
    cp = b0 & 0x0F;
    // The narrowed second byte rules out forms that are not valid UTF-8: E0 and F0 would allow
    // overlong encodings, ED surrogates, and F4 values above U+10FFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (inRange(b0, 0xF0, 0xF4)) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or F5 and above cannot start a character, so it is
    // consumed alone.
    return {0xFFFD, 1, false};
  }
  for (unsigned i = 1; i <= need; ++i) {
    if (i >= left) return {0xFFFD, i, false};
    unsigned char b = at(i);
    bool ok = i == 1 ? inRange(b, lo, hi) : inRange(b, 0x80, 0xBF);
    // The offending byte is not part of the length, so the next step starts at it: E2 82 41 gives
    // an invalid step of 2, then "A".
    if (!ok) return {0xFFFD, i, false};
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, need + 1, true};
}

bool isUnicodeSpace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  // Settles the rest of ASCII and the controls up to U+0084 before the switch.
  if (c < 0x85) return false;
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool startsWithSpace(std::string_view text) {
  Utf8Step step = decodeUtf8(text, 0);
  // Empty text gives length 0 and therefore false.
  return step.length > 0 && step.valid && isUnicodeSpace(step.codePoint);
}

// Returns a view into the given text, so it lives no longer than that text. Text made up entirely
// of white space gives an empty view, since the second loop stops at begin.
std::string_view trimSpaceDecoding(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[begin]);
    if (b < 0x80) {
      if (b == 0x20 || (b >= 0x09 && b <= 0x0D)) {
        ++begin;
        continue;
      }
      break;
    }
    Utf8Step step = decodeUtf8(text, begin);
    // An ill-formed byte ends the trimming, which keeps a lone A0 byte although U+00A0 is a space.
    if (!step.valid || !isUnicodeSpace(step.codePoint)) break;
    begin += step.length;
  }
  size_t end = text.size();
  while (end > begin) {
    unsigned char b = static_cast<unsigned char>(text[end - 1]);
    if (b < 0x80) {
      if (b == 0x20 || (b >= 0x09 && b <= 0x0D)) {
        --end;
        continue;
      }
      break;
    }
    // Every non-ASCII space is two or three bytes long. Lead bytes are never continuation
    // bytes, so a well-formed character found here is the one forward decoding would see.
    bool trimmed = false;
    for (size_t len = 2; len <= 3 && !trimmed; ++len) {
      if (end - begin < len) break;
      // The text is cut at end so that bytes already trimmed cannot complete a character. For a
      // tail of E3 80 80, two bytes do not decode, and three give U+3000, which is removed.
      Utf8Step step = decodeUtf8(text.substr(0, end), end - len);
      // The length must match exactly; a shorter character would leave other bytes between it and
      // the end.
      if (step.valid && step.length == len && isUnicodeSpace(step.codePoint)) {
        end -= len;
        trimmed = true;
      }
    }
    if (!trimmed) break;
  }
  return text.substr(begin, end - begin);
}

std::string lowerCase(std::string_view text) { return mapCodePoints(text, simpleLower); }

std::string foldCase(std::string_view text) { return mapCodePoints(text, simpleFold); }

// Folds both texts in full before comparing, so each call builds two strings.
bool equalFold(std::string_view a, std::string_view b) { return foldCase(a) == foldCase(b); }

bool isValidUtf8(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    Utf8Step step = decodeUtf8(text, pos);
    if (!step.valid) return false;
    pos += step.length;
  }
  return true;
}

std::string toValidUtf8(std::string_view text) {
  std::string out;
  // A replacement takes three bytes and may stand for a single one, so the result can outgrow the
  // input; the reserve is a starting size, not a bound.
  out.reserve(text.size() + 8);
  size_t pos = 0;
  while (pos < text.size()) {
    Utf8Step step = decodeUtf8(text, pos);
    if (step.valid) {
      out.append(text.substr(pos, step.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    pos += step.length;
  }
  return out;
}

}  // namespace tessaly
