#pragma once
// The backend object the UI calls: five operations over one LocalProcessor.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "desktop_services.h"
#include "local_processor.h"
#include "records.h"
#include "result.h"

namespace tessaly {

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
  Result<ProcessResponse> ProcessNumbers(const ProcessRequest& request);
  Result<ExportResponse> ExportNumbers(const ExportRequest& request);
  MaybeError ClearCurrentData();

 private:
  friend std::unique_ptr<App> NewApp();

  // The processor, created on demand when the one at start could not be made.
  // Once stored it is never replaced, so the pointer stays valid for the App's life.
  Result<LocalProcessor*> ensureProcessor();

  std::atomic<DesktopDialogs*> ctx_{nullptr};
  std::mutex processorMu_;  // held across search and load, so only one processor is ever stored
  std::unique_ptr<LocalProcessor> processor_;
};

// Reads the reference table before anything is shown; a table that cannot be read
// leaves the processor empty for the operations to retry.
std::unique_ptr<App> NewApp();

}  // namespace tessaly
