/*
 * Converts between UTF-8 and UTF-16 one code point at a time, putting U+FFFD in place of malformed
 * input, so neither direction reports an error.
 */
#include <utf8proc.h>

#include "platform.h"

namespace tessaly::platform {

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t used = utf8proc_iterate(p, static_cast<utf8proc_ssize_t>(left), &cp);
    if (used <= 0) {  // a broken sequence: one byte is dropped for one replacement character
      cp = 0xFFFD;
      used = 1;
    }
    p += used;
    left -= static_cast<size_t>(used);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the top bits 0x3D give 0xD83D, the low ten
      // bits 0x200 give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  // One unit needs at most 3 bytes, and a surrogate pair takes 4 for its two units.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    utf8proc_int32_t cp = text[i];
    const bool high = cp >= 0xD800 && cp <= 0xDBFF;
    // A high surrogate at the very end fails the bounds check and falls through to the replacement
    // below.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // an unpaired surrogate
    }
    utf8proc_uint8_t bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(utf8proc_encode_char(cp, bytes)));
  }
  return out;
}

}  // namespace tessaly::platform
