#include "input_rows.h"

#include <algorithm>
#include <initializer_list>

#include "csv_reader.h"
#include "input_file.h"
#include "unicode_text.h"

namespace tessaly {

std::string extensionOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return lowerCase(name.substr(dot));
}

bool isTxtPath(std::string_view path) { return extensionOf(path) == ".txt"; }

bool isBlankText(std::string_view text) { return trimSpace(text).empty(); }

std::vector<std::string_view> cleanHeaderCells(std::vector<std::string_view> cells) {
  if (!cells.empty() && cells[0].substr(0, 3) == "\xEF\xBB\xBF") cells[0].remove_prefix(3);
  for (auto& cell : cells) cell = trimSpace(cell);
  return cells;
}

namespace {

// Pieces a long cell is put in lower case by, one at a time.
constexpr size_t kLowerPiece = size_t{1} << 16;

// Whether the lower-case form of `text` holds one of `parts` (of 8 bytes at most). Found a
// piece at a time, as a cell can be hundreds of megabytes: a piece ends before a byte that is
// not a continuation byte, so each maps as it does within the whole text.
bool lowerCaseHolds(std::string_view text, std::initializer_list<std::string_view> parts) {
  std::string lowered;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = std::min(text.size(), pos + kLowerPiece);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    if (lowered.size() > 8) lowered.erase(0, lowered.size() - 8);  // a part may begin there
    lowered += lowerCase(text.substr(pos, end - pos));
    for (const std::string_view part : parts)
      if (lowered.find(part) != std::string::npos) return true;
    pos = end;
  }
  return false;
}

}  // namespace

bool looksLikeHeader(const std::vector<std::string_view>& cells) {
  for (const std::string_view cell : cells) {
    const std::string_view trimmed = trimSpace(cell);
    // Past a piece, no cell is short enough to equal a name once in lower case.
    if (trimmed.size() > kLowerPiece) {
      if (lowerCaseHolds(trimmed, {"phone", "name", "号码"})) return true;
      continue;
    }
    const std::string key = lowerCase(trimmed);
    if (key == "phone" || key == "mobile" || key == "tel") return true;
    if (key.find("phone") != std::string::npos || key.find("name") != std::string::npos ||
        key.find("号码") != std::string::npos)
      return true;
  }
  return false;
}

Row generatedHeaders(size_t n) {
  Row out;
  out.reserve(n);
  for (size_t i = 1; i <= n; ++i) out.push_back("column_" + std::to_string(i));
  return out;
}

namespace {

Row toRow(const std::vector<std::string_view>& fields) { return Row(fields.begin(), fields.end()); }

}  // namespace

Result<InputTable> readInputRows(const std::string& path) {
  auto opened = InputFile::open(path);
  if (!opened) return Result<InputTable>::fail(opened.error);
  const InputFile& file = **opened.value;
  InputTable table;

  if (isTxtPath(path)) {
    CsvReader reader(file.data(), '\t');
    std::string scratch;
    CsvReader::Status status;
    while ((status = reader.next()) == CsvReader::Status::Record) {
      if (isBlankRecord(reader.fields())) continue;
      table.rows.push_back(Row{std::string(txtCell(reader.fields(), scratch))});
    }
    if (status == CsvReader::Status::Error) return Result<InputTable>::fail(reader.error());
    table.header = Row{"phone"};
    return Result<InputTable>::ok(std::move(table));
  }

  CsvReader reader(file.data(), ',');
  std::vector<Row> records;
  CsvReader::Status status;
  while ((status = reader.next()) == CsvReader::Status::Record) records.push_back(toRow(reader.fields()));
  if (status == CsvReader::Status::Error) return Result<InputTable>::fail(reader.error());
  if (records.empty()) return Result<InputTable>::fail(kErrEmptyInput);

  const auto cleaned = cleanHeaderCells(std::vector<std::string_view>(records[0].begin(), records[0].end()));
  size_t first = 0;
  if (looksLikeHeader(cleaned)) {
    table.header = Row(cleaned.begin(), cleaned.end());
    first = 1;
  } else {
    table.header = generatedHeaders(records[0].size());
  }
  for (size_t i = first; i < records.size(); ++i) {
    if (!isBlankRecord(records[i])) table.rows.push_back(std::move(records[i]));
  }
  return Result<InputTable>::ok(std::move(table));
}

}  // namespace tessaly
