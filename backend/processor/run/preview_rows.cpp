#include "preview_rows.h"

#include "csv_reader.h"
#include "input_rows.h"

namespace tessaly {

std::vector<Row> cellsOfRows(const RunSetup& setup, size_t dataStart, int64_t dataLine,
                             const std::vector<uint64_t>& wanted) {
  std::vector<Row> out;
  CsvReader reader(setup.data, setup.delimiter);
  reader.seek(dataStart, dataLine);
  std::string scratch;
  uint64_t index = 0;
  size_t next = 0;
  while (next < wanted.size() && reader.next() == CsvReader::Status::Record) {
    const auto& fields = reader.fields();
    if (isBlankRecord(fields)) continue;
    if (index++ != wanted[next]) continue;
    ++next;
    if (setup.txt) {
      out.push_back(Row{std::string(txtCell(fields, scratch))});
    } else {
      out.emplace_back(fields.begin(), fields.end());
    }
  }
  return out;
}

}  // namespace tessaly
