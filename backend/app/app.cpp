#include "app.h"

#include <utility>
#include <vector>

namespace tessaly {

namespace {
constexpr const char* kNoDatabase = "本地接口数据库文件不存在";
}

std::unique_ptr<App> NewApp(std::string tablePath) {
  auto app = std::make_unique<App>();
  app->tablePath_ = std::move(tablePath);
  const std::string path = app->tableFile();
  // A chosen table that is missing is not replaced by the built-in one: the calls say so.
  if (!path.empty() || app->tablePath_.empty()) {
    auto made = NewLocalProcessor(path);
    if (made) app->processor_ = std::move(*made.value);
  }
  return app;
}

std::string App::tableFile() const {
  if (tablePath_.empty()) return DefaultDatabasePath();
  return fileExists(tablePath_) ? tablePath_ : std::string();
}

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
  auto processor = ensureProcessor();
  if (!processor) return Result<ProcessResponse>::fail(std::move(processor.error));
  return (*processor.value)->ProcessFile(request, progress);
}

Result<ExportResponse> App::ExportNumbers(const ExportRequest& request, Progress* progress) {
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
  auto processor = ensureProcessor();
  if (!processor) return Result<ExistingFiles>::fail(std::move(processor.error));
  return (*processor.value)->ExistingExportFiles(request);
}

Result<std::string> App::OpenExportFolder() {
  std::string folder;
  {
    std::lock_guard lock(processorMu_);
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
  if (!processor_) return std::nullopt;
  const auto records = processor_->records();
  return ReferenceTableInfo{processor_->databasePath(), records ? records->keyCount() : 0,
                            processor_->builtInSample(), processor_->databaseDate()};
}

Result<DatabaseInfo> App::GetDatabaseInfo() {
  auto processor = ensureProcessor();
  if (!processor) return Result<DatabaseInfo>::fail(processor.error);
  const auto records = (*processor.value)->records();
  return Result<DatabaseInfo>::ok(
      DatabaseInfo{(*processor.value)->databaseDate(), records ? static_cast<int64_t>(records->keyCount()) : 0});
}

Result<LocalProcessor*> App::ensureProcessor() {
  std::lock_guard lock(processorMu_);
  if (processor_) return Result<LocalProcessor*>::ok(processor_.get());
  // Only reached when the table found at start could not be read: search and read again.
  std::string path = tableFile();
  if (path.empty()) return Result<LocalProcessor*>::fail(kNoDatabase);
  auto made = NewLocalProcessor(path);
  if (!made) return Result<LocalProcessor*>::fail(std::move(made.error));
  processor_ = std::move(*made.value);
  return Result<LocalProcessor*>::ok(processor_.get());
}

}  // namespace tessaly
