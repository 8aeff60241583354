/*
 * Turns an export request into files on disk, or into a list of the files that would be
 * overwritten. Both public entry points go through planExport, which checks the request, takes the
 * results, cuts the rows into slices and names one file per slice. exportResults then hands the
 * plan to writeFiles and reports paths and counts, while existingExportFiles only looks each
 * planned path up. Sharing the planner, with the same date, is what makes the names looked up
 * match the names written.
 */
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
  // Sorting comes first because unique drops only neighbouring duplicates, and the region filter
  // looks codes up by binary search. For example " TX", "", "CA", "TX" ends as CA, TX.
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

// citiesByRegion matters for ByCity alone: with it, a city name found in two regions gives two
// slices instead of one.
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
    case ExportMode::ByTimeZone:
      return SliceBy::TimeZone;
  }
  return SliceBy::Nothing;
}

}  // namespace

namespace {

// The files an export of `request` writes, worked out as the export works them out: the
// request checked in the export's order, the rows selected and cut into files, and each file
// named. `forWriting` also makes the folder and puts each file's rows in export order; without
// it only the names and sizes are worked out.
struct PlannedExport {
  std::string format;
  SharedResults results;
  ExportSlices sliced;
  std::vector<ExportFile> files;  // without rows unless for writing
  uint64_t rows = 0;
};

Result<PlannedExport> planExport(const ExportRequest& request, const std::function<SharedResults()>& takeResults,
                                 std::string_view date, bool forWriting, const std::shared_ptr<SpareMemory>& spare,
                                 WorkPool* pool) {
  using R = Result<PlannedExport>;
  PlannedExport plan;
  if (request.OutputDir.empty()) return R::fail("请选择输出目录");
  plan.format = lowerCase(request.Format);
  if (plan.format == "xlsx") return R::fail("XLSX 导出将在下一版支持，请先选择 TXT 或 CSV");
  if (plan.format != "txt" && plan.format != "csv") return R::fail("仅支持 TXT 或 CSV 导出");
  if (forWriting) {
    if (auto error = makeDirectories(request.OutputDir)) return R::fail(*error);
  }

  plan.results = takeResults();
  if (!plan.results || plan.results->size() == 0) return R::fail("没有可导出的处理结果，请先开始识别");

  const RegionSet regions = normalizeRegionSet(request.Regions);
  const ExportMode mode = exportModeOf(request.Mode);
  // Tested on the normalized set, so a list holding only blanks counts as empty. Full needs no
  // regions and ignores any given.
  if (mode != ExportMode::Full && regions.empty()) return R::fail("请选择至少一个地区");

  const SliceBy by = sliceByOf(mode, request.CitiesByRegion);
  // A null set keeps every region, whereas an empty one would keep none.
  const RegionSet* set = mode == ExportMode::Full ? nullptr : &regions;
  if (forWriting) {
    // Passing true for keyed lets the rows stay as sort keys instead of plain indices;
    // plan.sliced.keyed says which they are, and the writer must be told.
    plan.sliced = sliceForExport(*plan.results, nullptr, set, by, true, spare, pool);
  } else {
    plan.sliced.slices = planSlices(*plan.results, set, by);
  }
  // Slices are cut only from groups that have rows, so a chosen region without numbers gets no
  // file, and this fails only when nothing at all was selected.
  if (plan.sliced.slices.empty()) return R::fail("没有可导出的号码");

  FileNameBook names;
  plan.files.reserve(plan.sliced.slices.size());
  for (const auto& slice : plan.sliced.slices) {
    // Cleaning can make two slice names equal: "A/B" and "A_B" both give "A_B", and claim then
    // adds " (2)" to the second. The number depends on slice order, so names must be claimed in
    // that order.
    const std::string part = by == SliceBy::Nothing ? std::string() : sanitizeFilePart(slice.name);
    plan.files.push_back({joinPath(request.OutputDir, names.claim(exportFileName(mode, date, part, plan.format))),
                          forWriting ? plan.sliced.rowsOf(slice) : std::span<const RowIndex>()});
    // Counted from the slice bounds, since the file's own span is empty when not writing.
    plan.rows += slice.end - slice.begin;
  }
  return R::ok(std::move(plan));
}

}  // namespace

Result<ExportResponse> exportResults(const ExportRequest& request,
                                     const std::function<SharedResults()>& takeResults,
                                     std::string_view date, Progress* progress, std::shared_ptr<SpareMemory> spare,
                                     unsigned threads) {
  using R = Result<ExportResponse>;
  WorkPool pool(threads);
  auto planned = planExport(request, takeResults, date, true, spare, &pool);
  if (!planned) return R::fail(planned.error);
  PlannedExport& plan = *planned.value;

  // TXT files hold numbers only, with the option or without.
  std::unique_ptr<OriginalCells> cells;
  if (request.WithOriginalColumns && plan.format == "csv") {
    // Opened before any file is written, so a failure here leaves no partial export.
    auto opened = OriginalCells::open(*plan.results, spare, pool.threads());
    if (!opened) return R::fail(opened.error);
    cells = std::move(*opened.value);
  }

  if (progress) progress->total.store(plan.rows, std::memory_order_relaxed);
  if (auto error = writeFiles(*plan.results, plan.files, plan.format, progress, plan.sliced.keyed, cells.get(), &pool,
                              request.WithTimeZone))
    return R::fail(*error);

  ExportResponse response;
  response.Files.reserve(plan.files.size());
  for (ExportFile& file : plan.files) {
    response.Files.push_back(std::move(file.path));
    // Filled in step with Files, so the same index means the same file in both.
    if (request.FileRows) response.FileRows.push_back(static_cast<int64_t>(file.rows.size()));
  }
  response.Rows = static_cast<int64_t>(plan.rows);
  return R::ok(std::move(response));
}

Result<ExistingFiles> existingExportFiles(const ExportRequest& request,
                                          const std::function<SharedResults()>& takeResults, std::string_view date,
                                          std::shared_ptr<SpareMemory> spare) {
  using R = Result<ExistingFiles>;
  auto planned = planExport(request, takeResults, date, false, spare, nullptr);
  if (!planned) return R::fail(planned.error);
  ExistingFiles existing;
  for (const ExportFile& file : planned.value->files) {
    auto present = platform::entryExists(file.path);
    if (!present) return R::fail(present.error);
    if (!*present.value) continue;
    // Counts past the listing limit: with 12 files present, Count is 12 and Names holds the first
    // 10.
    ++existing.Count;
    if (existing.Names.size() < kExistingNamesListed) existing.Names.push_back(fileNameOf(file.path));
  }
  return R::ok(std::move(existing));
}

}  // namespace tessaly
