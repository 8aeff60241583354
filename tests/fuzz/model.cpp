/*
 * Computes, from raw bytes, the answers that the fuzz targets expect of the engine. The text
 * helpers rest on decode, which splits bytes into code points; normaliseNumber and readInput build
 * on those helpers. readCsv works on single bytes instead and reports a fault through its failure
 * text, which readInput passes on. The functions keep no state between calls, so they can be
 * called in any order.
 */
#include "model.h"

#include <utf8proc.h>

namespace fuzzmodel {
namespace {

// One decoded character: a code point, or an invalid byte (utf8proc's decoder, not the engine's).
struct Char {
  size_t begin;
  size_t length;
  bool valid;
  char32_t codePoint;
};

// The entries follow one another without gaps, so their lengths add up to the size of the text and
// trim can cut at their offsets.
std::vector<Char> decode(std::string_view text) {
  std::vector<Char> out;
  size_t pos = 0;
  while (pos < text.size()) {
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                                    static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
    // An undecodable position uses up one byte, so the loop moves on and picks up valid text again
    // right after it: "\xFFa" gives an invalid entry, then 'a'.
    if (n <= 0) {
      out.push_back({pos, 1, false, 0});
      pos += 1;
    } else {
      out.push_back({pos, static_cast<size_t>(n), true, static_cast<char32_t>(cp)});
      pos += static_cast<size_t>(n);
    }
  }
  return out;
}

// The end of the data counts as a line end. A '\r' followed by anything but '\n' is ordinary text,
// so "a\rb" is one field.
bool atLineEnd(std::string_view d, size_t p) {
  return p >= d.size() || d[p] == '\n' || (d[p] == '\r' && (p + 1 == d.size() || d[p + 1] == '\n'));
}

// Call it only where atLineEnd holds, otherwise it would swallow a '\r' that belongs to a field.
// At the end of the data it does nothing.
void skipLineEnd(std::string_view d, size_t& p) {
  if (p < d.size() && d[p] == '\r') ++p;
  if (p < d.size() && d[p] == '\n') ++p;
}

}  // namespace

CsvText readCsv(std::string_view d, char delimiter) {
  CsvText out;
  // Dropping the records already read makes a fault on the last line reject the whole text.
  auto fail = [&](const char* what) {
    out.records.clear();
    out.failure = what;
    return out;
  };
  size_t p = 0;
  while (p < d.size()) {
    if (atLineEnd(d, p)) {  // a line that holds nothing
      skipLineEnd(d, p);
      continue;
    }
    Record record;
    // A delimiter ends the field but not the record, so another field is always read after it:
    // "a," gives "a" and an empty field.
    for (bool recordDone = false; !recordDone;) {
      std::string field;
      if (p < d.size() && d[p] == '"') {
        ++p;
        for (;;) {
          if (p >= d.size()) return fail("extraneous or missing \" in quoted-field");
          if (d[p] == '"') {
            // A doubled quote stands for one: "a""b" in quotes reads as a"b.
            if (p + 1 < d.size() && d[p + 1] == '"') {
              field += '"';
              p += 2;
              continue;
            }
            ++p;
            // Only a delimiter or a line end may follow the closing quote.
            if (p < d.size() && d[p] == delimiter) {
              ++p;
            } else if (atLineEnd(d, p)) {
              skipLineEnd(d, p);
              recordDone = true;
            } else {
              return fail("extraneous or missing \" in quoted-field");
            }
            break;
          }
          if (d[p] == '\r' && p + 1 < d.size() && d[p + 1] == '\n') {
            field += '\n';
            p += 2;
            continue;
          }
          field += d[p++];
        }
      } else {
        for (;;) {
          if (atLineEnd(d, p)) {
            skipLineEnd(d, p);
            recordDone = true;
            break;
          }
          // A quote opens a quoted field only as the first byte, so even a space before it leads
          // to this fault.
          if (d[p] == '"') return fail("bare \" in non-quoted-field");
          if (d[p] == delimiter) {
            ++p;
            break;
          }
          field += d[p++];
        }
      }
      record.push_back(std::move(field));
    }
    out.records.push_back(std::move(record));
  }
  return out;
}

bool isSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The result points into the caller's bytes and must not outlive them. Working on decoded
// characters lets multi-byte spaces such as U+3000 go whole.
std::string_view trim(std::string_view text) {
  const std::vector<Char> chars = decode(text);
  size_t first = 0, last = chars.size();
  while (first < last && chars[first].valid && isSpace(chars[first].codePoint)) ++first;
  while (last > first && chars[last - 1].valid && isSpace(chars[last - 1].codePoint)) --last;
  // Covers empty and all-space text, where no character is left to take offsets from.
  if (first == last) return {};
  const size_t begin = chars[first].begin, end = chars[last - 1].begin + chars[last - 1].length;
  return text.substr(begin, end - begin);
}

bool isBlank(std::string_view text) { return trim(text).empty(); }

std::string lower(std::string_view text) {
  std::string out;
  for (const Char& c : decode(text)) {
    if (!c.valid) {
      out += text[c.begin];
      continue;
    }
    // Four bytes are the most that UTF-8 needs for a code point. The lower-case form may differ in
    // length from the original.
    utf8proc_uint8_t buffer[4];
    const auto n = utf8proc_encode_char(utf8proc_tolower(static_cast<utf8proc_int32_t>(c.codePoint)), buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
  }
  return out;
}

Normalised normaliseNumber(std::string_view text) {
  // Removed before the blank test, so text that is only a BOM counts as empty.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (isBlank(text)) return {false, "empty phone number"};
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  // "+1 (212) 555-0100" leaves 12125550100, which becomes 2125550100. Eleven digits with another
  // first digit fail the length test.
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  if (digits.size() != 10) return {false, "invalid phone length: " + std::to_string(digits.size())};
  // The length test above keeps both indexes in range. 2121550100 fails here because its fourth
  // digit is below 2.
  if (digits[0] < '2' || digits[3] < '2') return {false, "invalid us phone prefix"};
  return {true, digits};
}

InputModel readInput(std::string_view data, bool txt) {
  InputModel out;
  CsvText csv = readCsv(data, txt ? '\t' : ',');
  if (!csv.failure.empty()) {
    out.failed = true;
    out.failure = csv.failure;
    return out;
  }
  auto blank = [](const Record& r) {
    std::string joined;
    for (const auto& f : r) joined += f;
    return r.empty() || isBlank(joined);
  };
  if (txt) {
    // No line is taken as a header, and a file without rows is no failure here, unlike in the CSV
    // branch.
    out.header = {"phone"};
    for (const Record& r : csv.records) {
      if (blank(r)) continue;
      std::string cell;
      // Tabs split the line, and the pieces are rejoined with single spaces: "a\tb" becomes "a b".
      for (size_t i = 0; i < r.size(); ++i) cell += (i ? " " : "") + r[i];
      out.rows.push_back({cell});
    }
    return out;
  }
  if (csv.records.empty()) {
    out.failed = true;
    out.failure = "输入文件为空";
    return out;
  }
  // Cleaning a copy leaves the first record untouched in case it turns out to be data.
  Record cleaned = csv.records[0];
  if (!cleaned.empty() && cleaned[0].rfind("\xEF\xBB\xBF", 0) == 0) cleaned[0].erase(0, 3);
  bool header = false;
  for (std::string& cell : cleaned) {
    cell = std::string(trim(cell));
    const std::string l = lower(cell);
    // One matching cell is enough: "Full Name" makes the row a header, while "2125550100,Austin"
    // does not.
    if (l == "phone" || l == "mobile" || l == "tel" || l.find("phone") != std::string::npos ||
        l.find("name") != std::string::npos || l.find("号码") != std::string::npos)
      header = true;
  }
  size_t first = 0;
  if (header) {
    out.header = cleaned;
    first = 1;
  } else {
    // The first record stays a data row, and the names count from 1 up to its width, whatever the
    // later rows hold.
    for (size_t i = 1; i <= csv.records[0].size(); ++i) out.header.push_back("column_" + std::to_string(i));
  }
  for (size_t i = first; i < csv.records.size(); ++i)
    if (!blank(csv.records[i])) out.rows.push_back(csv.records[i]);
  return out;
}

}  // namespace fuzzmodel
