#pragma once
// Small retained results and scratch folders for the export tests.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "local_processor.h"
#include "progress.h"
#include "reference_table.h"
#include "retained_results.h"
#include "temp_files.h"

namespace tessaly::testing {

struct TableEntry {
  std::string key;  // "202-302"
  NumberRecord record;
};

inline std::shared_ptr<ReferenceTable> makeTable(std::initializer_list<TableEntry> entries) {
  auto table = std::make_shared<ReferenceTable>();
  for (const auto& e : entries) table->put(e.key, e.record);
  return table;
}

// Rows held as the engine holds them: raw text, kind, digits, entry index.
class FakeResults final : public RetainedResults {
 public:
  explicit FakeResults(std::shared_ptr<const ReferenceTable> table) : table_(std::move(table)) {}

  // tenDigits empty: an invalid row. Otherwise matched when its block is in the table.
  FakeResults& add(std::string raw, const std::string& tenDigits = {}) {
    Row row{std::move(raw), RowKind::Invalid, 0, ReferenceTable::kNoEntry};
    if (!tenDigits.empty()) {
      row.digits = std::stoull(tenDigits);
      row.entry = table_->findBlock(static_cast<uint32_t>(row.digits / 10000));
      row.kind = row.entry == ReferenceTable::kNoEntry ? RowKind::Unknown : RowKind::Matched;
    }
    rows_.push_back(std::move(row));
    return *this;
  }
  // A valid number whose raw text is the number itself.
  FakeResults& number(const std::string& tenDigits) { return add(tenDigits, tenDigits); }

  size_t size() const override { return rows_.size(); }
  RowView row(size_t i) const override {
    const Row& r = rows_[i];
    return RowView{r.raw, r.kind, r.digits, r.entry};
  }
  const ReferenceTable& table() const override { return *table_; }

 private:
  struct Row {
    std::string raw;
    RowKind kind;
    uint64_t digits;
    uint32_t entry;
  };
  std::shared_ptr<const ReferenceTable> table_;
  std::vector<Row> rows_;
};

// One call of Progress::onFile, the path cut to the file's name.
struct FileEvent {
  FileStep step;
  std::string name;
  int64_t rows;
  bool operator==(const FileEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FileEvent& e) {
  return out << static_cast<int>(e.step) << " " << e.name << " " << e.rows;
}

// "r12" for ("r", 12).
inline std::string numbered(const char* prefix, int n) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%d", prefix, n);
  return text;
}

// A path inside a scratch folder.
inline std::string operator/(const TempDir& dir, const std::string& name) {
  return utf8Path(dir.path() / pathFromUtf8(name));
}

// A processor over a reference file of three blocks: DC, CA (its carrier holds a comma), TX.
class ProcessorFixture : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<LocalProcessor> processor;

  void SetUp() override {
    auto made = NewLocalProcessor(dir.write("ref.csv",
                                            "npa,nxx,state,city,carrier\n"
                                            "202,302,DC,Washington,Verizon\n"
                                            "213,555,CA,Los Angeles,\"AT&T, Inc\"\n"
                                            "512,200,TX,Austin,Lone Star\n"));
    ASSERT_TRUE(made) << made.error;
    processor = std::move(*made.value);
  }
  void process(const std::string& path) {
    auto run = processor->ProcessFile(ProcessRequest{path, "auto", false, false});
    ASSERT_TRUE(run) << run.error;
  }
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(pathFromUtf8(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(pathFromUtf8(path), std::ios::binary) << text;
}

inline unsigned permissionBits(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 07777;
}

// Sets the umask for one scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

}  // namespace tessaly::testing
