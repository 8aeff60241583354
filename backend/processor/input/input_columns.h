#pragma once
// An input's columns as a run names them, and where its data rows begin: read from the file's
// first record alone, so a caller can learn them without reading the rest.
#include <cstdint>
#include <memory>
#include <string>

#include "input_file.h"
#include "input_rows.h"
#include "result.h"
#include "spare_memory.h"

namespace tessaly {

struct InputColumns {
  Row header;             // the first record when it looks like a header, else column_1, ...
  size_t dataOffset = 0;  // where the data rows begin
  int64_t dataLine = 1;   // the line number there
};

// A TXT file has the one column "phone". A CSV's first record is its header when it looks
// like one (one byte order mark dropped, blanks trimmed), else the first data row, and its
// columns are column_1, column_2, ... as many as it has cells. Fails with kErrEmptyInput for a
// CSV without records, or the reader's error. `spare` (may be null) lends the read buffer.
Result<InputColumns> readInputColumns(const InputFile& file, const std::string& path, bool txt,
                                      std::shared_ptr<SpareMemory> spare = nullptr);

}  // namespace tessaly
