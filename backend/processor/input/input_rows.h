#pragma once
// Reading an input file into a header and data rows, for the TXT and CSV layouts.
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace tessaly {

// The error of a run whose input was cut short by someone else while it was read.
inline std::string truncatedWhileReadError(const std::string& path) {
  return "read " + path + ": 文件在读取过程中被截断，请重新开始识别";
}
inline constexpr const char* kErrEmptyInput = "输入文件为空";

using Row = std::vector<std::string>;

struct InputTable {
  std::vector<Row> rows;
  Row header;
};

// From the last "." of the last path component (after "/" or "\"), lower-cased; empty
// when that component has no ".".
std::string extensionOf(std::string_view path);
bool isTxtPath(std::string_view path);

Result<InputTable> readInputRows(const std::string& path);

// A first record's cells as a header: one byte order mark dropped, blanks trimmed; views of
// the given cells, which can be hundreds of megabytes.
std::vector<std::string_view> cleanHeaderCells(std::vector<std::string_view> cells);
bool looksLikeHeader(const std::vector<std::string_view>& cells);
Row generatedHeaders(size_t n);

// True when a record has no field, or its fields put together are empty after trimming.
template <class Cells>
bool isBlankRecord(const Cells& fields);

// A TXT record's one cell: its fields joined by one blank. Returns a view of the field
// itself when there is one, else of `scratch`.
template <class Cells>
std::string_view txtCell(const Cells& fields, std::string& scratch) {
  if (fields.size() == 1) return fields[0];
  scratch.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) scratch.push_back(' ');
    scratch.append(fields[i]);
  }
  return scratch;
}

bool isBlankText(std::string_view text);

template <class Cells>
bool isBlankRecord(const Cells& fields) {
  bool allBlank = true;
  bool splitPossible = false;
  for (const auto& f : fields) {
    std::string_view field(f);
    if (isBlankText(field)) continue;
    allBlank = false;
    // ASCII bytes never belong to a multi-byte character, so a field holding a visible
    // ASCII byte is visible however the fields are joined.
    for (unsigned char c : field) {
      if (c >= 0x80) {
        splitPossible = true;
        break;
      }
      if (c > 0x20) return false;
    }
  }
  if (allBlank) return true;
  if (!splitPossible) return false;
  std::string joined;
  for (const auto& f : fields) joined.append(std::string_view(f));
  return isBlankText(joined);
}

}  // namespace tessaly
