#pragma once
// The engine: the reference table and the rows of the last run.
#include <memory>
#include <mutex>
#include <string>

#include "progress.h"
#include "records.h"
#include "reference_table.h"
#include "result.h"
#include "retained_results.h"
#include "spare_memory.h"

namespace tessaly {

// The date shown for the built-in sample and for a table whose header carries none.
inline constexpr const char* kDatabaseDate = "2026-07-20";
// Most bytes of freed pages kept for the next run; the system may still take them back.
inline constexpr size_t kSpareBytes = size_t{2} << 30;

class LocalProcessor {
 public:
  // Runs one file; on error the retained results are untouched. `progress` (may be null)
  // follows a run and an export and can cancel them (see progress.h).
  Result<ProcessResponse> ProcessFile(const ProcessRequest& request, Progress* progress = nullptr);
  void ClearResults();
  Result<ExportResponse> ExportResults(const ExportRequest& request, Progress* progress = nullptr);
  Result<ExistingFiles> ExistingExportFiles(const ExportRequest& request);

  MaybeError loadDatabase(const std::string& path);

  // Threads of each run and export; 0, the default, takes the cores the process may run on
  // when the operation starts. Set before operations begin.
  void setThreads(unsigned threads) { threads_ = threads; }

  // The retained results as they are now (taken under mu); never null.
  SharedResults snapshotResults() const;

  const std::string& databasePath() const { return databasePath_; }
  const std::string& databaseDate() const { return databaseDate_; }
  std::shared_ptr<const ReferenceTable> records() const { return records_; }
  // The built-in sample stands in: no file was named, or it could not be opened.
  bool builtInSample() const { return builtInSample_; }

 private:
  friend Result<std::unique_ptr<LocalProcessor>> NewLocalProcessor(const std::string& path);
  void replaceResults(SharedResults results);

  mutable std::mutex mu;  // guards lastResults only
  std::string databasePath_;
  std::string databaseDate_ = kDatabaseDate;
  std::shared_ptr<const ReferenceTable> records_;
  bool builtInSample_ = false;
  SharedResults lastResults;
  unsigned threads_ = 0;
  // Pages of earlier runs' rows and work arrays, for the next run.
  std::shared_ptr<SpareMemory> spare_ = std::make_shared<SpareMemory>(kSpareBytes);
};

Result<std::unique_ptr<LocalProcessor>> NewLocalProcessor(const std::string& path);
std::string DefaultDatabasePath();
bool fileExists(const std::string& path);

}  // namespace tessaly
