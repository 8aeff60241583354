#include "input_rows.h"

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

// In place: the first record can be one cell of hundreds of megabytes.
Row cleanHeaderRow(Row cells) {
  if (!cells.empty() && cells[0].compare(0, 3, "\xEF\xBB\xBF") == 0) cells[0].erase(0, 3);
  for (auto& cell : cells) {
    const std::string_view kept = trimSpace(cell);
    const size_t lead = static_cast<size_t>(kept.data() - cell.data());
    cell.resize(lead + kept.size());
    cell.erase(0, lead);
  }
  return cells;
}

bool looksLikeHeader(const Row& cells) {
  for (const auto& cell : cells) {
    const std::string key = lowerCase(trimSpace(cell));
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

  Row cleaned = cleanHeaderRow(records[0]);
  size_t first = 0;
  if (looksLikeHeader(cleaned)) {
    table.header = std::move(cleaned);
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
