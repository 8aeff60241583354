#pragma once
// The parallel parse of a run's data rows: the input cut in two at a line start, both halves
// read at once into segments of kept cells and digits.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compact_results.h"
#include "input_file.h"
#include "number_set.h"
#include "progress.h"
#include "result.h"
#include "spare_memory.h"

namespace tessaly {

struct RunSetup {
  const InputFile* file;
  std::string_view data;
  char delimiter;
  bool txt;
  int position;
  Progress* progress;  // may be null
  std::shared_ptr<SpareMemory> spare;  // may be null
  std::string path;
};

// The data rows of [dataStart, end of file), their number in `rows` and their valid numbers
// counted into `keys`. A cancel through the setup's progress fails with kErrCancelled.
Result<std::vector<Segment>> parseAll(const RunSetup& setup, size_t dataStart, int64_t dataLine, uint64_t& rows,
                                      KeyCounts& keys);

}  // namespace tessaly
