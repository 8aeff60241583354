#include "local_processor.h"

#include <filesystem>

namespace tessaly {
namespace {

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

}  // namespace

bool fileExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return false;
  return !std::filesystem::is_directory(status);
}

std::string DefaultDatabasePath() { return {}; }

Result<std::unique_ptr<LocalProcessor>> NewLocalProcessor(const std::string& path) {
  auto processor = std::unique_ptr<LocalProcessor>(new LocalProcessor());
  processor->databasePath_ = path;
  processor->lastResults = emptyResults();
  if (auto error = processor->loadDatabase(path)) return Result<std::unique_ptr<LocalProcessor>>::fail(*error);
  return Result<std::unique_ptr<LocalProcessor>>::ok(std::move(processor));
}

MaybeError LocalProcessor::loadDatabase(const std::string&) {
  records_ = std::make_shared<ReferenceTable>();
  return std::nullopt;
}

Result<ProcessResponse> LocalProcessor::ProcessFile(const ProcessRequest&) {
  return Result<ProcessResponse>::fail("not implemented yet");
}

void LocalProcessor::ClearResults() { replaceResults(emptyResults()); }

SharedResults LocalProcessor::snapshotResults() const {
  std::lock_guard<std::mutex> lock(mu);
  return lastResults ? lastResults : emptyResults();
}

void LocalProcessor::replaceResults(SharedResults results) {
  if (!results) results = emptyResults();
  std::lock_guard<std::mutex> lock(mu);
  lastResults.swap(results);
  // The old results are released after the lock, outside the critical section.
}

}  // namespace tessaly
