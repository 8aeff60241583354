#pragma once
// The backend of the desktop program while its reference table is read. Reading it takes a
// good part of a second on a busy machine, and nothing on the first page needs it, so it is
// read on a thread of its own while the window and the web view start. Calls, and the shell's
// dialogs, that come before it is ready wait here and go on when it is.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app.h"
#include "desktop_services.h"
#include "dispatcher.h"

namespace tessaly {

class AppStart {
 public:
  // `make` runs on the reading thread, once (NewApp in the program).
  explicit AppStart(std::function<std::unique_ptr<App>()> make);
  AppStart(const AppStart&) = delete;
  AppStart& operator=(const AppStart&) = delete;
  // Waits for the read, then for the calls still under way. No call may come once it has begun.
  ~AppStart();

  // The shell's start-up callback: App::startup, now or once the App is made.
  void startup(DesktopDialogs* dialogs);
  // As Dispatcher::call; `done` runs on a worker thread, never the caller's.
  void call(std::string method, std::optional<nlohmann::json> argument, std::function<void(CallOutcome)> done);

 private:
  struct Waiting {
    std::string method;
    std::optional<nlohmann::json> argument;
    std::function<void(CallOutcome)> done;
  };
  void ready(std::unique_ptr<App> app);

  std::mutex mu_;
  std::unique_ptr<App> app_;
  std::unique_ptr<Dispatcher> dispatcher_;  // after app_: it goes first
  std::optional<DesktopDialogs*> dialogs_;  // set once startup() came
  std::vector<Waiting> waiting_;
  std::thread reader_;  // last: everything above exists before it starts
};

}  // namespace tessaly
