// Fifty overlapping calls of every kind sent to the real tessaly-bridge at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge_process.h"
#include "test_support.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tessaly::testing;

namespace {

// The error an Export call may end with when no run is retained, either because none has finished
// yet or because a Clear came between; the test accepts no other failure from it.
constexpr const char* kNoResults = "没有可导出的处理结果，请先开始识别";

// One entry for each sort of request. It is kept with the call's id, because the answers come back
// in no fixed order and each has to be checked by what was asked.
enum class Kind { SmallRun, BigRun, Export, Clear, PickFile, PickFolder, EmptyPath, Unknown, Malformed };
// Ten slots with Export in two of them, so 50 calls go round five times: ten exports and five of
// each other kind, spread among the runs.
constexpr Kind kKinds[] = {Kind::SmallRun, Kind::BigRun, Kind::Export, Kind::Clear, Kind::PickFile,
                           Kind::PickFolder, Kind::EmptyPath, Kind::Unknown, Kind::Malformed, Kind::Export};

TEST(BridgeConcurrencyTest, FiftyOverlappingCallsEachGetTheirOwnWholeAnswer) {
  ASSERT_EQ(dataBesideExecutable(TESSALY_BRIDGE_PATH), "");
  TempDir work;
  writeFile(work.path() / kTableRelativePath, kReferenceTable);
  fs::path small = work.path() / "small.csv";
  // The heading is not counted as a row, and "nope" is, so the summary must say total_rows 4.
  writeFile(small, "phone\n2023021234\n4155550001\n2125550100\nnope\n");
  // Large enough that a run is still going while quicker calls finish.
  fs::path big = work.path() / "big.txt";
  std::string bigText;
  // Adding 10000 and dropping the first digit pads to four digits: i = 14 gives 10007, then
  // "0007", so "(202) 302-0007", and i = 15 gives "415-555-0007". All 20000 numbers differ, so
  // deduplicate removes none and success must be 20000.
  for (int i = 0; i < 20000; ++i) bigText += (i % 2 ? "415-555-" : "(202) 302-") + std::to_string(10000 + i / 2).substr(1) + "\n";
  writeFile(big, bigText);

  constexpr int kCalls = 50;
  std::map<std::string, std::pair<int, Kind>> byId;  // the answer's id, dumped, to the call
  int malformed = 0;
  BridgeProcess bridge(work.path());
  for (int i = 0; i < kCalls; ++i) {
    Kind kind = kKinds[i % std::size(kKinds)];
    // Ids of several JSON types, all distinct.
    json id = i % 3 == 0 ? json(i) : i % 3 == 1 ? json("call-" + std::to_string(i)) : json{{"seq", i}};
    json request = {{"id", id}};
    switch (kind) {
      case Kind::SmallRun:
        request["method"] = "ProcessNumbers";
        // The outer braces make an array, the next an object, the inner ones a name with its
        // value: args is a list of one object.
        request["args"] = {{{"input_path", small.string()}}};
        break;
      case Kind::BigRun:
        request["method"] = "ProcessNumbers";
        request["args"] = {{{"input_path", big.string()}, {"deduplicate", true}}};
        break;
      case Kind::Export:
        request["method"] = "ExportNumbers";
        // Each export gets a folder of its own, so overlapping exports cannot touch each other's
        // files.
        request["args"] = {{{"output_dir", (work.path() / "out" / std::to_string(i)).string()},
                            {"mode", "full"},
                            {"format", "csv"}}};
        break;
      case Kind::Clear: request["method"] = "ClearCurrentData"; break;
      case Kind::PickFile: request["method"] = "SelectInputFile"; break;
      // An empty args array must work as well as leaving args out, which the two cases above do.
      case Kind::PickFolder: request["method"] = "SelectOutputDirectory"; request["args"] = json::array(); break;
      case Kind::EmptyPath:
        request["method"] = "ProcessNumbers";
        request["args"] = {{{"input_path", ""}}};
        break;
      case Kind::Unknown: request["method"] = "FormatDisk"; break;
      case Kind::Malformed: break;
    }
    if (kind == Kind::Malformed) {
      // The line breaks off after "method":, so the host cannot read its id and answers with a
      // null one. Such calls are therefore counted here and not entered in byId.
      ++malformed;
      bridge.send("{\"id\": " + id.dump() + ", \"method\": ");
    } else {
      byId[id.dump()] = {i, kind};
      bridge.send(request.dump());
    }
  }
  bridge.closeInput();  // at once: the calls under way must still be answered

  std::set<int> answered;
  int nullIds = 0;
  // Ends only when the host closes its output, so the loop also shows that closing the input
  // brings the host to an end.
  while (auto line = bridge.readLine()) {
    json answer = json::parse(*line);  // a mixed or cut line would not parse
    ASSERT_TRUE(answer.is_object() && answer.size() == 2 && answer.contains("id")) << *line;
    if (answer["id"].is_null()) {
      // Answers with a null id cannot be matched to a call; only their number is compared at the
      // end.
      ++nullIds;
      EXPECT_TRUE(answer.contains("error")) << *line;
      continue;
    }
    auto found = byId.find(answer["id"].dump());
    ASSERT_NE(found, byId.end()) << "answer to no call: " << *line;
    auto [index, kind] = found->second;
    SCOPED_TRACE(*line);
    // insert reports false for an index already there. Together with the size check after the loop
    // this proves exactly one answer per well-formed call.
    EXPECT_TRUE(answered.insert(index).second) << "second answer for call " << index;
    const json* result = answer.contains("result") ? &answer["result"] : nullptr;
    std::string error = answer.contains("error") ? answer["error"].get<std::string>() : "";
    switch (kind) {
      case Kind::SmallRun:
        ASSERT_TRUE(result) << error;
        EXPECT_EQ(result->at("summary").at("total_rows"), 4);
        // The path tells this run from the big ones going on beside it.
        EXPECT_EQ(result->at("input_path"), small.string());
        break;
      case Kind::BigRun:
        ASSERT_TRUE(result) << error;
        EXPECT_EQ(result->at("summary").at("success"), 20000);
        // The preview holds 50 rows however long the input is.
        EXPECT_EQ(result->at("preview").size(), 50u);
        break;
      case Kind::Export:
        // Whatever run was retained last, or nothing after a clear.
        if (result) {
          // Only the row count of one whole run will do, 4 or 20000; any other number would mean
          // an export saw a run half replaced.
          int64_t rows = result->at("rows");
          EXPECT_TRUE(rows == 4 || rows == 20000) << rows;
          ASSERT_EQ(result->at("files").size(), 1u);
          EXPECT_TRUE(pathExists(result->at("files")[0].get<std::string>()));
        } else {
          EXPECT_EQ(error, kNoResults);
        }
        break;
      case Kind::Clear: EXPECT_EQ(answer, (json{{"id", answer["id"]}, {"result", nullptr}})); break;
      case Kind::PickFile:
      case Kind::PickFolder: EXPECT_EQ(answer, (json{{"id", answer["id"]}, {"result", ""}})); break;
      case Kind::EmptyPath: EXPECT_EQ(error, "请选择输入文件"); break;
      case Kind::Unknown: EXPECT_EQ(error, "unknown operation: FormatDisk"); break;
      case Kind::Malformed: break;
    }
  }
  EXPECT_EQ(answered.size(), byId.size());
  EXPECT_EQ(nullIds, malformed);
  EXPECT_EQ(bridge.wait(), 0);
}

}  // namespace
