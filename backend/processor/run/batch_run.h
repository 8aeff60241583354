#pragma once
// One run over an input file, into compact retained rows: the header read, the data rows
// parsed (parallel_parse: pick, normalise), the duplicates marked (number_set), the kept rows
// counted by block (block_counts) and looked up into outcome groups, the preview's cells read
// again (preview_rows).
#include <memory>
#include <vector>

#include "progress.h"
#include "records.h"
#include "reference_table.h"
#include "result.h"
#include "retained_results.h"
#include "spare_memory.h"
#include "work_pool.h"

namespace tessaly {

// Kept rows of one reference entry (or of all unknown, or all invalid rows). Where the order
// of groups can change the statistics (a "_" inside a state, city or carrier), the groups
// carry the data row index of their first row and come in that order.
struct OutcomeGroup {
  uint64_t firstRow;
  RowKind kind;
  uint32_t entry;
  int64_t rows;
};

struct BatchOutput {
  BatchSummary summary;
  SharedResults results;
  std::vector<ProcessedRow> preview;
  std::vector<OutcomeGroup> groups;  // in order of their first row
};

inline constexpr size_t kPreviewRows = 50;

// Reads and processes the file of `request`; the path checks of ProcessFile come before.
// `progress` (may be null) counts input bytes and rows read; a cancel stops the reading.
// Memory comes from `spare` when given, and the retained rows give theirs back to it. The
// parallel passes run on `pool`.
Result<BatchOutput> runBatch(const ProcessRequest& request, std::shared_ptr<const ReferenceTable> table,
                             WorkPool& pool, Progress* progress = nullptr, std::shared_ptr<SpareMemory> spare = nullptr);

// Fills the three statistics of `response` from the groups of a run.
void fillStatistics(const BatchOutput& output, const ReferenceTable& table, WorkPool& pool, ProcessResponse& response);

}  // namespace tessaly
