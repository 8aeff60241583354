#include "export.h"

#include <algorithm>
#include <ctime>

#include "export_names.h"
#include "export_paths.h"
#include "export_writer.h"
#include "platform.h"
#include "unicode_text.h"

namespace tessaly {

RegionSet normalizeRegionSet(const std::vector<std::string>& regions) {
  RegionSet set;
  set.reserve(regions.size());
  for (const std::string& region : regions) {
    std::string_view code = trimSpace(region);
    if (!code.empty()) set.emplace_back(code);
  }
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

std::string exportDateToday() {
  std::time_t now = std::time(nullptr);
  const std::tm local = platform::localTime(now);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

namespace {

SliceBy sliceByOf(ExportMode mode, bool citiesByRegion) {
  switch (mode) {
    case ExportMode::Full:
    case ExportMode::Merged:
      return SliceBy::Nothing;
    case ExportMode::Separate:
      return SliceBy::Region;
    case ExportMode::ByCity:
      return citiesByRegion ? SliceBy::CityInRegion : SliceBy::City;
    case ExportMode::ByCarrier:
      return SliceBy::Carrier;
  }
  return SliceBy::Nothing;
}

}  // namespace

Result<ExportResponse> exportResults(const ExportRequest& request,
                                     const std::function<SharedResults()>& takeResults,
                                     std::string_view date, Progress* progress, std::shared_ptr<SpareMemory> spare) {
  using R = Result<ExportResponse>;
  if (request.OutputDir.empty()) return R::fail("请选择输出目录");
  const std::string format = lowerCase(request.Format);
  if (format == "xlsx") return R::fail("XLSX 导出将在下一版支持，请先选择 TXT 或 CSV");
  if (format != "txt" && format != "csv") return R::fail("仅支持 TXT 或 CSV 导出");
  if (auto error = makeDirectories(request.OutputDir)) return R::fail(*error);

  const SharedResults results = takeResults();
  if (!results || results->size() == 0) return R::fail("没有可导出的处理结果，请先开始识别");

  const RegionSet regions = normalizeRegionSet(request.Regions);
  const ExportMode mode = exportModeOf(request.Mode);
  if (mode != ExportMode::Full && regions.empty()) return R::fail("请选择至少一个地区");

  const ExportSlices sliced =
      sliceForExport(*results, nullptr, mode == ExportMode::Full ? nullptr : &regions, sliceByOf(mode, request.CitiesByRegion), true, spare);
  if (sliced.slices.empty()) return R::fail("没有可导出的号码");

  // TXT files hold numbers only, with the option or without.
  std::unique_ptr<OriginalCells> cells;
  if (request.WithOriginalColumns && format == "csv") {
    auto opened = OriginalCells::open(*results, spare);
    if (!opened) return R::fail(opened.error);
    cells = std::move(*opened.value);
  }

  FileNameBook names;
  std::vector<ExportFile> files;
  files.reserve(sliced.slices.size());
  uint64_t total = 0;
  for (const auto& slice : sliced.slices) {
    const std::string part = sliceByOf(mode, request.CitiesByRegion) == SliceBy::Nothing ? std::string() : sanitizeFilePart(slice.name);
    files.push_back({joinPath(request.OutputDir, names.claim(exportFileName(mode, date, part, format))),
                     sliced.rowsOf(slice)});
    total += files.back().rows.size();
  }
  if (progress) progress->total.store(total, std::memory_order_relaxed);
  if (auto error = writeFiles(*results, files, format, progress, sliced.keyed, cells.get())) return R::fail(*error);

  ExportResponse response;
  response.Files.reserve(files.size());
  for (ExportFile& file : files) response.Files.push_back(std::move(file.path));
  response.Rows = static_cast<int64_t>(total);
  return R::ok(std::move(response));
}

}  // namespace tessaly
