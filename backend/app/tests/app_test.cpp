// App and the dispatcher, called as the UI calls them: operation name + JSON argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app.h"
#include "dispatcher.h"
#include "test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using tessaly::App;
using tessaly::Dispatcher;
using namespace tessaly::testing;

namespace {

// The tests expect this same text from an export and from a question about existing files, whether
// no run was made yet or its results were cleared. It is compared whole, so a change of wording in
// the engine must be repeated here.
constexpr const char* kNoResults = "没有可导出的处理结果，请先开始识别";

class AppTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on once this
  // precondition is broken.
  void SetUp() override { ASSERT_EQ(dataBesideExecutable(currentExecutable()), ""); }

  fs::path dir() const { return cwd_.path(); }
  fs::path table() const { return dir() / kTableRelativePath; }
  // Stands in for the user's data folder, so that no table of the machine's user is read.
  fs::path userFolder() const { return dir() / "user"; }
  // Calling this again replaces the file, which is how tests break or mend a table under a running
  // App.
  void putTable(const std::string& text) { writeFile(table(), text); }

  // The file is written at each call, so a second call with the same name replaces the first one's
  // content. The default text has six rows, one of them a duplicate.
  fs::path input(const std::string& name = "numbers.csv", const std::string& text = kInputCsv) {
    writeFile(dir() / name, text);
    return dir() / name;
  }

  // Builds the App as the program does at start, with whatever table is in place now.
  void start() {
    app_ = tessaly::NewApp({}, userFolder().string());
    dispatcher_ = std::make_unique<Dispatcher>(*app_);
  }

  // Leaving out the argument is not the same as passing a JSON null: ClearCurrentData succeeds
  // with std::nullopt and is refused with json(nullptr). callNow hands the outcome straight back,
  // so tests need no waiting.
  JsonOutcome call(const std::string& method, std::optional<json> argument = std::nullopt) {
    return readBack(dispatcher_->callNow(method, argument));
  }

  // With deduplicate on, the default input's six rows come out as five processed ones.
  json processRequest(const fs::path& path, bool deduplicate = true) {
    return {{"input_path", path.string()}, {"number_column", "auto"}, {"deduplicate", deduplicate},
            {"keep_original_columns", false}};
  }

  // Nothing here creates the "out" folder; the export has to do that. An empty region list suits
  // the "full" mode, while "merged" is refused without a region.
  json exportRequest(const std::string& mode, const std::string& format, json regions = json::array()) {
    return {{"output_dir", (dir() / "out").string()}, {"mode", mode}, {"format", format},
            {"regions", std::move(regions)}};
  }

  App& app() { return *app_; }

 private:
  // Declared first and so destroyed last: members go in reverse order, and the folder must still
  // be there while the dispatcher and the App shut down.
  ScopedWorkingDirectory cwd_;
  std::unique_ptr<App> app_;
  std::unique_ptr<Dispatcher> dispatcher_;  // destroyed before the App it calls
};

#define EXPECT_OK(outcome) EXPECT_TRUE((outcome).ok) << "error: " << (outcome).error
// The outcome is copied into o_ first, so a call written as the macro's argument is made once
// although two checks read it. The do/while makes the whole a single statement. The error must
// equal the text, not just contain it.
#define EXPECT_ERROR(outcome, text)    \
  do {                                 \
    JsonOutcome o_ = (outcome);        \
    EXPECT_FALSE(o_.ok);               \
    EXPECT_EQ(o_.error, text);         \
  } while (0)

// One pass over the main path: a run, an export of its results, a clear, and the same export
// again, which must now be refused.
TEST_F(AppTest, RunExportAndClearGoThroughTheDispatcherAsJson) {
  putTable(kReferenceTable);
  start();

  fs::path path = input();
  JsonOutcome run = call("ProcessNumbers", processRequest(path));
  ASSERT_TRUE(run.ok) << run.error;
  const json& summary = run.result.at("summary");
  // The counts add up: 3 found, 1 unknown, 1 invalid and 1 duplicate make the 6 rows read. Only
  // the duplicate is dropped, so 5 are processed, previewed and exported.
  EXPECT_EQ(summary.at("total_rows"), 6);
  EXPECT_EQ(summary.at("success"), 3);
  EXPECT_EQ(summary.at("unknown"), 1);
  EXPECT_EQ(summary.at("invalid"), 1);
  EXPECT_EQ(summary.at("duplicates_removed"), 1);
  EXPECT_EQ(summary.at("processed_rows"), 5);
  EXPECT_EQ(run.result.at("database_date"), "2026-07-20");
  EXPECT_EQ(run.result.at("input_path"), path.string());
  ASSERT_EQ(run.result.at("preview").size(), 5u);
  const json& bob = run.result["preview"][1];
  EXPECT_EQ(bob.at("region"), "CA");  // found in the working directory's table, not the sample
  EXPECT_EQ(bob.at("carrier"), "Bay, Carrier");
  // The request turned keep_original_columns off, so the key is absent altogether rather than
  // present and empty.
  EXPECT_FALSE(bob.contains("original_columns"));

  JsonOutcome exported = call("ExportNumbers", exportRequest("full", "txt"));
  ASSERT_TRUE(exported.ok) << exported.error;
  EXPECT_EQ(exported.result.at("rows"), 5);
  ASSERT_EQ(exported.result.at("files").size(), 1u);
  // One line for each processed row, the invalid 12345 included. The order is not the preview's:
  // 12023021234 is previewed first but written third.
  EXPECT_EQ(readFile(exported.result["files"][0].get<std::string>()),
            "12135550000\n14155550001\n12023021234\n12345\n12125550100\n");

  JsonOutcome cleared = call("ClearCurrentData");
  EXPECT_OK(cleared);
  EXPECT_TRUE(cleared.result.is_null());
  // The request is the one that succeeded before the clear, so only the missing results can be the
  // reason for the refusal.
  EXPECT_ERROR(call("ExportNumbers", exportRequest("full", "txt")), kNoResults);
}

TEST_F(AppTest, WithoutAnyReferenceFileTheBuiltInSampleServes) {
  // No table is put in place before start(), neither in the working directory nor in the user's
  // folder, which is what makes the App fall back to the sample.
  start();
  JsonOutcome run = call("ProcessNumbers", processRequest(input("list.txt", "2023021234\n4155550001\n")));
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.result["summary"]["success"], 1);  // 202-302 is in the sample
  EXPECT_EQ(run.result["summary"]["unknown"], 1);  // 415-555 is not
  EXPECT_EQ(run.result["database_date"], "2026-07-20");
}

// What the command-line program reports: the table read, or the built-in sample standing in.
TEST_F(AppTest, ReferenceTableSaysWhichTableWasRead) {
  // Each case sets up the table's path in its own way and names the report expected from it. No
  // expected value means that referenceTable() must give none, as for a file that was found but is
  // empty.
  struct Case {
    const char* name;
    std::function<void()> place;  // what stands at the table's path
    std::optional<tessaly::ReferenceTableInfo> expected;
  };
  // An absent table and one that cannot be opened both lead to the six-entry sample. They differ
  // in the path: empty when nothing was found, the table's own path when something stood there. A
  // dated table takes its date from the last header cell, "as of 2026-05-10".
  const std::vector<Case> cases = {
      {"a table", [&] { putTable(kReferenceTable); },
       tessaly::ReferenceTableInfo{kTableRelativePath, 3, false, "2026-07-20"}},
      {"a dated table", [&] { putTable(std::string("npa,nxx,state,city,carrier,as of 2026-05-10\n202,302,DC,,\n")); },
       tessaly::ReferenceTableInfo{kTableRelativePath, 1, false, "2026-05-10"}},
      {"nothing", [] {}, tessaly::ReferenceTableInfo{"", 6, true, "2026-07-20"}},
#ifndef _WIN32
      // Found but not to be opened: a socket refuses open().
      {"a socket",
       [&] {
         // bind creates the socket's file but not the folders above it.
         fs::create_directories(table().parent_path());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The relative path is used because sun_path is a short fixed array that a full path
         // might not fit. This works as long as the working directory is the test's folder.
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", kTableRelativePath);
         // The file that bind makes stays on disk after the descriptor is closed, so it is still
         // there when start() looks for the table.
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
         ::close(fd);
       },
       tessaly::ReferenceTableInfo{kTableRelativePath, 6, true, "2026-07-20"}},
#endif
      {"an empty file", [&] { putTable(""); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must begin with nothing at the path. Removing a file that is not there is no
    // error, so the first case passes through here too.
    fs::remove(table());
    c.place();
    start();
    const auto info = app().referenceTable();
    // This check is fatal because the lines below read through c.expected. Once it has passed, an
    // empty info means an empty expectation as well, and the case is finished.
    ASSERT_EQ(info.has_value(), c.expected.has_value());
    if (!info) continue;
    // Compared as paths: Windows names the table found with its own separator.
    EXPECT_EQ(fs::path(info->path), fs::path(c.expected->path));
    EXPECT_EQ(info->entries, c.expected->entries);
    EXPECT_EQ(info->builtInSample, c.expected->builtInSample);
    EXPECT_EQ(info->date, c.expected->date);
  }
}

// The page asks for the data's date before any run; the answer is the run's date too.
TEST_F(AppTest, DatabaseInfoGivesTheTablesDateBeforeAnyRun) {
  putTable(std::string("npa,nxx,state,city,carrier,as of 2026-05-10\n202,302,DC,Washington,Verizon\n"));
  start();
  JsonOutcome info = call("GetDatabaseInfo");
  ASSERT_TRUE(info.ok) << info.error;
  // The whole object is compared, so an extra key would fail the test. There is no "tzdata" here,
  // since no zone files lie beside this table.
  EXPECT_EQ(info.result, (json{{"database_date", "2026-05-10"}, {"entries", 1}, {"user_table", false}}));
  // Even an empty object counts as an argument.
  EXPECT_ERROR(call("GetDatabaseInfo", json::object()), "GetDatabaseInfo takes no argument");
  JsonOutcome run = call("ProcessNumbers", processRequest(input("list.txt", "2023021234\n")));
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.result.at("database_date"), "2026-05-10");
}

// A table that cannot be read fails the question as it fails a run, until it is mended.
TEST_F(AppTest, DatabaseInfoOfABrokenTableIsItsError) {
  // The table is mended under the same App, without a second start(). This shows that a failed
  // load is not remembered and that the next question reads the file again.
  putTable("");
  start();
  EXPECT_ERROR(call("GetDatabaseInfo"), "EOF");
  putTable(kReferenceTable);
  JsonOutcome info = call("GetDatabaseInfo");
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.result.at("database_date"), "2026-07-20");
}

// Three kinds of damage are tried in turn on one App: an empty file, a missing one and a malformed
// one. Then a good table is put back and the same App must work.
TEST_F(AppTest, BrokenReferenceFileFailsEveryOperationUntilMendedWithoutRestart) {
  putTable("");
  start();
  fs::path path = input();
  // The operations that need the processor, each with a valid argument.
  std::vector<std::pair<std::string, std::optional<json>>> operations = {
      {"ProcessNumbers", processRequest(path)},
      {"ExportNumbers", exportRequest("full", "csv")},
      {"ClearCurrentData", std::nullopt},
  };
  // Runs every operation against the table as it is now and hands each error to `check`. The
  // arguments are valid, so a failure can only come from the table.
  auto expectAllFail = [&](auto&& check) {
    for (const auto& [method, argument] : operations) {
      SCOPED_TRACE(method);
      JsonOutcome outcome = call(method, argument);
      EXPECT_FALSE(outcome.ok);
      check(outcome.error);
    }
  };

  expectAllFail([](const std::string& error) { EXPECT_EQ(error, "EOF"); });

  fs::remove(table());
  // The table was there at start, so its later absence is an error. The sample steps in only when
  // no table is found at start.
  expectAllFail([](const std::string& error) { EXPECT_EQ(error, "本地接口数据库文件不存在"); });

  // The quote opened before 302 is never closed, which makes the CSV malformed. Only the fixed
  // part of the message is looked for, not the position that follows it.
  putTable("npa,nxx,state\n202,\"302,DC\n");
  expectAllFail([](const std::string& error) { EXPECT_NE(error.find("parse error on line"), std::string::npos) << error; });

  putTable(kReferenceTable);
  JsonOutcome run = call("ProcessNumbers", processRequest(path));
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.result["summary"]["success"], 3);  // the mended table, 415-555 included

  // Once made, the processor stays: a table broken again later is not read again.
  putTable("");
  // The export has to come before the clear, because after a clear it would fail for want of
  // results and prove nothing about the table.
  EXPECT_OK(call("ExportNumbers", exportRequest("full", "csv")));
  EXPECT_OK(call("ClearCurrentData"));
}

// The engine's failures reach the caller as its text, unchanged.
struct EngineFailure {
  const char* name;
  // Makes a successful run first. Without it, an export request that is wrong in some other way
  // could be refused for the missing results instead.
  bool afterRun;
  const char* method;
  // A function rather than a ready value, because the cases are built when the tests are
  // registered and the running test's folder is known only later. It may also write the files its
  // request names.
  std::function<json(const fs::path& dir)> argument;
  std::string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
  // instead of the raw bytes of the struct.
  friend void PrintTo(const EngineFailure& c, std::ostream* os) { *os << c.name; }
};

// Joins the fixture's helpers with the parameter, so each table entry runs as a separate test with
// a fresh App.
class EngineFailureTest : public AppTest, public ::testing::WithParamInterface<EngineFailure> {};

TEST_P(EngineFailureTest, PassesTheTextThrough) {
  const EngineFailure& c = GetParam();
  putTable(kReferenceTable);
  start();
  if (c.afterRun) {
    ASSERT_TRUE(call("ProcessNumbers", processRequest(input())).ok);
  }
  EXPECT_ERROR(call(c.method, c.argument(dir())), c.expected);
}

// The same shape as AppTest::exportRequest, for the case lambdas below, which have no fixture and
// are given just its folder.
json exportTo(const fs::path& dir, const std::string& mode, const std::string& format, json regions) {
  return {{"output_dir", (dir / "out").string()}, {"mode", mode}, {"format", format}, {"regions", regions}};
}

// The last lambda turns each case's name into the test's suffix, so names must be unique and made
// of letters, digits and underscores. The Spreadsheet case names a file that is never made: the
// refusal must come from its extension, in capitals here, before the missing file is noticed.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineFailureTest,
    ::testing::Values(
        EngineFailure{"EmptyInputPath", false, "ProcessNumbers",
                      [](const fs::path&) { return json{{"input_path", ""}}; }, "请选择输入文件"},
        EngineFailure{"Spreadsheet", false, "ProcessNumbers",
                      [](const fs::path& d) { return json{{"input_path", (d / "list.XLSX").string()}}; },
                      "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV"},
        EngineFailure{"EmptyCsv", false, "ProcessNumbers",
                      [](const fs::path& d) {
                        // The file has to exist, so that its being empty is what gets reported.
                        writeFile(d / "empty.csv", "");
                        return json{{"input_path", (d / "empty.csv").string()}};
                      },
                      "输入文件为空"},
        EngineFailure{"NoOutputDir", true, "ExportNumbers",
                      [](const fs::path&) { return json{{"output_dir", ""}, {"format", "csv"}}; }, "请选择输出目录"},
        EngineFailure{"XlsxExport", true, "ExportNumbers",
                      [](const fs::path& d) { return exportTo(d, "full", "XLSX", json::array()); },
                      "XLSX 导出将在下一版支持，请先选择 TXT 或 CSV"},
        EngineFailure{"OtherFormat", true, "ExportNumbers",
                      [](const fs::path& d) { return exportTo(d, "full", "doc", json::array()); },
                      "仅支持 TXT 或 CSV 导出"},
        EngineFailure{"ExportBeforeAnyRun", false, "ExportNumbers",
                      [](const fs::path& d) { return exportTo(d, "full", "csv", json::array()); }, kNoResults},
        EngineFailure{"NoRegionChosen", true, "ExportNumbers",
                      [](const fs::path& d) { return exportTo(d, "merged", "csv", json::array()); },
                      "请选择至少一个地区"},
        EngineFailure{"NoRowOfTheRegions", true, "ExportNumbers",
                      [](const fs::path& d) { return exportTo(d, "separate", "csv", json{"ZZ"}); },
                      "没有可导出的号码"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, KeysMatchInAnyLetterCaseAndUnknownKeysAreIgnored) {
  putTable(kReferenceTable);
  start();
  // Deduplication is off when not asked for, so the one removed duplicate below shows that
  // "DeDuplicate" was recognised. The unknown keys include a nested object, which must be passed
  // over as well.
  json request = {{"INPUT_PATH", input().string()}, {"Number_Column", "Phone"}, {"DeDuplicate", true},
                  {"keep_ORIGINAL_columns", true}, {"colour", "blue"}, {"nested", {{"a", 1}}}};
  JsonOutcome run = call("ProcessNumbers", request);
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.result["summary"]["duplicates_removed"], 1);
  // The original column keeps the number as it was typed, with brackets and dash, although the
  // export writes it as plain digits.
  EXPECT_EQ(run.result["preview"][0]["original_columns"], (json{{"name", "Alice"}, {"phone", "(202) 302-1234"}}));

  json exportArgs = {{"Output_Dir", (dir() / "out").string()}, {"MODE", "separate"}, {"Format", "CSV"},
                     {"REGIONS", {"DC"}}, {"unused", json::array()}};
  JsonOutcome exported = call("ExportNumbers", exportArgs);
  ASSERT_TRUE(exported.ok) << exported.error;
  ASSERT_EQ(exported.result["files"].size(), 1u);
  std::string file = exported.result["files"][0];
  // "_DC.csv" is 7 characters long. The extension is in small letters although the request said
  // "CSV"; the start of the file name is left unchecked.
  EXPECT_EQ(file.substr(file.size() - 7), "_DC.csv");
  EXPECT_EQ(exported.result["rows"], 1);
}

// A call the dispatcher cannot make fails with a clear text and changes nothing.
struct BadCall {
  const char* name;
  std::string method;
  // std::nullopt means that no argument is passed at all, while json(nullptr) passes a null. Both
  // appear in the table, as they are different mistakes.
  std::optional<json> argument;
  std::string errorStart;  // the error begins with this
  friend void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }
};

class BadCallTest : public AppTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadCallTest, IsRefusedAndChangesNothing) {
  const BadCall& c = GetParam();
  putTable(kReferenceTable);
  start();
  // Without results to lose, the check at the end could not show that the refused call changed
  // nothing.
  ASSERT_TRUE(call("ProcessNumbers", processRequest(input())).ok);

  JsonOutcome outcome = call(c.method, c.argument);
  EXPECT_FALSE(outcome.ok);
  // rfind with position 0 tries only the very start of the text, so this is a "begins with" test
  // that does not search the rest.
  EXPECT_EQ(outcome.error.rfind(c.errorStart, 0), 0u) << outcome.error;
  // The error must go on after the expected beginning. "unknown operation" alone is 17 characters,
  // so at least one more has to follow.
  EXPECT_GT(outcome.error.size(), c.errorStart.size()) << "the text should say what was wrong";

  // The results of the run are still there (a refused ClearCurrentData did not clear them).
  JsonOutcome exported = call("ExportNumbers", exportRequest("full", "txt"));
  ASSERT_TRUE(exported.ok) << exported.error;
  EXPECT_EQ(exported.result["rows"], 5);
}

// Operation names are matched exactly, unlike the keys inside an argument: "clearCurrentData" is
// unknown. For the known operations the error begins with the operation's own name, and that is
// all these cases fix about it.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCallTest,
    ::testing::Values(BadCall{"UnknownOperation", "DeleteEverything", std::nullopt, "unknown operation"},
                      BadCall{"NameInAnotherCase", "clearCurrentData", std::nullopt, "unknown operation"},
                      BadCall{"EmptyName", "", std::nullopt, "unknown operation"},
                      BadCall{"ProcessWithoutArgument", "ProcessNumbers", std::nullopt, "ProcessNumbers"},
                      BadCall{"ProcessWithText", "ProcessNumbers", json("numbers.csv"), "ProcessNumbers"},
                      BadCall{"ProcessWithList", "ProcessNumbers", json::array({"numbers.csv"}), "ProcessNumbers"},
                      BadCall{"ProcessWithWrongFieldType", "ProcessNumbers", json{{"input_path", 5}},
                              "ProcessNumbers"},
                      BadCall{"ExportWithoutArgument", "ExportNumbers", std::nullopt, "ExportNumbers"},
                      BadCall{"ExportWithNull", "ExportNumbers", json(nullptr), "ExportNumbers"},
                      BadCall{"ExportRegionsNotAList", "ExportNumbers",
                              json{{"output_dir", "/tmp"}, {"format", "txt"}, {"regions", "CA"}}, "ExportNumbers"},
                      BadCall{"ClearWithArgument", "ClearCurrentData", json::object(), "ClearCurrentData"},
                      BadCall{"ClearWithNull", "ClearCurrentData", json(nullptr), "ClearCurrentData"},
                      BadCall{"SelectWithArgument", "SelectInputFile", json("C:/"), "SelectInputFile"}),
    [](const auto& info) { return std::string(info.param.name); });

// Records what the App asks of the shell and answers as told.
class FakeDialogs : public tessaly::DesktopDialogs {
 public:
  std::vector<std::string> openedFolders;
  tessaly::MaybeError openFolder(const std::string& path) override {
    openedFolders.push_back(path);
    return std::nullopt;
  }
  // An empty path is how a cancelled dialog answers, so a fake that was told nothing behaves like
  // a user who cancels.
  tessaly::Result<std::string> answer = tessaly::Result<std::string>::ok("");
  bool throwInstead = false;
  int calls = 0;
  std::string title;
  std::vector<tessaly::FileFilter> filters;

  tessaly::Result<std::string> openFile(const std::string& t, const std::vector<tessaly::FileFilter>& f) override {
    // Only openFile has filters. chooseFolder leaves the earlier ones in place, so check them
    // right after a file dialog.
    filters = f;
    return respond(t);
  }
  tessaly::Result<std::string> chooseFolder(const std::string& t) override { return respond(t); }

 private:
  // Both dialogs come through here. The call is counted and its title kept before the throw, so a
  // dialog that throws is still recorded.
  tessaly::Result<std::string> respond(const std::string& t) {
    ++calls;
    title = t;
    if (throwInstead) throw std::runtime_error("dialog blew up");
    return answer;
  }
};

TEST_F(AppTest, DialogsAreAskedWithTheirTitlesAndFilters) {
  start();
  FakeDialogs dialogs;
  // The App keeps this pointer and uses it in later calls, so the fake must live for as long as
  // dialogs may be asked for.
  app().startup(&dialogs);

  dialogs.answer = tessaly::Result<std::string>::ok("/home/ann/numbers.csv");
  JsonOutcome file = call("SelectInputFile");
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.result, "/home/ann/numbers.csv");
  EXPECT_EQ(dialogs.title, "选择号码文件");
  ASSERT_EQ(dialogs.filters.size(), 2u);
  EXPECT_EQ(dialogs.filters[0].name, "号码文件");
  EXPECT_EQ(dialogs.filters[0].patterns, "*.txt;*.csv");
  EXPECT_EQ(dialogs.filters[1].name, "预留格式");
  EXPECT_EQ(dialogs.filters[1].patterns, "*.xlsx");

  dialogs.answer = tessaly::Result<std::string>::ok("/home/ann/out");
  JsonOutcome folder = call("SelectOutputDirectory");
  ASSERT_TRUE(folder.ok) << folder.error;
  EXPECT_EQ(folder.result, "/home/ann/out");
  EXPECT_EQ(dialogs.title, "选择导出目录");
}

TEST_F(AppTest, DialogCancelFailureAndMissingShell) {
  start();
  for (std::string method : {"SelectInputFile", "SelectOutputDirectory"}) {
    SCOPED_TRACE(method);
    // Before the shell's start-up callback there is nothing to ask: like a cancel.
    JsonOutcome early = call(method);
    EXPECT_OK(early);
    EXPECT_EQ(early.result, "");

    FakeDialogs dialogs;
    app().startup(&dialogs);
    JsonOutcome cancelled = call(method);
    EXPECT_OK(cancelled);
    EXPECT_EQ(cancelled.result, "");
    // The early call was made before this fake was attached, so the count is 1 and not 2.
    EXPECT_EQ(dialogs.calls, 1);

    dialogs.answer = tessaly::Result<std::string>::fail("no portal for the file chooser");
    // A failure reported by the shell reaches the caller word for word.
    EXPECT_ERROR(call(method), "no portal for the file chooser");

    dialogs.throwInstead = true;
    JsonOutcome thrown = call(method);
    EXPECT_FALSE(thrown.ok);
    // An exception from the dialog must come back as a failed outcome and not escape from callNow.
    // Its text only has to be contained in the error.
    EXPECT_NE(thrown.error.find("dialog blew up"), std::string::npos) << thrown.error;
    // Detaches the fake before it goes out of scope at the end of this round. Otherwise the App
    // would keep a pointer to a destroyed object, and the next round's early call would use it
    // instead of finding no shell.
    app().startup(nullptr);
  }
}

// Before an export the page is told which planned files would be replaced; after it, the
// export's own folder (never one the page names) can be opened.
TEST_F(AppTest, ExistingFilesBeforeAnExportAndItsFolderAfter) {
  putTable(kReferenceTable);
  start();
  FakeDialogs dialogs;
  app().startup(&dialogs);
  EXPECT_ERROR(call("OpenExportFolder"), "还没有导出过文件，没有可打开的文件夹");
  EXPECT_ERROR(call("ExistingExportFiles", exportRequest("full", "txt")), kNoResults);
  ASSERT_TRUE(call("ProcessNumbers", processRequest(input())).ok);

  json request = exportRequest("separate", "csv", json::array({"CA", "NY", "DC"}));
  // Asks the export to report the rows written to each file. The key appears in the answer only
  // when this is set, as the last export of the test shows.
  request["file_rows"] = true;
  JsonOutcome before = call("ExistingExportFiles", request);
  ASSERT_TRUE(before.ok) << before.error;
  EXPECT_EQ(before.result, (json{{"count", 0}, {"names", json::array()}}));
  EXPECT_FALSE(fs::exists(dir() / "out"));  // looking makes no folder

  JsonOutcome exported = call("ExportNumbers", request);
  ASSERT_TRUE(exported.ok) << exported.error;
  ASSERT_TRUE(exported.result.contains("file_rows"));
  EXPECT_EQ(exported.result.at("file_rows").size(), exported.result.at("files").size());
  int64_t sum = 0;
  for (const json& rows : exported.result.at("file_rows")) sum += rows.get<int64_t>();
  // With one number for each file, the parts must add up to the total, so no row is missing or
  // counted twice between the files.
  EXPECT_EQ(sum, exported.result.at("rows"));

  JsonOutcome after = call("ExistingExportFiles", request);
  ASSERT_TRUE(after.ok) << after.error;
  // The same request plans the same files, so after the export every one of them is found in
  // place.
  EXPECT_EQ(after.result.at("count"), exported.result.at("files").size());
  EXPECT_EQ(after.result.at("names").size(), exported.result.at("files").size());
  // The page is given bare file names, while the export's own answer holds full paths. Both lists
  // begin with the same file.
  EXPECT_EQ(after.result.at("names")[0], fs::path(exported.result.at("files")[0].get<std::string>()).filename().string());

  JsonOutcome opened = call("OpenExportFolder");
  ASSERT_TRUE(opened.ok) << opened.error;
  EXPECT_EQ(opened.result, (dir() / "out").string());
  // Comparing the whole list also proves that the shell was asked exactly once.
  EXPECT_EQ(dialogs.openedFolders, (std::vector<std::string>{(dir() / "out").string()}));
  EXPECT_ERROR(call("OpenExportFolder", json("/etc")), "OpenExportFolder takes no argument");
  // Without the option the answer is as it always was.
  JsonOutcome plain = call("ExportNumbers", exportRequest("full", "txt"));
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_FALSE(plain.result.contains("file_rows"));
}

}  // namespace

namespace {

// The constants below are built from this one. Within one source file they are initialised from
// top to bottom, so it has to stay first.
const fs::path kRepo = TESSALY_REPO_ROOT;
const fs::path kSources = kRepo / "tools/reference-table/sources";
const fs::path kNanpaZip = kSources / "CoCodeAssignment_Utilized_AllStates_Public.zip";
const fs::path kCnacCsv = kSources / "COCodeStatus_ALL.csv";
const fs::path kAreaCodes = kSources / "npa_report.csv";

json updateRequest(const fs::path& nanpa, const fs::path& cnac, const fs::path& areaCodes = {}) {
  json request{{"nanpa_zip", nanpa.string()}, {"cnac_csv", cnac.string()}};
  // The area-code report is optional, and without it the key is left out rather than sent empty.
  if (!areaCodes.empty()) request["npa_report"] = areaCodes.string();
  return request;
}

// Adds to AppTest what the update needs: the place of the user's table, data files for the update
// to read, and a way to see whether a run's results are still held. The using-declaration makes
// dir() public, as the case lambdas call it through a TableUpdateTest reference, where protected
// access is not allowed.
class TableUpdateTest : public AppTest {
 public:  // for the cases' own set-up
  using AppTest::dir;
  fs::path userTable() const { return userFolder() / "reference-table.csv"; }

 protected:
  // The program's data: a table dated `date` and the geocoder's places; then a run, so that
  // a test can see whether its results survive.
  void SetUpData(const std::string& date = "2025-04-05") {
    // One row and a date in the header. Tests recognise this table later by its single entry and
    // by that date.
    putTable("npa,nxx,state,city,carrier,as of " + date + "\n202,302,DC,Washington,Old Carrier\n");
    for (const char* name : {"geocoder-places.csv", "zone-places.csv", "npa_report.csv"})
      writeFile(dir() / "data" / name, readFile(kRepo / "data" / name));
    // The files must be in place before this, since the App looks for its table at start. The run
    // then gives the results that resultsKept() asks about.
    start();
    ASSERT_TRUE(call("ProcessNumbers", processRequest(input("list.txt", "2023021234\n"))).ok);
  }
  // Asks which files an export would replace. That fails when no results are held, and it creates
  // nothing on disk, so it can be asked at any moment without disturbing the test.
  bool resultsKept() { return call("ExistingExportFiles", exportRequest("full", "txt")).ok; }
};

// The update end to end from the committed reports: the shipped table, used at once (the
// last results gone) and again after a restart, until the user goes back to the bundled one.
TEST_F(TableUpdateTest, FromTheCommittedReportsGivesTheShippedTableAndUsesItAtOnce) {
  SetUpData();
  JsonOutcome updated = call("UpdateReferenceData", updateRequest(kNanpaZip, kCnacCsv, kAreaCodes));
  ASSERT_TRUE(updated.ok) << updated.error;
  const std::string shipped = readFile(kRepo / "data" / "api-interface-database-sample.csv");
  // Compared inside EXPECT_TRUE so that a mismatch does not print two tables of more than 300,000
  // rows each.
  EXPECT_TRUE(readFile(userTable()) == shipped);
  // The new table is written under this name first, and nothing of it may be left after a success.
  EXPECT_FALSE(fs::exists(userTable().string() + ".partial"));
  // The exact count is taken from the answer and used again after the restart. The lower bound
  // keeps a nearly empty table from passing.
  const auto entries = updated.result.at("entries").get<int64_t>();
  EXPECT_GT(entries, 300000);
  EXPECT_EQ(updated.result, (json{{"database_date", "2026-05-10"}, {"entries", entries},
                                  {"previous_date", "2025-04-05"}, {"user_table", true}}));
  EXPECT_FALSE(resultsKept());
  JsonOutcome run = call("ProcessNumbers", processRequest(input("list.txt", "2023021234\n4572001234\n")));
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.result.at("database_date"), "2026-05-10");

  start();  // the next start looks in the user's folder first
  EXPECT_EQ(call("GetDatabaseInfo").result,
            (json{{"database_date", "2026-05-10"}, {"entries", entries}, {"user_table", true}}));

  JsonOutcome bundled = call("UseBundledReferenceData");
  ASSERT_TRUE(bundled.ok) << bundled.error;
  // Back to the table from SetUpData, with its one entry and its old date, and without a restart.
  EXPECT_EQ(bundled.result, (json{{"database_date", "2025-04-05"}, {"entries", 1}, {"user_table", false}}));
  EXPECT_FALSE(fs::exists(userTable()));
  EXPECT_OK(call("UseBundledReferenceData"));  // nothing left to remove is no failure
}

// Whatever is wrong with the files, the table and the results in use stay as they were.
TEST_F(TableUpdateTest, BadFilesLeaveTheTableInUseUntouched) {
  const std::string zip = readFile(kNanpaZip);
  struct Case {
    const char* name;
    // Given the test itself, because some cases write a damaged file or delete one of the data
    // files before they build the request.
    std::function<json(TableUpdateTest&)> request;
    const char* error;
  };
  const auto file = [](TableUpdateTest& t, const char* name, const std::string& text) {
    writeFile(t.dir() / name, text);
    return t.dir() / name;
  };
  const Case cases[] = {
      {"no NANPA file chosen", [](TableUpdateTest&) { return updateRequest("", kCnacCsv); }, "请选择 NANPA 的已用号码段报告"},
      {"a NANPA file that is not there",
       [](TableUpdateTest& t) { return updateRequest(t.dir() / "none.zip", kCnacCsv); }, "无法读取 NANPA 的已用号码段报告"},
      {"CNAC's file given for NANPA's", [](TableUpdateTest&) { return updateRequest(kCnacCsv, kCnacCsv); },
       "COCodeStatus_ALL.csv：不是 NANPA 的已用号码段报告（制表符分隔），缺少列 \"State\""},
      {"NANPA's zip cut short",
       [&](TableUpdateTest& t) { return updateRequest(file(t, "cut.zip", zip.substr(0, zip.size() / 3)), kCnacCsv); },
       "cut.zip：zip 文件不完整（可能没有下载完），请重新下载"},
      {"NANPA's zip given for CNAC's", [](TableUpdateTest&) { return updateRequest(kNanpaZip, kNanpaZip); },
       "这是 zip 文件，应为 CNAC 的号码状态报告"},
      {"CNAC's report without its Province column",
       [&](TableUpdateTest& t) {
         // The header lacks Province and keeps the other columns, so the message has that one
         // column to name. The last row carries the report's date.
         return updateRequest(kNanpaZip, file(t, "cnac.csv", "\"NPA\",\"CO Code (NXX)\",\"Exchange Area\",\"Company\"\r\n,,,2026-05-10\r\n"));
       },
       "cnac.csv：不是 CNAC 的号码状态报告（逗号分隔），缺少列 \"Province\""},
      {"CNAC's report given for the area codes", [](TableUpdateTest&) { return updateRequest(kNanpaZip, kCnacCsv, kCnacCsv); },
       "COCodeStatus_ALL.csv：第一行应为 NANPA 区号报告的日期"},
      {"places missing",
       [](TableUpdateTest& t) {
         // Deleting it here does not spoil later cases, since SetUpData writes the data files anew
         // in each round.
         fs::remove(t.dir() / "data" / "geocoder-places.csv");
         return updateRequest(kNanpaZip, kCnacCsv);
       },
       "找不到随附的号码段地点数据 geocoder-places.csv"},
      {"zone places missing",
       [](TableUpdateTest& t) {
         fs::remove(t.dir() / "data" / "zone-places.csv");
         return updateRequest(kNanpaZip, kCnacCsv);
       },
       "找不到随附的时区地点数据 zone-places.csv"},
      {"a write that fails",
       [](TableUpdateTest& t) {
         // A folder already standing at the temporary file's path makes opening it for writing
         // fail whatever rights the user has.
         fs::create_directories(t.userTable().string() + ".partial");  // the file cannot be made
         return updateRequest(kNanpaZip, kCnacCsv);
       },
       "无法写入号码数据"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also clears away the folder that the failing-write case leaves at the partial file's path.
    fs::remove_all(userFolder());
    fs::create_directories(userFolder());
    // Written before SetUpData starts the App, which chooses between the two tables at start. Both
    // are dated 2025-04-05, and on equal dates the user's table is taken.
    writeFile(userTable(), "npa,nxx,state,city,carrier,as of 2025-04-05\n202,302,DC,Washington,Old Carrier\n");
    SetUpData();
    EXPECT_EQ(call("GetDatabaseInfo").result.at("user_table"), true);
    // Built only after SetUpData, because a case may delete files that SetUpData has just written.
    const json request = c.request(*this);
    JsonOutcome updated = call("UpdateReferenceData", request);
    EXPECT_FALSE(updated.ok);
    EXPECT_NE(updated.error.find(c.error), std::string::npos) << updated.error;
    // Whatever the cause, the message must also tell the user that the number data was not
    // updated.
    EXPECT_NE(updated.error.find("号码数据未更新"), std::string::npos) << updated.error;
    EXPECT_EQ(readFile(userTable()), "npa,nxx,state,city,carrier,as of 2025-04-05\n202,302,DC,Washington,Old Carrier\n");
    EXPECT_TRUE(resultsKept());
    EXPECT_EQ(call("GetDatabaseInfo").result.at("database_date"), "2025-04-05");
  }
}

// The user's table is read first, unless the program came with newer data since it was made.
TEST_F(TableUpdateTest, TheUsersTableStandsAsideForNewerBundledData) {
  // The bundled table wins only when its date is strictly later. Equal dates keep the user's
  // table; a user's table without a date gives way to a dated bundled one, and a bundled table
  // without a date does not displace a dated one.
  const struct {
    const char* user;
    const char* bundled;
    const char* date;
    bool userTable;
  } cases[] = {
      {"2026-05-10", "2025-04-05", "2026-05-10", true},
      {"2026-05-10", "2026-05-10", "2026-05-10", true},
      {"2026-05-10", "2026-09-01", "2026-09-01", false},
      {"", "2026-09-01", "2026-09-01", false},  // a table without a date counts as older
      {"2026-05-10", "", "2026-05-10", true},
  };
  const auto table = [](const std::string& date) {
    // For an empty date the whole header cell is left out, not just the date in it.
    return "npa,nxx,state,city,carrier" + (date.empty() ? "" : ",as of " + date) + "\n202,302,DC,Washington,X\n";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " against " + c.bundled);
    writeFile(userTable(), table(c.user));
    putTable(table(c.bundled));
    // The choice between the tables is made at start, so each pair needs a new App.
    start();
    const json info = call("GetDatabaseInfo").result;
    EXPECT_EQ(info.at("database_date"), c.date);
    EXPECT_EQ(info.at("user_table"), c.userTable);
  }
}

// The table is not changed under an export: asked from inside one, both changes are refused.
TEST_F(TableUpdateTest, NoChangeOfTheTableWhileAnExportIsUnderWay) {
  SetUpData();
  tessaly::Progress progress;
  std::vector<std::string> refusals;
  // Runs while ExportNumbers is still at work, which is what puts both attempts inside the export.
  // The errors are collected here and compared afterwards.
  progress.onFile = [&](tessaly::FileStep step, const std::string&, int64_t) {
    if (step != tessaly::FileStep::Started) return;
    refusals.push_back(app().UpdateReferenceData({kNanpaZip.string(), kCnacCsv.string(), ""}).error);
    refusals.push_back(app().UseBundledReferenceData().error);
  };
  tessaly::ExportRequest request{(dir() / "out").string(), "full", "txt", {}};
  ASSERT_TRUE(app().ExportNumbers(request, &progress));
  // A full TXT export writes one file, so the callback acts once and leaves two refusals. Had it
  // never run, the empty list would fail here.
  EXPECT_EQ(refusals, (std::vector<std::string>{"识别或导出进行中，结束后才能更换号码数据",
                                                "识别或导出进行中，结束后才能更换号码数据"}));
  EXPECT_FALSE(fs::exists(userTable()));
  // The update refused during the export now goes through, so the refusal ends when the export
  // does.
  EXPECT_TRUE(app().UpdateReferenceData({kNanpaZip.string(), kCnacCsv.string(), ""}));
}

// The last run's zones now, from the zone files beside the table: every zone a clock, all day
// every row with a zone callable; without the files or a run with zones, a plain refusal.
TEST_F(AppTest, LocalTimesOfTheLastRunsZones) {
  // Three kinds of row: one zone, two zones joined by "|", and none at all.
  putTable("npa,nxx,state,city,carrier,time_zone\n212,200,NY,New York,A,America/New_York\n"
           "812,200,IN,Jasper,C,America/Chicago|America/Indiana/Indianapolis\n800,200,,,D,\n");
  start();
  // These hours cover the whole day, so the callable count does not depend on when the test runs.
  const json allDay{{"start", "00:00"}, {"end", "24:00"}};
  EXPECT_ERROR(call("GetLocalTimes", allDay), "没有按时区统计的处理结果，请先开始识别");
  ASSERT_TRUE(call("ProcessNumbers", processRequest(input("l.txt", "2122001234\n8122001234\n8002001234\nx\n"))).ok);
  EXPECT_ERROR(call("GetLocalTimes", allDay), "找不到随附的时区数据（data/zoneinfo），无法计算当地时间");
  // Copied while the App is running: the refusal just above must not be remembered, and the next
  // call has to find the files.
  fs::copy(kRepo / "data" / "zoneinfo", dir() / "data" / "zoneinfo", fs::copy_options::recursive);
  JsonOutcome now = call("GetLocalTimes", allDay);
  ASSERT_TRUE(now.ok) << now.error;
  EXPECT_EQ(now.result.at("tzdata"), "2026f");
  // The 212 and 812 rows count. The 800 row has no zone, and the input's last line, "x", is no
  // number.
  EXPECT_EQ(now.result.at("callable_rows"), 2);
  const json& zones = now.result.at("zones");
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0].at("zone"), "America/New_York");
  // The time itself changes from run to run, so only its length is checked: 5 characters for
  // "HH:MM", and 11 for two clocks with a bar between them.
  EXPECT_EQ(zones[0].at("local_time").get<std::string>().size(), 5u);
  EXPECT_EQ(zones[1].at("local_time").get<std::string>().size(), 11u);  // "HH:MM|HH:MM"
  // Rows without a zone form an entry of their own, with no clock and never callable, even with
  // hours that cover the whole day.
  EXPECT_EQ(zones[2], (json{{"callable", false}, {"local_time", ""}, {"zone", ""}}));
  EXPECT_EQ(call("GetDatabaseInfo").result.at("tzdata"), "2026f");
  // The hour needs two digits, so "9:00" is refused where "09:00" would have the right form.
  EXPECT_ERROR(call("GetLocalTimes", json{{"start", "9:00"}}), "GetLocalTimes: 拨打时段应写作 HH:MM（00:00–24:00），例如 08:00 和 21:00");
  EXPECT_ERROR(call("GetLocalTimes"), "GetLocalTimes expects one argument, the calling hours {start, end}");
}

// Reports older than the table in use would take numbering back in time; both dates are named.
TEST_F(TableUpdateTest, ReportsOlderThanTheTableInUseAreRefused) {
  // Later than the committed reports, which are dated 2026-05-10, so the same files that update an
  // older table must be refused here.
  SetUpData("2027-01-01");
  JsonOutcome updated = call("UpdateReferenceData", updateRequest(kNanpaZip, kCnacCsv));
  EXPECT_FALSE(updated.ok);
  EXPECT_EQ(updated.error, "所选报告的日期（2026-05-10）早于正在使用的号码数据（2027-01-01），号码数据未更新");
  EXPECT_TRUE(resultsKept());
  // The refusal comes without a user's table being written, so a restart would still find the
  // table now in use.
  EXPECT_FALSE(fs::exists(userTable()));
  EXPECT_ERROR(call("UpdateReferenceData"), "UpdateReferenceData expects one argument, a ReferenceUpdateRequest");
  EXPECT_ERROR(call("SelectReferenceReport", json("zip")), "SelectReferenceReport: unknown report \"zip\" (nanpa, cnac or npa)");
  EXPECT_EQ(call("SelectReferenceReport", json("nanpa")).result, "");  // no shell to ask
}

}  // namespace
