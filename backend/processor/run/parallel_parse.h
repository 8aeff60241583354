#pragma once
// The parallel parse of a run's data rows: the input cut at line starts into a part a
// thread, all read at once into segments of kept cells and digits.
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
#include "work_pool.h"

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
  // Whether each kept row notes where its record begins (Segment::places).
  bool keepPlaces = false;
  WorkPool* pool = nullptr;  // null: one thread
};

// A number cell this long or longer is read from the file straight to where it is kept once
// the window it was found in is given back: a huge line would otherwise be held twice over.
inline constexpr size_t kReadAgainBytes = size_t{1} << 20;

// A data row whose number cell was that long: where its record ends, so that the preview's
// re-read can step over it, and whether the record is that cell alone, as kept.
struct HugeRow {
  uint64_t row;  // data row index
  size_t end;
  int64_t lineAfter;  // as the parse counted it; only error texts would name it
  bool onlyTheCell;
};

// What the parse counted besides the rows it kept.
struct ParseCounts {
  uint64_t rows = 0;     // data rows
  size_t widest = 0;     // fields of the widest data row
  KeyCounts keys;        // valid numbers
  std::vector<HugeRow> huge;  // in file order
};

// The data rows of [dataStart, end of file), in file order. A cancel through the setup's
// progress fails with kErrCancelled.
Result<std::vector<Segment>> parseAll(const RunSetup& setup, size_t dataStart, int64_t dataLine, ParseCounts& counts);

}  // namespace tessaly
