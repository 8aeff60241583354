#pragma once
// A plain, row-by-row run built only from the engine's small documented functions; tests
// compare ProcessFile's compact, threaded run against it.
#include <string>
#include <vector>

#include "local_processor.h"

namespace tessaly::testing {

struct ReferenceRun {
  std::string error;
  ProcessResponse response;
  std::vector<ProcessedRow> rows;  // every kept row, original columns included when asked
};

ReferenceRun referenceRun(const ProcessRequest& request, const ReferenceTable& table);

// Every retained row of the processor, as bridge records (without original columns).
std::vector<ProcessedRow> retainedRows(const LocalProcessor& processor);

// Fields compared one by one, so a failure shows which differs.
void expectSameRow(const ProcessedRow& actual, const ProcessedRow& expected, bool withColumns);
void expectSameResponse(const ProcessResponse& actual, const ProcessResponse& expected);

}  // namespace tessaly::testing
