/*
 * Finds the position of the number column from a header and a setting, and turns a row into a map
 * from column name to cell.
 */
#include "number_column.h"

#include "unicode_text.h"

namespace tessaly {

int resolveNumberColumn(const std::vector<std::string>& header, std::string_view numberColumn) {
  const std::string key = lowerCase(trimSpace(numberColumn));
  if (key.empty() || key == "auto") {
    // The leftmost match wins: id, Telephone, mobile gives 1, as "telephone" holds "phone".
    for (size_t i = 0; i < header.size(); ++i) {
      const std::string cell = lowerCase(header[i]);
      if (cell == "phone" || cell == "mobile" || cell == "tel" || cell.find("phone") != std::string::npos ||
          cell.find("号码") != std::string::npos)
        return static_cast<int>(i);
    }
    return -1;
  }
  // Tested before the header, so a column named "first" elsewhere is not looked for.
  if (key == "first") return 0;
  const std::string wanted = foldCase(numberColumn);
  for (size_t i = 0; i < header.size(); ++i) {
    if (foldCase(trimSpace(header[i])) == wanted) return static_cast<int>(i);
  }
  return -1;
}

std::map<std::string, std::string> mapOriginalColumns(const std::vector<std::string>& header,
                                                      std::vector<std::string> row, bool keep) {
  std::map<std::string, std::string> out;
  if (!keep) return out;
  for (size_t i = 0; i < row.size(); ++i) {
    std::string name = i < header.size() && !trimSpace(header[i]).empty() ? header[i]
                                                                          : "column_" + std::to_string(i + 1);
    // Cells under the same name overwrite each other and the last one stays; a short row adds no
    // entries for its absent cells.
    out[std::move(name)] = std::move(row[i]);
  }
  return out;
}

}  // namespace tessaly
