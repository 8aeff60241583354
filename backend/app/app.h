#pragma once
// The backend object the UI calls: its operations over one LocalProcessor.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop_services.h"
#include "local_processor.h"
#include "platform.h"
#include "records.h"
#include "result.h"

namespace tessaly {

// The reference table a processor read, for programs that report it.
struct ReferenceTableInfo {
  std::string path;            // as found or chosen; empty when none was found
  size_t entries = 0;          // NPA-NXX keys held
  bool builtInSample = false;  // the built-in sample stands in for a missing or unopenable file
  std::string date;            // of the data: the table's own, or the stand-in date
};

class App {
 public:
  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The shell's start-up callback; the context is the shell's dialogs (may be null).
  void startup(DesktopDialogs* ctx);

  // An empty text means the user cancelled, or there is no shell to ask.
  Result<std::string> SelectInputFile();
  Result<std::string> SelectOutputDirectory();
  // `progress` (may be null): how far the run or export has got, and a way to cancel it.
  Result<ProcessResponse> ProcessNumbers(const ProcessRequest& request, Progress* progress = nullptr);
  Result<ExportResponse> ExportNumbers(const ExportRequest& request, Progress* progress = nullptr);
  MaybeError ClearCurrentData();
  // Which of the files the export of `request` would write exist already (the folder is not
  // made), with the export's own checks and errors.
  Result<ExistingFiles> ExistingExportFiles(const ExportRequest& request);
  // Shows the folder of the last export that succeeded in the file manager and answers its
  // path; without a shell only the path. Never a folder the page names: only the export's.
  Result<std::string> OpenExportFolder();
  // The date and size of the table in use, reading it first when that has not succeeded yet.
  Result<DatabaseInfo> GetDatabaseInfo();
  // Asks for one of the administrators' reports: kind "nanpa", "cnac" or "npa".
  Result<std::string> SelectReferenceReport(const std::string& kind);
  // Makes the user's own table from the reports and uses it at once: a fresh processor, so the
  // last results are gone. On failure the table and results in use stay as they were.
  Result<ReferenceUpdateResponse> UpdateReferenceData(const ReferenceUpdateRequest& request);
  // Removes the user's own table and uses the one that came with the program at once.
  Result<DatabaseInfo> UseBundledReferenceData();
  // The zones of the last run now, and how many of its rows are within the calling hours.
  Result<LocalTimes> GetLocalTimes(const CallingHours& hours);

  // A zone of a run's answer by the name a user recognises, in English for the command line.
  std::string zoneNameInEnglish(const std::string& zone);

  // The table in use; none while no processor could be made.
  std::optional<ReferenceTableInfo> referenceTable();

 private:
  friend std::unique_ptr<App> NewApp(std::string tablePath, std::string userFolder);

  // The reference file to read: the chosen one when it exists, else the usual search ("" when none).
  std::string tableFile() const;

  // The processor, created on demand when the one at start could not be made. A new table
  // puts a fresh one in its place; a call under way keeps the one it took.
  Result<std::shared_ptr<LocalProcessor>> ensureProcessor();
  // Makes a processor of the table at `path`, puts it in the place of the one in use and
  // answers what it holds.
  Result<DatabaseInfo> useTable(const std::string& path);
  DatabaseInfo infoOf(const LocalProcessor& processor) const;

  std::atomic<DesktopDialogs*> ctx_{nullptr};
  std::mutex processorMu_;  // held across search and load, so only one processor is stored at a time
  std::mutex updateMu_;     // one change of the table at a time
  std::atomic<int> jobs_{0};  // runs and exports under way: the table is not changed under them
  std::shared_ptr<LocalProcessor> processor_;
  std::string tablePath_;  // chosen by the caller; empty: the usual search (under processorMu_)
  std::string userFolder_;  // the user's data folder, where an update writes its table
  std::string lastExportFolder_;  // under processorMu_; empty before the first export
};

// The release of the time zone database whose files came with the program ("2026f"); "" when
// none came.
std::string shippedTzdataRelease();

// Reads the reference table before anything is shown; a table that cannot be read
// leaves the processor empty for the operations to retry. A tablePath names the reference
// file to use instead of the usual search; when it does not exist, the operations fail.
// userFolder: the user's data folder, searched first and written by an update.
std::unique_ptr<App> NewApp(std::string tablePath = {}, std::string userFolder = platform::userDataFolder());

}  // namespace tessaly
