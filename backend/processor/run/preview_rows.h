#pragma once
// The preview re-read: the original cells of the few data rows a preview shows, read again
// from the input once the run knows which rows were kept.
#include <cstdint>
#include <vector>

#include "parallel_parse.h"
#include "input_rows.h"

namespace tessaly {

// The original cells of one data row; or, when `keptCell`, the row is its number cell alone,
// which the kept rows hold.
struct RowCells {
  Row cells;
  bool keptCell = false;
};

// The cells of the data rows at the given indices (ascending), read again from the file; the
// `huge` rows of the parse are stepped over where their cells are not needed.
std::vector<RowCells> cellsOfRows(const RunSetup& setup, size_t dataStart, int64_t dataLine,
                                  const std::vector<uint64_t>& wanted, const std::vector<HugeRow>& huge);

}  // namespace tessaly
