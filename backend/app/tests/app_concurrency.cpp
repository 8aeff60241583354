// Overlapping calls, as the desktop program makes them: each on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <latch>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app.h"
#include "dispatcher.h"
#include "test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using tessaly::CallOutcome;
using tessaly::Dispatcher;
using namespace tessaly::testing;

namespace {

class AppConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(dataBesideExecutable(currentExecutable()), "");
    writeFile(dir() / "numbers.csv", kInputCsv);
  }
  fs::path dir() const { return cwd_.path(); }
  json processRequest() const { return {{"input_path", (dir() / "numbers.csv").string()}}; }
  json exportRequest(const std::string& folder) const {
    return {{"output_dir", (dir() / folder).string()}, {"mode", "full"}, {"format", "csv"}};
  }

 private:
  ScopedWorkingDirectory cwd_;
};

// Many first calls find the processor missing at once; they must all end up on one
// processor, or a run stored in one would be missing from the export of another.
TEST_F(AppConcurrencyTest, CallsThatFindTheProcessorMissingShareTheOneMade) {
  writeFile(dir() / kTableRelativePath, "");
  auto app = tessaly::NewApp();
  Dispatcher dispatcher(*app);
  ASSERT_EQ(dispatcher.callNow("ClearCurrentData", std::nullopt).error, "EOF");
  writeFile(dir() / kTableRelativePath, kReferenceTable);

  constexpr int kThreads = 12;
  std::latch go(kThreads);
  std::vector<CallOutcome> runs(kThreads), exports(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      go.arrive_and_wait();
      runs[i] = dispatcher.callNow("ProcessNumbers", processRequest());
      exports[i] = dispatcher.callNow("ExportNumbers", exportRequest("out" + std::to_string(i)));
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(runs[i].ok) << runs[i].error;
    EXPECT_EQ(resultJson(runs[i])["summary"]["success"], 4);
    ASSERT_TRUE(exports[i].ok) << exports[i].error;
    EXPECT_EQ(resultJson(exports[i])["rows"], 6);
  }
}

// Runs, exports, clears, dialogs and refused calls overlapping through `call`; every
// answer arrives once, on a thread other than the caller's, and fits its own call.
TEST_F(AppConcurrencyTest, OverlappingCallsEachGetTheirOwnAnswer) {
  writeFile(dir() / kTableRelativePath, kReferenceTable);
  auto app = tessaly::NewApp();
  constexpr int kCalls = 40;
  std::mutex mu;
  std::map<int, CallOutcome> outcomes;
  std::atomic<int> onCallerThread{0};
  const auto caller = std::this_thread::get_id();
  {
    Dispatcher dispatcher(*app);
    for (int i = 0; i < kCalls; ++i) {
      std::string method;
      std::optional<json> argument;
      switch (i % 5) {
        case 0: method = "ProcessNumbers"; argument = processRequest(); break;
        case 1: method = "ExportNumbers"; argument = exportRequest("out" + std::to_string(i)); break;
        case 2: method = "ClearCurrentData"; break;
        case 3: method = "SelectOutputDirectory"; break;
        case 4: method = "NoSuchOperation"; break;
      }
      dispatcher.call(method, argument, [&, i](CallOutcome outcome) {
        if (std::this_thread::get_id() == caller) ++onCallerThread;
        std::lock_guard lock(mu);
        EXPECT_TRUE(outcomes.emplace(i, std::move(outcome)).second) << "second answer for call " << i;
      });
    }
  }  // the dispatcher's end waits for every call
  EXPECT_EQ(onCallerThread, 0);
  ASSERT_EQ(outcomes.size(), static_cast<size_t>(kCalls));
  for (const auto& [i, o] : outcomes) {
    SCOPED_TRACE(i);
    switch (i % 5) {
      case 0:
        ASSERT_TRUE(o.ok) << o.error;
        EXPECT_EQ(resultJson(o)["summary"]["processed_rows"], 6);
        break;
      case 1:  // a clear may have come first
        if (o.ok)
          EXPECT_EQ(resultJson(o)["rows"], 6);
        else
          EXPECT_EQ(o.error, "没有可导出的处理结果，请先开始识别");
        break;
      case 2:
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_TRUE(resultJson(o).is_null());
        break;
      case 3:
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_EQ(resultJson(o), "");
        break;
      case 4:
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, "unknown operation: NoSuchOperation");
        break;
    }
  }
}

// A dialog that stays open until the test lets it go.
class HeldDialogs : public tessaly::DesktopDialogs {
 public:
  tessaly::Result<std::string> openFile(const std::string&, const std::vector<tessaly::FileFilter>&) override {
    return hold("/picked/file.csv");
  }
  tessaly::Result<std::string> chooseFolder(const std::string&) override { return hold("/picked/folder"); }

  void waitUntilOpen(int count) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return open_ >= count; });
  }
  int openNow() {
    std::lock_guard lock(mu_);
    return open_;
  }
  void release() {
    std::lock_guard lock(mu_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  tessaly::Result<std::string> hold(std::string answer) {
    std::unique_lock lock(mu_);
    ++open_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return released_; });
    return tessaly::Result<std::string>::ok(std::move(answer));
  }
  std::mutex mu_;
  std::condition_variable cv_;
  int open_ = 0;
  bool released_ = false;
};

TEST_F(AppConcurrencyTest, TheDispatcherWaitsForCallsUnderWayAndSurvivesAThrowingHandler) {
  auto app = tessaly::NewApp();
  HeldDialogs dialogs;
  app->startup(&dialogs);
  std::atomic<int> answered{0};
  std::thread releaser;
  {
    Dispatcher dispatcher(*app);
    dispatcher.call("SelectInputFile", std::nullopt, [&](CallOutcome o) {
      EXPECT_EQ(resultJson(o), "/picked/file.csv");
      ++answered;
    });
    dispatcher.call("SelectOutputDirectory", std::nullopt, [&](CallOutcome o) {
      EXPECT_EQ(resultJson(o), "/picked/folder");
      ++answered;
      throw std::runtime_error("the caller's handler fails");
    });
    dialogs.waitUntilOpen(2);
    EXPECT_EQ(answered, 0);
    // Let go only once the dispatcher's end has begun, so it has something to wait for.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      dialogs.release();
    });
  }
  EXPECT_EQ(answered, 2);
  releaser.join();
}

size_t threadsOfThisProcess() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// A flood of calls must not become a flood of threads: beyond the cap, calls wait (and are
// answered later), they do not fail.
TEST_F(AppConcurrencyTest, CallsBeyondTheCapWaitForAFreeWorker) {
  auto app = tessaly::NewApp();
  HeldDialogs dialogs;
  app->startup(&dialogs);
  constexpr size_t kCalls = tessaly::kMaxConcurrentCalls + 40;
  const size_t threadsBefore = threadsOfThisProcess();
  std::atomic<size_t> answered{0};
  {
    Dispatcher dispatcher(*app);
    for (size_t i = 0; i < kCalls; ++i) {
      dispatcher.call("SelectInputFile", std::nullopt, [&](CallOutcome o) {
        EXPECT_TRUE(o.ok) << o.error;
        EXPECT_EQ(resultJson(o), "/picked/file.csv");
        ++answered;
      });
    }
    dialogs.waitUntilOpen(static_cast<int>(tessaly::kMaxConcurrentCalls));
    // Give calls started past the cap the time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(dialogs.openNow(), static_cast<int>(tessaly::kMaxConcurrentCalls));
    // Two to spare: a sanitizer's runtime starts a thread of its own once threads appear.
    EXPECT_LE(threadsOfThisProcess(), threadsBefore + tessaly::kMaxConcurrentCalls + 2);
    EXPECT_EQ(answered, 0u);
    dialogs.release();
  }
  EXPECT_EQ(answered, kCalls);
}

}  // namespace
