#include "preview_rows.h"

#include "input_rows.h"
#include "record_window.h"

namespace tessaly {

std::vector<Row> cellsOfRows(const RunSetup& setup, size_t dataStart, int64_t dataLine,
                             const std::vector<uint64_t>& wanted) {
  std::vector<Row> out;
  // Read, not touched through the mapping, whose pages would count as ours until it closes.
  RecordWindow reader(*setup.file, setup.path, setup.delimiter, setup.spare);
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
      // Moved in, not through an initializer list, which copies: the cell can be hundreds of megabytes.
      Row cells;
      cells.emplace_back(txtCell(fields, scratch));
      out.push_back(std::move(cells));
    } else {
      out.emplace_back(fields.begin(), fields.end());
    }
  }
  return out;
}

}  // namespace tessaly
