#pragma once
// One CSV field as the export files write it: quoted when it holds , " CR or LF, begins with
// white space or is exactly "\.", with its quotes doubled; written through a pointer into room
// made beforehand.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "unicode_text.h"

namespace tessaly {

// True when a byte of the word is one of , " CR LF: eight bytes a step, and a cell's length
// is a step or two.
inline bool holdsSpecialByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return (zeroByte(word ^ (kOnes * ',')) | zeroByte(word ^ (kOnes * '"')) | zeroByte(word ^ (kOnes * '\r')) |
          zeroByte(word ^ (kOnes * '\n'))) != 0;
}

inline bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.size() == 2 && field == "\\.") return true;
  const unsigned char first = static_cast<unsigned char>(field.front());
  // Printable ASCII, what a cell nearly always starts with, is never white space.
  if (first <= 0x20 || first >= 0x7F) {
    if (first < 0x80 ? isUnicodeSpace(first) : startsWithSpace(field)) return true;
  }
  size_t at = 0;
  for (; at + 8 <= field.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, field.data() + at, 8);
    if (holdsSpecialByte(word)) return true;
  }
  // Byte by byte: a copy of fewer than eight bytes would cost a call to memcpy.
  for (; at < field.size(); ++at) {
    const char c = field[at];
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// The most bytes putField writes for a field: every byte a doubled quote, and two around.
inline size_t fieldRoom(std::string_view field) { return 2 * field.size() + 2; }

inline char* putBytes(char* p, std::string_view bytes) {
  if (bytes.empty()) return p;  // an empty view may have no data, which memcpy must not get
  std::memcpy(p, bytes.data(), bytes.size());
  return p + bytes.size();
}

inline char* putField(char* p, std::string_view field) {
  if (!needsQuotes(field)) return putBytes(p, field);
  *p++ = '"';
  for (char c : field) {
    *p++ = c;
    if (c == '"') *p++ = '"';
  }
  *p++ = '"';
  return p;
}

}  // namespace tessaly
