// The real tessaly-bridge program, driven over its standard input and output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge_process.h"
#include "test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tessaly::testing;

namespace {

// The heading that both exported CSV files must start with, compared byte for byte.
constexpr const char* kCsvHeader = "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n";

// Gives each test a temporary folder of its own. It serves as the bridge's working directory, so a
// test chooses the reference table by what it puts there.
class BridgeTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(dataBesideExecutable(TESSALY_BRIDGE_PATH), ""); }
  fs::path dir() const { return work_.path(); }
  // Returns the full path, ready for a request. The name may be a relative path with folders, as
  // kTableRelativePath is.
  fs::path put(const std::string& name, const std::string& text) {
    writeFile(dir() / name, text);
    return dir() / name;
  }

 private:
  TempDir work_;
};

// An array nested `depth` levels deep: [[[...]]].
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Every answer line is exactly {"id", "result"} or {"id", "error"}.
void expectAnswerShape(const json& answer) {
  // An ASSERT leaves only this helper; the calling test carries on after a failure.
  ASSERT_TRUE(answer.is_object());
  ASSERT_EQ(answer.size(), 2u) << answer.dump();
  ASSERT_TRUE(answer.contains("id")) << answer.dump();
  // Comparing the two with != means exactly one of them is there, and the size of 2 leaves no room
  // for any other key.
  ASSERT_TRUE(answer.contains("result") != answer.contains("error")) << answer.dump();
}

// Takes one bridge through a run, an export, a clear and another export. The export names no
// input: it works on the result the run left behind, which the clear then drops.
TEST_F(BridgeTest, ProcessThenExportSeparateCsvAndReadTheFilesBack) {
  put(kTableRelativePath, kReferenceTable);
  fs::path input = put("numbers.csv", kInputCsv);
  BridgeProcess bridge(dir());

  json run = bridge.call({{"id", 1}, {"method", "ProcessNumbers"},
                          {"args", {{{"input_path", input.string()}, {"deduplicate", true}}}}});
  expectAnswerShape(run);
  EXPECT_EQ(run["id"], 1);
  ASSERT_TRUE(run.contains("result")) << run.dump();
  // The counts add up: 3 recognised, 1 unknown, 1 invalid and 1 duplicate make 6 rows, and 6 less
  // the duplicate gives 5 processed.
  EXPECT_EQ(run["result"]["summary"],
            (json{{"total_rows", 6}, {"success", 3}, {"unknown", 1}, {"invalid", 1}, {"duplicates_removed", 1},
                  {"processed_rows", 5}}));
  EXPECT_EQ(run["result"]["input_path"], input.string());

  // Neither folder exists yet, so the export has to create both.
  fs::path out = dir() / "exports" / "today";
  json exported = bridge.call({{"id", "second"}, {"method", "ExportNumbers"},
                               {"args", {{{"output_dir", out.string()}, {"mode", "separate"}, {"format", "csv"},
                                          {"regions", {"DC", "CA", "ZZ"}}}}}});
  expectAnswerShape(exported);
  EXPECT_EQ(exported["id"], "second");
  ASSERT_TRUE(exported.contains("result")) << exported.dump();
  // Two rows for CA and one for DC. ZZ has no rows, adds nothing to the count and gets no file,
  // which is why two files are expected for three regions.
  EXPECT_EQ(exported["result"]["rows"], 3);
  const json& files = exported["result"]["files"];
  ASSERT_EQ(files.size(), 2u);
  // The files come in order of region, CA first, although the request named DC first.
  fs::path ca = files[0].get<std::string>(), dc = files[1].get<std::string>();
  EXPECT_EQ(ca.parent_path(), out);
  EXPECT_TRUE(ca.filename().string().ends_with("_CA.csv")) << ca;
  EXPECT_TRUE(dc.filename().string().ends_with("_DC.csv")) << dc;
  // The first column keeps the number as typed, the second is eleven digits with a leading 1:
  // 415-555-0001 becomes 14155550001. A carrier with a comma in its name must be quoted, or the
  // row would gain a column.
  EXPECT_EQ(readFile(ca), std::string(kCsvHeader) +
                              "+1 213 555 0000,12135550000,CA,LOS ANGELES,Carrier CA,识别成功,213-555\n"
                              "415-555-0001,14155550001,CA,SAN FRANCISCO,\"Bay, Carrier\",识别成功,415-555\n");
  EXPECT_EQ(readFile(dc), std::string(kCsvHeader) +
                              "(202) 302-1234,12023021234,DC,WASHINGTON,Carrier DC,识别成功,202-302\n");

  // An id may be any JSON value, here an object, and must come back unchanged.
  json cleared = bridge.call({{"id", {{"any", "value"}}}, {"method", "ClearCurrentData"}, {"args", json::array()}});
  expectAnswerShape(cleared);
  EXPECT_EQ(cleared, (json{{"id", {{"any", "value"}}}, {"result", nullptr}}));

  json again = bridge.call({{"id", 4}, {"method", "ExportNumbers"},
                            {"args", {{{"output_dir", out.string()}, {"mode", "full"}, {"format", "txt"}}}}});
  EXPECT_EQ(again, (json{{"id", 4}, {"error", "没有可导出的处理结果，请先开始识别"}}));

  bridge.closeInput();
  // No line is left over: the bridge wrote exactly one answer per request.
  EXPECT_EQ(bridge.readLine(), std::nullopt);
  EXPECT_EQ(bridge.wait(), 0);
}

// The counts show which table was used. The reference table of the test above knows 415-555, the
// built-in one does not, so 4155550001 comes out as unknown here.
TEST_F(BridgeTest, WithoutATableInItsWorkingDirectoryTheBuiltInSampleServes) {
  // The empty line falls into none of the counts; the other three lines give one each.
  fs::path input = put("list.txt", "2023021234\n4155550001\n\nnot a number\n");
  BridgeProcess bridge(dir());
  json run = bridge.call({{"id", 1}, {"method", "ProcessNumbers"}, {"args", {{{"input_path", input.string()}}}}});
  ASSERT_TRUE(run.contains("result")) << run.dump();
  EXPECT_EQ(run["result"]["summary"]["success"], 1);
  EXPECT_EQ(run["result"]["summary"]["unknown"], 1);
  EXPECT_EQ(run["result"]["summary"]["invalid"], 1);

  // The format is written in capitals on purpose; it must be taken like "txt".
  json exported = bridge.call({{"id", 2}, {"method", "ExportNumbers"},
                               {"args", {{{"output_dir", (dir() / "out").string()}, {"mode", "full"},
                                          {"format", "TXT"}}}}});
  ASSERT_TRUE(exported.contains("result")) << exported.dump();
  ASSERT_EQ(exported["result"]["files"].size(), 1u);
  // The rows are not in input order: the invalid line comes before the unknown number. It is
  // written as it was typed, having no standard form.
  EXPECT_EQ(readFile(exported["result"]["files"][0].get<std::string>()), "12023021234\nnot a number\n14155550001\n");
}

// All cases go to one bridge, so each answer also shows that the host outlived the line before it.
TEST_F(BridgeTest, BadLinesAreAnsweredAndTheHostGoesOn) {
  BridgeProcess bridge(dir());
  // A bad line, the id its answer must carry and a piece of the error text. The id is null
  // wherever the line is refused before its id is read; that includes ids 7 and 8, as the method
  // is checked first.
  struct Case {
    std::string line;
    json id;
    std::string errorPart;
  };
  // The last case stays inside the limit: the request object and the args array add two levels to
  // 250, making 252 of 256, so it gets as far as the operation, which refuses the argument.
  std::vector<Case> cases = {
      {"this is not json", nullptr, "not JSON"},
      {"{\"id\": 1, \"method\": \"ProcessNumbers\"", nullptr, "not JSON"},  // cut short
      {"[1, 2]", nullptr, "object"},
      {"{\"id\": 7}", nullptr, "no method"},
      {"{\"id\": 8, \"method\": 5}", nullptr, "no method"},
      {"{\"id\": 9, \"method\": \"ProcessNumbers\", \"args\": {\"input_path\": \"x.csv\"}}", 9, "array"},
      {"{\"id\": 10, \"method\": \"ClearCurrentData\", \"args\": [1, 2]}", 10, "more than one"},
      {"{\"id\": 11, \"method\": \"Shutdown\"}", 11, "unknown operation: Shutdown"},
      {"{\"id\": 12, \"method\": \"ProcessNumbers\", \"args\": [\"x.csv\"]}", 12, "ProcessNumbers"},
      {"{\"id\": 13, \"method\": \"ClearCurrentData\", \"args\": [{}]}", 13, "no argument"},
      // Nesting: copying or printing a deep value recurses per level and would overflow the stack.
      {"{\"id\": 14, \"method\": \"ClearCurrentData\", \"args\": [" + nested(60000) + "]}", nullptr,
       "deeper than 256 levels"},
      {"{\"id\": " + nested(60000) + ", \"method\": \"ClearCurrentData\"}", nullptr, "deeper than 256 levels"},
      {"{\"id\": 15, \"method\": \"ClearCurrentData\", \"args\": [" + nested(250) + "]}", 15, "no argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    bridge.send(c.line);
    auto line = bridge.readLine();
    // Empty if the host ended instead of answering.
    ASSERT_TRUE(line);
    json answer = json::parse(*line);
    expectAnswerShape(answer);
    EXPECT_EQ(answer["id"], c.id);
    ASSERT_TRUE(answer.contains("error"));
    EXPECT_NE(answer["error"].get<std::string>().find(c.errorPart), std::string::npos) << answer["error"];
  }
  // Blank lines are not requests and get no answer; the next request still works.
  bridge.send("");
  // If either blank line were answered, that answer would be the next one read and the comparison
  // below would fail.
  bridge.send("   ");
  for (std::string method : {"SelectInputFile", "SelectOutputDirectory"}) {
    json answer = bridge.call({{"id", method}, {"method", method}});
    EXPECT_EQ(answer, (json{{"id", method}, {"result", ""}})) << "no dialogs: answered like a cancel";
  }
  bridge.closeInput();
  EXPECT_EQ(bridge.readLine(), std::nullopt);
  EXPECT_EQ(bridge.wait(), 0);
}

#ifndef _WIN32  // FIFOs are POSIX's
// A FIFO as the reference table or as the input: refused at once (opening it would wait for
// a writer), so calls are answered and the host still ends at the end of its input.
TEST_F(BridgeTest, FifosAreRefusedAndTheHostStillEnds) {
  // mkfifo does not create missing folders.
  fs::create_directories(dir() / "data");
  ASSERT_EQ(::mkfifo((dir() / kTableRelativePath).c_str(), 0600), 0);
  const fs::path input = dir() / "numbers.csv";
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  // Even a call that needs no table is answered with this error when the table could not be read.
  const std::string tableError = "read " + std::string(kTableRelativePath) + ": Invalid argument";
  {
    BridgeProcess bridge(dir());
    bridge.send(R"({"id": 1, "method": "ClearCurrentData"})");
    // Shorter than the usual 120 seconds, so a host stuck opening the FIFO fails the test sooner.
    auto line = bridge.readLine(std::chrono::seconds(30));
    ASSERT_TRUE(line);
    EXPECT_EQ(json::parse(*line), (json{{"id", 1}, {"error", tableError}}));
    bridge.closeInput();
    EXPECT_EQ(bridge.wait(std::chrono::seconds(30)), 0);
  }
  // The FIFO has to go first: writing to it would wait for a reader.
  fs::remove(dir() / kTableRelativePath);
  put(kTableRelativePath, kReferenceTable);
  BridgeProcess bridge(dir());
  bridge.send(json{{"id", 2}, {"method", "ProcessNumbers"}, {"args", {{{"input_path", input.string()}}}}}.dump());
  auto line = bridge.readLine(std::chrono::seconds(30));
  ASSERT_TRUE(line);
  EXPECT_EQ(json::parse(*line), (json{{"id", 2}, {"error", "read " + input.string() + ": Invalid argument"}}));
  bridge.closeInput();
  EXPECT_EQ(bridge.wait(std::chrono::seconds(30)), 0);
}
#endif

// Input cells are bytes, not always UTF-8; the answer must still be one JSON line.
TEST_F(BridgeTest, CellsThatAreNotUtf8StillGiveAWholeAnswer) {
  // Three sorts of bad bytes: \xe9 without the bytes that should follow it, \xff\xfe which never
  // occur in UTF-8, and \xc3 followed by a plain bracket.
  fs::path input = put("latin1.csv", "name,phone\nJos\xe9,202-302-1234\n\xff\xfe,\xc3(\n");
  BridgeProcess bridge(dir());
  json run = bridge.call({{"id", 1},
                          {"method", "ProcessNumbers"},
                          {"args", {{{"input_path", input.string()}, {"keep_original_columns", true}}}}});
  ASSERT_TRUE(run.contains("result")) << run.dump();
  EXPECT_EQ(run["result"]["summary"]["total_rows"], 2);
  // The bytes ef bf bd are U+FFFD, the replacement character; the one bad byte became one such
  // character and "Jos" is untouched.
  EXPECT_EQ(run["result"]["preview"][0]["original_columns"]["name"], "Jos\xef\xbf\xbd");
  bridge.closeInput();
  EXPECT_EQ(bridge.wait(), 0);
}

}  // namespace
