#pragma once
// The backend object the UI calls: its operations over one LocalProcessor.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop_services.h"
#include "local_processor.h"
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

  // The table in use; none while no processor could be made.
  std::optional<ReferenceTableInfo> referenceTable();

 private:
  friend std::unique_ptr<App> NewApp(std::string tablePath);

  // The reference file to read: the chosen one when it exists, else the usual search ("" when none).
  std::string tableFile() const;

  // The processor, created on demand when the one at start could not be made.
  // Once stored it is never replaced, so the pointer stays valid for the App's life.
  Result<LocalProcessor*> ensureProcessor();

  std::atomic<DesktopDialogs*> ctx_{nullptr};
  std::mutex processorMu_;  // held across search and load, so only one processor is ever stored
  std::unique_ptr<LocalProcessor> processor_;
  std::string tablePath_;  // chosen by the caller; empty: the usual search
  std::string lastExportFolder_;  // under processorMu_; empty before the first export
};

// Reads the reference table before anything is shown; a table that cannot be read
// leaves the processor empty for the operations to retry. A tablePath names the reference
// file to use instead of the usual search; when it does not exist, the operations fail.
std::unique_ptr<App> NewApp(std::string tablePath = {});

}  // namespace tessaly
