#include "preview_rows.h"

#include "input_rows.h"
#include "record_window.h"

namespace tessaly {
namespace {

struct LaterCell {
  size_t index;
  size_t offset;
  size_t size;
};

}  // namespace

std::vector<RowCells> cellsOfRows(const RunSetup& setup, size_t dataStart, int64_t dataLine,
                                  const std::vector<uint64_t>& wanted, const std::vector<HugeRow>& huge) {
  std::vector<RowCells> out;
  // Read, not touched through the mapping, whose pages would count as ours until it closes.
  RecordWindow reader(*setup.file, setup.path, setup.delimiter, setup.spare);
  reader.seek(dataStart, dataLine);
  std::string scratch;
  uint64_t index = 0;
  size_t next = 0;
  size_t nextHuge = 0;
  while (next < wanted.size()) {
    while (nextHuge < huge.size() && huge[nextHuge].row < index) ++nextHuge;
    if (nextHuge < huge.size() && huge[nextHuge].row == index) {
      // Not read again when the kept rows hold all of it that is wanted: it can be most of the file.
      const HugeRow& row = huge[nextHuge++];
      const bool isWanted = wanted[next] == index;
      if (!isWanted || row.onlyTheCell) {
        reader.seek(row.end, row.lineAfter);
        ++index;
        if (isWanted) {
          out.push_back({{}, true});
          ++next;
        }
        continue;
      }
    }
    if (reader.next() != CsvReader::Status::Record) break;
    const auto& fields = reader.fields();
    if (isBlankRecord(fields)) continue;
    if (index++ != wanted[next]) continue;
    ++next;
    Row cells;
    std::vector<LaterCell> later;
    auto take = [&](std::string_view cell) {
      const std::optional<size_t> offset = cell.size() >= kReadAgainBytes ? reader.fileOffsetOf(cell) : std::nullopt;
      if (offset) later.push_back({cells.size(), *offset, cell.size()});
      cells.emplace_back(offset ? std::string_view() : cell);
    };
    if (setup.txt) {
      take(txtCell(fields, scratch));
    } else {
      for (const std::string_view field : fields) take(field);
    }
    if (!later.empty()) {
      reader.letGo();
      for (const LaterCell& cell : later) {
        std::string& text = cells[cell.index];
        text.resize(cell.size);
        const auto got = setup.file->readAt(cell.offset, text.data(), cell.size);
        if (!got || *got.value != cell.size) return out;  // as a failed read of the window
      }
    }
    out.push_back({std::move(cells), false});
  }
  return out;
}

}  // namespace tessaly
