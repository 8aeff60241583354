// A whole run and export, as the bridge makes them, into a scratch folder.
// Input: a flag byte (layout, de-duplication, kept columns, mode, format, number column),
// a length byte L, L bytes of reference table (none: the built-in sample), then the file.
// The run must answer as the plain row-by-row run does; the export must write every selected
// row exactly once, in files that lie in the output folder under the names it lists.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "local_processor.h"
#include "model.h"
#include "records.h"
#include "scratch.h"
#include "support/reference_run.h"

namespace fs = std::filesystem;

namespace {

const char* const kModes[] = {"full", "merged", "separate", "by_city", "by_carrier"};

std::string nameOrDefault(std::string_view value, const char* missing) {
  const std::string_view trimmed = fuzzmodel::trim(value);
  return trimmed.empty() ? missing : std::string(trimmed);
}

std::vector<std::string> csvRecordOf(const tessaly::ProcessedRow& row) {
  std::string number = std::string(fuzzmodel::trim(row.Standard));
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  return {row.Raw.str(), number, row.Region, row.City, row.Carrier, row.Status, row.NPANXX};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const size_t tableBytes = std::min<size_t>(data[1], size - 2);
  const std::string_view table(reinterpret_cast<const char*>(data) + 2, tableBytes);
  const std::string_view input(reinterpret_cast<const char*>(data) + 2 + tableBytes, size - 2 - tableBytes);

  // The built-in sample table is loaded once; a table of the input's own, every time.
  static const std::unique_ptr<tessaly::LocalProcessor> sample = std::move(*tessaly::NewLocalProcessor("").value);
  std::unique_ptr<tessaly::LocalProcessor> own;
  if (tableBytes) {
    auto created = tessaly::NewLocalProcessor(fuzzmodel::writeScratch("table.csv", table));
    if (!created) return 0;  // a table that does not load is the loader target's business
    own = std::move(*created.value);
  }
  tessaly::LocalProcessor& processor = own ? *own : *sample;

  tessaly::ProcessRequest request;
  request.InputPath = fuzzmodel::writeScratch(flags & 1 ? "input.txt" : "input.csv", input);
  request.Deduplicate = flags & 2;
  request.KeepOriginalColumns = flags & 4;
  request.NumberColumn = flags & 0x80 ? "column_2" : "auto";

  const auto got = processor.ProcessFile(request);
  const tessaly::testing::ReferenceRun want = tessaly::testing::referenceRun(request, *processor.records());
  FUZZ_CHECK(static_cast<bool>(got) == want.error.empty());
  if (!got) {
    FUZZ_CHECK(got.error == want.error);
    return 0;
  }
  FUZZ_CHECK(tessaly::dumpJson(tessaly::toJson(*got.value)) == tessaly::dumpJson(tessaly::toJson(want.response)));
  const std::vector<tessaly::ProcessedRow> kept = tessaly::testing::retainedRows(processor);
  FUZZ_CHECK(kept.size() == want.rows.size());
  for (size_t i = 0; i < kept.size(); ++i)
    FUZZ_CHECK(csvRecordOf(kept[i]) == csvRecordOf(want.rows[i]));

  // Export every region the statistics list.
  const std::string mode = kModes[(flags >> 3) % 5];
  const bool txt = flags & 0x40;
  const fs::path out = fuzzmodel::scratchFolder() / "out";
  fs::remove_all(out);
  tessaly::ExportRequest exportRequest{out.string(), mode, txt ? "TXT" : "csv", {}};
  for (const auto& stat : got.value->RegionStats) exportRequest.Regions.push_back(stat.Code);
  const auto exported = processor.ExportResults(exportRequest);

  std::vector<const tessaly::ProcessedRow*> selected;
  std::set<std::string> groups;
  const std::set<std::string> regions(exportRequest.Regions.begin(), exportRequest.Regions.end());
  for (const auto& row : kept) {
    if (mode != "full" && !regions.count(row.Region)) continue;
    selected.push_back(&row);
    if (mode == "separate") groups.insert(row.Region);
    if (mode == "by_city") groups.insert(nameOrDefault(row.City, "未知城市"));
    if (mode == "by_carrier") groups.insert(nameOrDefault(row.Carrier, "未知运营商"));
  }
  if (kept.empty()) {
    FUZZ_CHECK(exported.error == "没有可导出的处理结果，请先开始识别");
    return 0;
  }
  if (selected.empty()) {
    FUZZ_CHECK(exported.error == "没有可导出的号码");
    return 0;
  }
  FUZZ_CHECK(exported);
  FUZZ_CHECK(exported.value->Rows == static_cast<int64_t>(selected.size()));
  FUZZ_CHECK(exported.value->Files.size() == (groups.empty() ? 1 : groups.size()));

  // The paths as the UI reads them from the answer: each names a file of the folder, once.
  const auto listed = nlohmann::json::parse(tessaly::dumpJson(tessaly::toJson(*exported.value)))["files"];
  std::set<std::string> names;
  std::multiset<std::vector<std::string>> written;
  uintmax_t bytes = 0;
  for (const auto& item : listed) {
    const fs::path path = item.get<std::string>();
    FUZZ_CHECK(path.parent_path() == out);
    FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(path)));
    FUZZ_CHECK(names.insert(path.filename().string()).second);
    const std::string content = fuzzmodel::readWhole(path.string());
    bytes += content.size();
    if (txt) continue;
    const fuzzmodel::CsvText csv = fuzzmodel::readCsv(content, ',');
    FUZZ_CHECK(csv.failure.empty() && !csv.records.empty());
    FUZZ_CHECK(csv.records[0] == (fuzzmodel::Record{"原始号码", "标准号码", "州/地区", "号码登记城市", "运营商",
                                                      "识别状态", "NPA-NXX"}));
    written.insert(csv.records.begin() + 1, csv.records.end());
  }
  FUZZ_CHECK(static_cast<size_t>(std::distance(fs::directory_iterator(out), fs::directory_iterator())) ==
             listed.size());
  if (txt) {
    // One line per row: the number, or the raw text of an invalid row.
    uintmax_t expected = 0;
    for (const auto* row : selected) {
      const std::string number = csvRecordOf(*row)[1];
      expected += (number.empty() ? row->Raw.size() : number.size()) + 1;
    }
    FUZZ_CHECK(bytes == expected);
  } else {
    std::multiset<std::vector<std::string>> expected;
    for (const auto* row : selected) expected.insert(csvRecordOf(*row));
    FUZZ_CHECK(written == expected);
  }
  return 0;
}
