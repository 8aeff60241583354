/*
 * Carries out the UI's operations over one shared LocalProcessor, stored under processorMu_.
 * Operations that need the table take their own shared_ptr from ensureProcessor and work outside
 * the lock, so a swap does not pull the processor from under them. Runs and exports raise jobs_
 * while they last, and the two operations that change the table refuse when they find it above
 * zero. Those two hold updateMu_ throughout and end in useTable, which loads the new table first
 * and takes processorMu_ only for the swap.
 */
#include "app.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "export_paths.h"
#include "local_times.h"
#include "table_update.h"
#include "zone_rules.h"

#include <absl/time/clock.h>

namespace tessaly {

namespace {
constexpr const char* kNoDatabase = "本地接口数据库文件不存在";
constexpr const char* kJobUnderWay = "识别或导出进行中，结束后才能更换号码数据";

// The zone files that came with the program; nullopt when none came.
std::optional<ZoneRules> shippedZones() {
  // A folder that cannot be opened counts as no zone files: the error is dropped and callers see
  // only nullopt.
  auto rules = ZoneRules::open(BundledZoneFolder());
  if (!rules) return std::nullopt;
  return std::move(*rules.value);
}

// Counts a run or export while it lasts.
struct JobUnderWay {
  explicit JobUnderWay(std::atomic<int>& jobs) : jobs_(jobs) { ++jobs_; }
  // Runs on early failure returns and exceptions as well, so the count cannot stay raised and
  // block table changes for good.
  ~JobUnderWay() { --jobs_; }
  std::atomic<int>& jobs_;
};
}  // namespace

std::string shippedTzdataRelease() {
  const auto zones = shippedZones();
  return zones ? zones->release() : std::string();
}

std::unique_ptr<App> NewApp(std::string tablePath, std::string userFolder) {
  auto app = std::make_unique<App>();
  app->tablePath_ = std::move(tablePath);
  app->userFolder_ = std::move(userFolder);
  const std::string path = app->tableFile();
  // A chosen table that is missing is not replaced by the built-in one: the calls say so.
  if (!path.empty() || app->tablePath_.empty()) {
    auto made = NewLocalProcessor(path);
    // A failure is not reported here: processor_ stays null, and the first operation that needs it
    // reads again and gives the error.
    if (made) app->processor_ = std::move(*made.value);
  }
  return app;
}

std::string App::tableFile() const {
  if (tablePath_.empty()) return DefaultDatabasePath(userFolder_);
  return fileExists(tablePath_) ? tablePath_ : std::string();
}

// The release store pairs with the acquire loads in the dialog operations, so a worker that sees
// the pointer also sees the object as it was set up.
void App::startup(DesktopDialogs* ctx) { ctx_.store(ctx, std::memory_order_release); }

Result<std::string> App::SelectInputFile() {
  DesktopDialogs* dialogs = ctx_.load(std::memory_order_acquire);
  if (!dialogs) return Result<std::string>::ok("");
  static const std::vector<FileFilter> filters = {
      {"号码文件", "*.txt;*.csv"},
      {"预留格式", "*.xlsx"},
  };
  return dialogs->openFile("选择号码文件", filters);
}

Result<std::string> App::SelectOutputDirectory() {
  DesktopDialogs* dialogs = ctx_.load(std::memory_order_acquire);
  if (!dialogs) return Result<std::string>::ok("");
  return dialogs->chooseFolder("选择导出目录");
}

Result<ProcessResponse> App::ProcessNumbers(const ProcessRequest& request, Progress* progress) {
  // Counted before the processor is fetched: the other way round, an update could find no jobs
  // while this call already holds the old processor.
  JobUnderWay job(jobs_);
  auto processor = ensureProcessor();
  if (!processor) return Result<ProcessResponse>::fail(std::move(processor.error));
  return (*processor.value)->ProcessFile(request, progress);
}

Result<ExportResponse> App::ExportNumbers(const ExportRequest& request, Progress* progress) {
  JobUnderWay job(jobs_);
  auto processor = ensureProcessor();
  if (!processor) return Result<ExportResponse>::fail(std::move(processor.error));
  auto exported = (*processor.value)->ExportResults(request, progress);
  if (exported) {
    std::lock_guard lock(processorMu_);
    lastExportFolder_ = request.OutputDir;
  }
  return exported;
}

Result<ExistingFiles> App::ExistingExportFiles(const ExportRequest& request) {
  // Not counted in jobs_, so this query does not make a table change refuse.
  auto processor = ensureProcessor();
  if (!processor) return Result<ExistingFiles>::fail(std::move(processor.error));
  return (*processor.value)->ExistingExportFiles(request);
}

Result<std::string> App::OpenExportFolder() {
  std::string folder;
  {
    std::lock_guard lock(processorMu_);
    // Only the copy needs the lock; openFolder runs without it, so a slow file manager does not
    // hold up other calls.
    folder = lastExportFolder_;
  }
  if (folder.empty()) return Result<std::string>::fail("还没有导出过文件，没有可打开的文件夹");
  DesktopDialogs* dialogs = ctx_.load(std::memory_order_acquire);
  if (dialogs) {
    if (MaybeError error = dialogs->openFolder(folder)) return Result<std::string>::fail(std::move(*error));
  }
  return Result<std::string>::ok(folder);
}

MaybeError App::ClearCurrentData() {
  auto processor = ensureProcessor();
  if (!processor) return std::move(processor.error);
  (*processor.value)->ClearResults();
  return std::nullopt;
}

std::optional<ReferenceTableInfo> App::referenceTable() {
  std::lock_guard lock(processorMu_);
  // Does not load on demand as GetDatabaseInfo does: the answer is nullopt until a processor has
  // been made.
  if (!processor_) return std::nullopt;
  const auto records = processor_->records();
  return ReferenceTableInfo{processor_->databasePath(), records ? records->keyCount() : 0,
                            processor_->builtInSample(), processor_->databaseDate()};
}

DatabaseInfo App::infoOf(const LocalProcessor& processor) const {
  const auto records = processor.records();
  // The table is the user's own only when its path equals this one exactly. An empty path is ruled
  // out first, since a processor without a file may have an empty path as well.
  const std::string user = userTablePath(userFolder_);
  return DatabaseInfo{processor.databaseDate(), records ? static_cast<int64_t>(records->keyCount()) : 0,
                      !user.empty() && processor.databasePath() == user, shippedTzdataRelease()};
}

Result<DatabaseInfo> App::GetDatabaseInfo() {
  auto processor = ensureProcessor();
  if (!processor) return Result<DatabaseInfo>::fail(processor.error);
  return Result<DatabaseInfo>::ok(infoOf(**processor.value));
}

Result<std::string> App::SelectReferenceReport(const std::string& kind) {
  struct Ask {
    const char* kind;
    const char* title;
    FileFilter filter;
  };
  static const Ask asks[] = {
      {"nanpa", "选择 NANPA 的已用号码段报告（CoCodeAssignment_Utilized_AllStates_Public.zip）",
       {"NANPA 已用号码段报告", "*.zip;*.txt"}},
      {"cnac", "选择 CNAC 的号码状态报告（COCodeStatus_ALL.csv）", {"CNAC 号码状态报告", "*.csv"}},
      {"npa", "选择 NANPA 的区号报告（npa_report.csv）", {"NANPA 区号报告", "*.csv"}},
  };
  for (const Ask& ask : asks) {
    if (kind != ask.kind) continue;
    DesktopDialogs* dialogs = ctx_.load(std::memory_order_acquire);
    if (!dialogs) return Result<std::string>::ok("");
    return dialogs->openFile(ask.title, {ask.filter});
  }
  return Result<std::string>::fail("SelectReferenceReport: unknown report \"" + kind + "\" (nanpa, cnac or npa)");
}

Result<DatabaseInfo> App::useTable(const std::string& path) {
  auto made = NewLocalProcessor(path);
  if (!made) return Result<DatabaseInfo>::fail(std::move(made.error));
  // The load and this summary are done before the lock, so a table that cannot be read leaves
  // processor_ and tablePath_ as they were.
  const DatabaseInfo info = infoOf(**made.value);
  std::lock_guard lock(processorMu_);
  processor_ = std::move(*made.value);
  tablePath_.clear();
  return Result<DatabaseInfo>::ok(info);
}

Result<ReferenceUpdateResponse> App::UpdateReferenceData(const ReferenceUpdateRequest& request) {
  using R = Result<ReferenceUpdateResponse>;
  std::lock_guard update(updateMu_);
  if (jobs_.load() > 0) return R::fail(kJobUnderWay);
  std::shared_ptr<LocalProcessor> inUse;
  {
    std::lock_guard lock(processorMu_);
    inUse = processor_;
  }
  // The built-in sample's date is no date of data; a table without its own date has none.
  const bool dated = inUse && inUse->datedTable() && !inUse->builtInSample();
  // An empty date turns off the check in writeUserTable that the reports are not older than the
  // table in use.
  auto written = writeUserTable(request, userFolder_, dated ? inUse->databaseDate() : std::string());
  if (!written) return R::fail(std::move(written.error));
  auto info = useTable(written.value->path);
  if (!info) return R::fail(std::move(info.error));
  // inUse still holds the processor that useTable replaced, which is where the previous date comes
  // from.
  return R::ok(ReferenceUpdateResponse{info.value->DatabaseDate, info.value->Entries, inUse ? inUse->databaseDate() : ""});
}

Result<DatabaseInfo> App::UseBundledReferenceData() {
  using R = Result<DatabaseInfo>;
  std::lock_guard update(updateMu_);
  if (jobs_.load() > 0) return R::fail(kJobUnderWay);
  const std::string user = userTablePath(userFolder_);
  if (!user.empty()) {
    const int errnum = platform::removeFile(user);
    // ENOENT means there was no table of the user's own, so there is nothing left to remove and
    // the call goes on.
    if (errnum && errnum != ENOENT) return R::fail("无法删除自己更新的号码数据（" + systemError("unlink", user, errnum) + "）");
  }
  const std::string bundled = BundledDatabasePath();
  if (bundled.empty()) return R::fail(kNoDatabase);
  return useTable(bundled);
}

std::string App::zoneNameInEnglish(const std::string& zone) {
  auto processor = ensureProcessor();
  return processor ? (*processor.value)->zoneNames().english(zone) : zone;
}

Result<LocalTimes> App::GetLocalTimes(const CallingHours& hours) {
  auto processor = ensureProcessor();
  if (!processor) return Result<LocalTimes>::fail(std::move(processor.error));
  const std::vector<TimeZoneStat> zones = (*processor.value)->lastTimeZoneStats();
  if (zones.empty()) return Result<LocalTimes>::fail("没有按时区统计的处理结果，请先开始识别");
  const std::optional<ZoneRules> rules = shippedZones();
  if (!rules) return Result<LocalTimes>::fail("找不到随附的时区数据（data/zoneinfo），无法计算当地时间");
  // One instant serves every zone, so the clocks belong together and match the time stamp in the
  // answer.
  const absl::Time now = absl::Now();
  const auto clockOf = [&](std::string_view zone) -> std::optional<ZoneClock> {
    auto clock = rules->at(zone, now);
    if (!clock) return std::nullopt;
    return std::move(*clock.value);
  };
  return Result<LocalTimes>::ok(localTimesAt(zones, hours, now, clockOf, rules->release()));
}

Result<std::shared_ptr<LocalProcessor>> App::ensureProcessor() {
  using R = Result<std::shared_ptr<LocalProcessor>>;
  std::lock_guard lock(processorMu_);
  if (processor_) return R::ok(processor_);
  // Only reached when the table found at start could not be read: search and read again.
  std::string path = tableFile();
  // This is how a chosen table that does not exist gets reported, on each call until the file
  // appears. NewApp differs when nothing was chosen: it hands the empty path to NewLocalProcessor.
  if (path.empty()) return R::fail(kNoDatabase);
  auto made = NewLocalProcessor(path);
  if (!made) return R::fail(std::move(made.error));
  processor_ = std::move(*made.value);
  return R::ok(processor_);
}

}  // namespace tessaly
