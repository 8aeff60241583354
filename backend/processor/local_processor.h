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
#include "zone_names.h"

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
  // The rows of the retained results by time zone, as their run answered them; empty when the
  // table has no zones or there are no results.
  std::vector<TimeZoneStat> lastTimeZoneStats() const;

  const std::string& databasePath() const { return databasePath_; }
  const std::string& databaseDate() const { return databaseDate_; }
  // The table carries its own date; otherwise databaseDate() is the stand-in.
  bool datedTable() const { return dated_; }
  std::shared_ptr<const ReferenceTable> records() const { return records_; }
  // The names of the time zones, from data/ (none when it has no such file).
  const ZoneNames& zoneNames() const { return zoneNames_; }
  // The built-in sample stands in: no file was named, or it could not be opened.
  bool builtInSample() const { return builtInSample_; }

 private:
  friend Result<std::unique_ptr<LocalProcessor>> NewLocalProcessor(const std::string& path);
  void replaceResults(SharedResults results, std::vector<TimeZoneStat> zones = {});

  mutable std::mutex mu;  // guards lastResults and lastZones_ only
  std::string databasePath_;
  std::string databaseDate_ = kDatabaseDate;
  std::shared_ptr<const ReferenceTable> records_;
  bool builtInSample_ = false;
  bool dated_ = false;
  ZoneNames zoneNames_;
  SharedResults lastResults;
  std::vector<TimeZoneStat> lastZones_;
  unsigned threads_ = 0;
  // Pages of earlier runs' rows and work arrays, for the next run.
  std::shared_ptr<SpareMemory> spare_ = std::make_shared<SpareMemory>(kSpareBytes);
};

Result<std::unique_ptr<LocalProcessor>> NewLocalProcessor(const std::string& path);
// The table to read: the user's own (userTablePath) when there is one, else the one that came
// with the program; "" when none is found. Without an argument, in platform::userDataFolder().
std::string DefaultDatabasePath(const std::string& userFolder);
std::string DefaultDatabasePath();
// The table that came with the program: data/ beside the program, else data/ here.
std::string BundledDatabasePath();
// Another file of data/, looked for as the table is; "" when missing.
std::string bundledDataFile(const char* name);
// data/zoneinfo/, the time zone files that came with the program, looked for as the table is
// (by its VERSION file); "" when missing. ZoneRules::open reads it.
std::string BundledZoneFolder();
// Where the user's own table lives in a user data folder ("" for no folder).
std::string userTablePath(const std::string& userFolder);
bool fileExists(const std::string& path);

}  // namespace tessaly
