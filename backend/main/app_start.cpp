#include "app_start.h"

#include <utility>

namespace tessaly {

AppStart::AppStart(std::function<std::unique_ptr<App>()> make)
    : reader_([this, make = std::move(make)] { ready(make()); }) {}

// The members then go in reverse: the dispatcher, which waits for its calls, before the App.
AppStart::~AppStart() { reader_.join(); }

void AppStart::ready(std::unique_ptr<App> app) {
  std::vector<Waiting> waiting;
  Dispatcher* dispatcher = nullptr;
  {
    std::lock_guard lock(mu_);
    app_ = std::move(app);
    if (dialogs_) app_->startup(*dialogs_);
    dispatcher_ = std::make_unique<Dispatcher>(*app_);
    dispatcher = dispatcher_.get();
    waiting.swap(waiting_);
  }
  // Outside the lock: a call that cannot start is answered on this thread, and its answer may call again.
  for (Waiting& call : waiting) dispatcher->call(std::move(call.method), std::move(call.argument), std::move(call.done));
}

void AppStart::startup(DesktopDialogs* dialogs) {
  std::lock_guard lock(mu_);
  dialogs_ = dialogs;
  if (app_) app_->startup(dialogs);
}

void AppStart::call(std::string method, std::optional<nlohmann::json> argument,
                    std::function<void(CallOutcome)> done) {
  Dispatcher* dispatcher = nullptr;
  {
    std::lock_guard lock(mu_);
    if (!dispatcher_) return waiting_.push_back({std::move(method), std::move(argument), std::move(done)});
    dispatcher = dispatcher_.get();
  }
  dispatcher->call(std::move(method), std::move(argument), std::move(done));
}

}  // namespace tessaly
