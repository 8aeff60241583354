#pragma once
// Which cell of a row holds the number, and the row's cells by column name.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "phone_number.h"
#include "unicode_text.h"

namespace tessaly {

// A column position, or -1 when no column is chosen.
int resolveNumberColumn(const std::vector<std::string>& header, std::string_view numberColumn);

// The number text of a row, trimmed, with the verdict on it. Searching a row checks each
// cell once; the verdict of the cell taken is kept.
struct PhoneCandidate {
  std::string_view text;
  PhoneDigits check;
};

template <class Cells>
PhoneCandidate pickPhone(const Cells& row, int position);

template <class Cells>
std::string pickPhoneCandidate(const Cells& row, int position) {
  return std::string(pickPhone(row, position).text);
}

// The cells by column name (a header cell, or "column_N" where the header has no name);
// empty when `keep` is false.
std::map<std::string, std::string> mapOriginalColumns(const std::vector<std::string>& header,
                                                      std::vector<std::string> row, bool keep);

template <class Cells>
PhoneCandidate pickPhone(const Cells& row, int position) {
  if (position >= 0 && static_cast<size_t>(position) < row.size()) {
    std::string_view cell = trimSpace(std::string_view(row[static_cast<size_t>(position)]));
    return {cell, checkPhone(cell)};
  }
  for (const auto& c : row) {
    std::string_view cell = trimSpace(std::string_view(c));
    PhoneDigits check = checkPhone(cell);
    if (check.check == PhoneCheck::Ok) return {cell, check};
  }
  if (row.empty()) return {{}, PhoneDigits{}};
  std::string_view first = trimSpace(std::string_view(row[0]));
  return {first, checkPhone(first)};
}

}  // namespace tessaly
