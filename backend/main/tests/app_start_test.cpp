// The desktop program's backend while its table is still being read: what comes early waits
// and goes on, nothing is lost or answered twice.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app.h"
#include "app_start.h"

namespace {

using tessaly::AppStart;
using tessaly::CallOutcome;

class PickingDialogs final : public tessaly::DesktopDialogs {
 public:
  tessaly::Result<std::string> openFile(const std::string&, const std::vector<tessaly::FileFilter>&) override {
    return tessaly::Result<std::string>::ok("/picked/numbers.csv");
  }
  tessaly::Result<std::string> chooseFolder(const std::string&) override {
    return tessaly::Result<std::string>::ok("/picked");
  }
};

// An App whose making waits until the test lets it go; the missing table keeps it from reading any.
struct HeldApp {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::function<std::unique_ptr<tessaly::App>()> factory() {
    return [gate = gate] {
      gate.wait();
      return tessaly::NewApp("/no/such/folder/table.csv");
    };
  }
};

struct Answers {
  std::mutex mu;
  std::vector<CallOutcome> got;
  std::function<void(CallOutcome)> taker() {
    return [this](CallOutcome outcome) {
      std::lock_guard lock(mu);
      got.push_back(std::move(outcome));
    };
  }
};

TEST(AppStart, EarlyCallsAndDialogsWaitForTheAppAndAreEachAnsweredOnce) {
  struct Case {
    const char* name;
    bool dialogsFirst;  // the shell's start-up callback before the calls, or after them
    int calls;
  };
  for (const Case& c : {Case{"dialogs, then calls", true, 3}, Case{"calls, then dialogs", false, 2}}) {
    SCOPED_TRACE(c.name);
    PickingDialogs dialogs;
    HeldApp held;
    Answers answers;
    {
      AppStart backend(held.factory());
      if (c.dialogsFirst) backend.startup(&dialogs);
      for (int i = 0; i < c.calls; ++i) backend.call("SelectInputFile", std::nullopt, answers.taker());
      if (!c.dialogsFirst) backend.startup(&dialogs);
      {
        std::lock_guard lock(answers.mu);
        EXPECT_TRUE(answers.got.empty()) << "answered before the App was made";
      }
      held.release.set_value();
    }  // the end waits for the read and for every call
    ASSERT_EQ(answers.got.size(), static_cast<size_t>(c.calls));
    for (const CallOutcome& outcome : answers.got) {
      ASSERT_TRUE(outcome.ok) << outcome.error;
      EXPECT_EQ(std::get<std::string>(outcome.result), "/picked/numbers.csv") << "the call ran without the shell's dialogs";
    }
  }
}

TEST(AppStart, CallsOnceTheAppIsReadyGoStraightToIt) {
  PickingDialogs dialogs;
  HeldApp held;
  held.release.set_value();
  AppStart backend(held.factory());
  backend.startup(&dialogs);
  for (const char* method : {"SelectOutputDirectory", "SelectInputFile"}) {
    std::promise<CallOutcome> answered;
    backend.call(method, std::nullopt, [&answered](CallOutcome outcome) { answered.set_value(std::move(outcome)); });
    CallOutcome outcome = answered.get_future().get();
    ASSERT_TRUE(outcome.ok) << method << ": " << outcome.error;
    EXPECT_EQ(std::get<std::string>(outcome.result), std::string(method) == "SelectInputFile" ? "/picked/numbers.csv" : "/picked") << method;
  }
}

}  // namespace
