/*
 * Finds the data files that came with the program, loads the reference table, runs one file at a
 * time against it and keeps the rows for later exports. NewLocalProcessor reads the zone names and
 * then the table, and ProcessFile hands that table to runBatch, fills the statistics and swaps in
 * the new rows as its last change. Exports work from a snapshot of those rows. The mutex covers
 * the retained rows and zone counts, not the table or its dates, so a load must not overlap a run.
 */
#include "local_processor.h"

#include "batch_run.h"
#include "export.h"
#include "export_paths.h"
#include "failure_text.h"
#include "input_file.h"
#include "input_rows.h"
#include "platform.h"
#include "reference_database.h"

namespace tessaly {
namespace {

// Stands for "no results" so that callers get an object with size 0 instead of a null pointer to
// test for.
class NoRows final : public RetainedResults {
 public:
  size_t size() const override { return 0; }
  RowView row(size_t) const override { return RowView{{}, RowKind::Invalid, 0, ReferenceTable::kNoEntry}; }
  const ReferenceTable& table() const override { return table_; }

 private:
  ReferenceTable table_;
};

SharedResults emptyResults() {
  static const SharedResults empty = std::make_shared<NoRows>();
  return empty;
}

std::string executableFolder() {
  const std::string exe = platform::executablePath();
  // Steps back to just past the last separator, which stays in the result: "/opt/app/tool" gives
  // "/opt/app/". The root length stops the walk from eating into the root.
  size_t cut = exe.size();
  while (cut > platform::rootLength(exe) && !platform::isSeparator(exe[cut - 1])) --cut;
  return exe.substr(0, cut);
}

}  // namespace

bool fileExists(const std::string& path) {
  return !path.empty() && platform::pathKind(path) == platform::PathKind::Other;
}

std::string bundledDataFile(const char* name) {
  const std::string folder = executableFolder();
  if (!folder.empty()) {
    std::string path = joinPath(joinPath(folder, "data"), name);
    if (fileExists(path)) return path;
  }
  std::string path = joinPath("data", name);
  return fileExists(path) ? path : std::string();
}

std::string BundledZoneFolder() {
  const std::string version = bundledDataFile("zoneinfo/VERSION");
  // sizeof counts the terminating zero, hence the - 1: eight characters come off, and
  // "data/zoneinfo/VERSION" becomes "data/zoneinfo", without a trailing separator.
  return version.empty() ? version : version.substr(0, version.size() - (sizeof("/VERSION") - 1));
}

std::string BundledDatabasePath() {
  for (const char* name : {kDatabaseFileDated, kDatabaseFileSample}) {
    if (std::string path = bundledDataFile(name); !path.empty()) return path;
  }
  return {};
}

std::string userTablePath(const std::string& userFolder) {
  return userFolder.empty() ? std::string() : joinPath(userFolder, kUserTableFile);
}

namespace {

std::string fileDataDate(const std::string& path) {
  auto file = InputFile::open(path);
  return file ? tableDataDate((*file.value)->data()) : std::string();
}

}  // namespace

// The dates are compared as strings, which follows time as long as they are written year first
// with padded parts: "2026-06-01" sorts before "2026-07-20". On equal dates the user's table wins.
// A user's table without a date has "", so it loses to any dated bundled one.
std::string DefaultDatabasePath(const std::string& userFolder) {
  std::string bundled = BundledDatabasePath();
  const std::string user = userTablePath(userFolder);
  if (!fileExists(user)) return bundled;
  // A newer program may bring newer data than the user made: then the user's table stands aside.
  if (!bundled.empty() && fileDataDate(user) < fileDataDate(bundled)) return bundled;
  return user;
}

std::string DefaultDatabasePath() { return DefaultDatabasePath(platform::userDataFolder()); }

Result<std::unique_ptr<LocalProcessor>> NewLocalProcessor(const std::string& path) {
  using R = Result<std::unique_ptr<LocalProcessor>>;
  auto processor = std::unique_ptr<LocalProcessor>(new LocalProcessor());
  processor->databasePath_ = path;
  processor->lastResults = emptyResults();
  try {
    // Names only make the zones read better: a missing or broken file leaves the IANA names.
    if (const std::string names = bundledDataFile(kZoneNamesFile); !names.empty()) {
      // Must come before loadDatabase, which labels the zones of the table with these names.
      if (auto file = InputFile::open(names)) processor->zoneNames_.read((*file.value)->data());
    }
    if (auto error = processor->loadDatabase(path)) return R::fail(*error);
  } catch (...) {
    return R::fail(caughtFailureText("read " + path));
  }
  return R::ok(std::move(processor));
}

// Builds the new table aside and assigns the members once it has been read, so an error return
// leaves the previous table and its date in place. A run already holding the old table keeps it
// alive through its own pointer.
MaybeError LocalProcessor::loadDatabase(const std::string& path) {
  auto table = std::make_shared<ReferenceTable>();
  std::unique_ptr<InputFile> file;
  if (!path.empty()) {
    auto opened = InputFile::open(path);
    // The error text decides the case: a message starting with "open " falls through to the
    // built-in table, any other is returned. Changing that prefix in InputFile::open would turn a
    // missing file into a failure here.
    if (opened) {
      file = std::move(*opened.value);
    } else if (opened.error.rfind("open ", 0) != 0) {
      return opened.error;  // it opened but cannot be read
    }
  }
  // A file that cannot be opened is not reported: the built-in table stands in.
  std::string date;
  if (auto error = readReferenceTable(file ? file->data() : sampleDatabase, *table, &date)) return error;
  table->labelZones([this](std::string_view zone) { return zoneNames_.chinese(zone); });
  records_ = std::move(table);
  databaseDate_ = date.empty() ? kDatabaseDate : date;
  dated_ = !date.empty();
  builtInSample_ = !file;
  return std::nullopt;
}

Result<ProcessResponse> LocalProcessor::ProcessFile(const ProcessRequest& request, Progress* progress) {
  using R = Result<ProcessResponse>;
  if (request.InputPath.empty()) return R::fail("请选择输入文件");
  const std::string extension = extensionOf(request.InputPath);
  if (extension == ".xlsx" || extension == ".xls") return R::fail("XLSX 导入将在下一版支持，请先使用 TXT 或 CSV");

  std::shared_ptr<const ReferenceTable> table = records_ ? records_ : std::make_shared<ReferenceTable>();
  try {
    // Made for this run alone: its threads end with it.
    WorkPool pool(threads_);
    auto run = runBatch(request, table, pool, progress, spare_);
    if (!run) return R::fail(run.error);
    // The last look at the cancel flag. A cancel that comes during the statistics below no longer
    // stops the results from being replaced.
    if (progress && progress->cancelled()) return R::fail(kErrCancelled);
    BatchOutput& output = *run.value;
    ProcessResponse response;
    fillStatistics(output, *table, pool, response);
    // The zone counts are copied, not moved, because the response still carries them to the
    // caller.
    replaceResults(output.results, response.TimeZoneStats);
    response.Summary = output.summary;
    response.Preview = std::move(output.preview);
    response.DatabaseDate = databaseDate_;
    response.InputPath = request.InputPath;
    return R::ok(std::move(response));
  } catch (const std::bad_alloc&) {
    return R::fail("内存不足，无法处理该文件");
  } catch (...) {
    return R::fail(caughtFailureText("read " + request.InputPath));
  }
}

Result<ExportResponse> LocalProcessor::ExportResults(const ExportRequest& request, Progress* progress) {
  const std::string date = exportDateToday();
  // The callable locks mu itself, so it must not be called by code that already holds mu.
  return exportResults(request, [this] { return snapshotResults(); }, date, progress, spare_, threads_);
}

Result<ExistingFiles> LocalProcessor::ExistingExportFiles(const ExportRequest& request) {
  return existingExportFiles(request, [this] { return snapshotResults(); }, exportDateToday(), spare_);
}

void LocalProcessor::ClearResults() { replaceResults(emptyResults()); }

SharedResults LocalProcessor::snapshotResults() const {
  std::lock_guard<std::mutex> lock(mu);
  return lastResults ? lastResults : emptyResults();
}

std::vector<TimeZoneStat> LocalProcessor::lastTimeZoneStats() const {
  std::lock_guard<std::mutex> lock(mu);
  return lastZones_;
}

// Rows and zone counts change under one lock, but snapshotResults and lastTimeZoneStats lock
// separately, so two calls in a row can see different runs.
void LocalProcessor::replaceResults(SharedResults results, std::vector<TimeZoneStat> zones) {
  if (!results) results = emptyResults();
  {
    std::lock_guard<std::mutex> lock(mu);
    lastResults.swap(results);
    lastZones_ = std::move(zones);
  }
  // `results` now holds the old rows, released here outside the lock.
}

}  // namespace tessaly
