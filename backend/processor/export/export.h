#pragma once
// The export of the retained results into TXT or CSV files.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export_order.h"
#include "progress.h"
#include "records.h"
#include "result.h"
#include "retained_results.h"

namespace tessaly {

// Trimmed, blanks dropped, each code once, in ascending byte order.
RegionSet normalizeRegionSet(const std::vector<std::string>& regions);

// The local date as eight digits, yyyymmdd.
std::string exportDateToday();

// The whole export with the results taken by takeResults (called once, after the folder is
// made) and file names carrying date. LocalProcessor::ExportResults is this with its
// snapshot and today's date. `progress` (may be null) counts the rows written, hears of each
// file, and can cancel: the file being written is then removed, those complete stay. Large
// arrays come from `spare` when given. The passes run on a pool of `threads` threads made for
// the export (0: the cores this process may run on).
Result<ExportResponse> exportResults(const ExportRequest& request,
                                     const std::function<SharedResults()>& takeResults,
                                     std::string_view date, Progress* progress = nullptr,
                                     std::shared_ptr<SpareMemory> spare = nullptr, unsigned threads = 0);

// Names listed by existingExportFiles, at most.
inline constexpr size_t kExistingNamesListed = 10;

// Which of the files an export of `request` would write exist already: checked as the
// export checks it (with its errors, in its order) but for the folder, which is not made.
// Fails with the system's text when the folder cannot be looked into.
Result<ExistingFiles> existingExportFiles(const ExportRequest& request,
                                          const std::function<SharedResults()>& takeResults, std::string_view date,
                                          std::shared_ptr<SpareMemory> spare = nullptr);

}  // namespace tessaly
