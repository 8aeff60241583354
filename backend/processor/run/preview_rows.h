#pragma once
// The preview re-read: the original cells of the few data rows a preview shows, read again
// from the input once the run knows which rows were kept.
#include <cstdint>
#include <vector>

#include "parallel_parse.h"
#include "input_rows.h"

namespace tessaly {

// The cells of the data rows at the given indices (ascending), read again from the file.
std::vector<Row> cellsOfRows(const RunSetup& setup, size_t dataStart, int64_t dataLine,
                             const std::vector<uint64_t>& wanted);

}  // namespace tessaly
