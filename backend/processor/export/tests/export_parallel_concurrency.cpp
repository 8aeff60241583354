// Exports large enough to be ordered and formatted on several threads and cut into many
// pieces, against the same rows ordered and formatted one at a time by a plain reading of the
// rules, on one thread and on several (an odd count, and more than a small machine has).
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "export.h"
#include "export_fixture.h"
#include "export_names.h"
#include "progress.h"

namespace tessaly {
namespace {

using testing::FakeResults;
using testing::makeTable;
using testing::readFile;
using testing::pathFromUtf8;
using testing::TempDir;
using testing::utf8Path;

constexpr const char* kDate = "20260720";
// Enough for every pass to take eight threads.
constexpr int kRows = 470000;

using Event = testing::FileEvent;

// Several files are written at once: each file's events in the order they came, the files in
// the order of `names`.
std::vector<Event> byFile(std::vector<Event> events, const std::vector<std::string>& names) {
  auto place = [&](const Event& e) { return std::find(names.begin(), names.end(), e.name) - names.begin(); };
  std::stable_sort(events.begin(), events.end(), [&](const Event& a, const Event& b) { return place(a) < place(b); });
  return events;
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// Big, "Co" becomes "Big, ""Co""".
std::string csvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// SetUp fills the results, expectedGroups puts them in order and into groups, and expectedFile
// turns one group into the text of its file. These share the lookups of region, city and carrier
// with the export but neither its sorting nor its formatting, so an error there shows as a
// difference.
class LargeExportTest : public ::testing::Test {
 protected:
  // Cities and carriers with commas and quotes; two cities in two states each.
  std::shared_ptr<FakeResults> results = std::make_shared<FakeResults>(makeTable({
      {"213-555", {"CA", "Springfield", "Big, \"Co\""}},
      {"202-302", {"DC", "Washington", "Verizon"}},
      {"213-556", {"CA", "Salem,East", "Big, \"Co\""}},
      {"217-200", {"IL", "Springfield", "Illinois Bell"}},
      {"503-100", {"OR", "Salem,East", "Lone \"Star\""}},
      {"512-100", {"TX", "Austin", "Lone \"Star\""}},
      {"512-101", {"TX", "", "Lone \"Star\""}},
  }));
  const std::vector<std::string> blocks = {"202302", "213555", "213556", "217200", "503100", "512100", "512101",
                                           "646555", "999100"};  // the last two are in no state
  TempDir dir;

  void SetUp() override {
    std::mt19937 random(20260720);
    for (int i = 0; i < kRows; ++i) {
      // Of a hundred rows about three are invalid with text that needs quoting, two invalid with
      // plain text, fifteen valid with a formatted raw text, and the rest bare numbers.
      const unsigned roll = random() % 100;
      const std::string line = std::to_string(1000 + random() % 9000);
      const std::string digits = blocks[random() % blocks.size()] + line;
      if (roll < 3) {
        // For i = 7 the raw text is bad,"7" and holds both a comma and quotes.
        results->add(testing::numbered("bad,\"", i) + "\"");
      } else if (roll < 5) {
        results->add(testing::numbered("x", i));
      } else if (roll < 20) {
        // 2135551234 gets the raw text +1 (213) 555-1234, so the raw and the standard column
        // differ.
        results->add("+1 (" + digits.substr(0, 3) + ") " + digits.substr(3, 3) + "-" + line, digits);
      } else {
        results->number(digits);  // repeats too: their order is the input's
      }
    }
  }

  // The rows in export order by the plain rule: region, then the digits (invalid rows first),
  // the input order between equals; grouped by `groupOf` in byte order of the group name.
  std::map<std::string, std::vector<size_t>> expectedGroups(const std::function<std::string(const RowView&)>& groupOf) {
    std::vector<size_t> order(results->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto key = [&](size_t i) {
      const RowView row = results->row(i);
      // Adding one to the digits leaves 0 free for the invalid rows. The digits begin with the
      // block, so one comparison orders by block and then by number.
      return std::pair{std::string(regionOf(*results, row)), row.kind == RowKind::Invalid ? 0 : row.digits + 1};
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    std::map<std::string, std::vector<size_t>> groups;
    // Rows are appended in sorted order, so each group stays sorted, and the map hands out its
    // groups in byte order of their names, the order in which the files are expected.
    for (size_t i : order) groups[groupOf(results->row(i))].push_back(i);
    return groups;
  }

  std::string expectedFile(const std::vector<size_t>& rows, bool csv) {
    std::string text = csv ? "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n" : "";
    for (size_t i : rows) {
      const RowView row = results->row(i);
      const ProcessedRow p = toProcessedRow(results, row);
      const std::string raw = p.Raw.str();
      // Drops the leading "+". The test for an empty text has to come first, because substr(1)
      // throws on one.
      const std::string number = p.Standard.empty() ? "" : p.Standard.substr(1);
      if (!csv) {
        // In a TXT file an invalid row keeps its raw text as it is: commas and quotes are not
        // escaped there.
        text += (row.kind == RowKind::Invalid ? raw : number) + "\n";
        continue;
      }
      for (const std::string* field : {&raw, &number, &p.Region, &p.City, &p.Carrier, &p.Status}) {
        text += csvField(*field) + ",";
      }
      text += p.NPANXX + "\n";
    }
    return text;
  }
};

TEST_F(LargeExportTest, FilesMatchTheRowsFormattedOneAtATime) {
  auto whole = [](const RowView&) { return std::string(); };
  auto region = [this](const RowView& row) { return std::string(regionOf(*results, row)); };
  auto city = [this](const RowView& row) {
    const std::string name(cityOf(*results, row));
    return name.empty() ? std::string("未知城市") : name;
  };
  auto carrier = [this](const RowView& row) {
    const std::string name(carrierOf(*results, row));
    return name.empty() ? std::string("未知运营商") : name;
  };
  const struct {
    std::string mode;
    std::string format;
    std::function<std::string(const RowView&)> groupOf;
    std::string prefix;  // of the file names, before the group name
  } cases[] = {
      {"full", "csv", whole, "完整结果"},  {"full", "txt", whole, "完整结果"},
      {"separate", "txt", region, ""},     {"separate", "csv", region, ""},
      {"by_city", "csv", city, "城市_"},   {"by_carrier", "txt", carrier, "运营商_"},
  };
  const std::vector<std::string> regions = {"CA", "DC", "IL", "OR", "TX", "未识别", "无效"};
  for (const auto& c : cases) {
    std::vector<Event> expectedEvents;
    std::vector<std::string> expectedNames;
    std::vector<std::string> expectedFiles;
    std::vector<std::string> expectedTexts;
    for (const auto& [name, rows] : expectedGroups(c.groupOf)) {
      const std::string part = c.mode == "full" ? std::string() : sanitizeFilePart(name);
      const std::string file = "quorvel_20260720_" + c.prefix + part + "." + c.format;
      expectedNames.push_back(file);
      expectedFiles.push_back(dir / file);
      expectedEvents.push_back({FileStep::Started, file, static_cast<int64_t>(rows.size())});
      expectedEvents.push_back({FileStep::Written, file, static_cast<int64_t>(rows.size())});
      expectedTexts.push_back(expectedFile(rows, c.format == "csv"));
    }
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(c.mode + " " + c.format + ", threads " + std::to_string(threads));
      std::filesystem::remove_all(dir.path());
      Progress progress;
      std::vector<Event> events;
      progress.onFile = [&](FileStep step, const std::string& path, int64_t rows) {
        events.push_back({step, utf8Path(pathFromUtf8(path).filename()), rows});
      };
      auto got = exportResults(ExportRequest{dir.path().string(), c.mode, c.format, regions},
                               [this] { return SharedResults(results); }, kDate, &progress, nullptr, threads);
      ASSERT_TRUE(got) << got.error;
      for (size_t f = 0; f < expectedFiles.size(); ++f) {
        const std::string text = readFile(expectedFiles[f]);
        EXPECT_TRUE(text == expectedTexts[f]) << expectedFiles[f] << ": " << text.size() << " bytes";
      }
      EXPECT_EQ(got.value->Files, expectedFiles);
      EXPECT_EQ(byFile(events, expectedNames), expectedEvents);
      EXPECT_EQ(got.value->Rows, kRows);
      EXPECT_EQ(progress.total, static_cast<uint64_t>(kRows));
      EXPECT_EQ(progress.done, static_cast<uint64_t>(kRows));
      EXPECT_EQ(progress.rows, static_cast<uint64_t>(kRows));
    }
  }
}

TEST_F(LargeExportTest, CancelStopsEveryThreadAndRemovesTheFilesInProgress) {
  // Enough rows for several threads; on one thread the first file is finished before the cancel.
  auto groups = expectedGroups([this](const RowView& row) { return std::string(regionOf(*results, row)); });
  const std::vector<std::string> regions = {"CA", "TX", "未识别", "无效"};
  std::map<std::string, std::vector<size_t>> rowsOfFile;
  for (const std::string& region : regions) {
    std::string name = "quorvel_20260720_";
    name += region;
    rowsOfFile[name + ".csv"] = groups[region];
  }
  const int64_t ca = static_cast<int64_t>(groups["CA"].size());
  const int64_t tx = static_cast<int64_t>(groups["TX"].size());
  const std::string caFile = "quorvel_20260720_CA.csv", txFile = "quorvel_20260720_TX.csv";
  const struct {
    const char* name;
    bool cancelFirst;  // before the export starts; else when the second file starts
    std::vector<Event> oneThread;  // the events on one thread
  } cases[] = {
      {"before any file", true, {}},
      {"at the start of the second file", false,
       {{FileStep::Started, caFile, ca}, {FileStep::Written, caFile, ca}, {FileStep::Started, txFile, tx},
        {FileStep::Removed, txFile, 0}}},
  };
  for (const auto& c : cases) {
   for (unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
    std::filesystem::remove_all(dir.path());
    Progress progress;
    progress.cancel = c.cancelFirst;
    std::vector<Event> events;
    progress.onFile = [&](FileStep step, const std::string& path, int64_t rows) {
      events.push_back({step, utf8Path(pathFromUtf8(path).filename()), rows});
      if (step == FileStep::Started && events.size() > 1) progress.cancel = true;
    };
    auto got = exportResults(ExportRequest{dir.path().string(), "separate", "csv", regions},
                             [this] { return SharedResults(results); }, kDate, &progress, nullptr, threads);
    EXPECT_FALSE(got);
    EXPECT_EQ(got.error, kErrCancelled);
    if (threads == 1) {
      EXPECT_EQ(events, c.oneThread);
    }
    // Each file begun was either finished and stays whole, or removed; nothing else is left.
    std::map<std::string, std::vector<FileStep>> steps;
    for (const Event& e : events) steps[e.name].push_back(e.step);
    std::vector<std::string> finished;
    int64_t finishedRows = 0;
    for (const auto& [name, seen] : steps) {
      const bool whole = seen == std::vector<FileStep>{FileStep::Started, FileStep::Written};
      EXPECT_TRUE(whole || seen == std::vector<FileStep>({FileStep::Started, FileStep::Removed})) << name;
      if (!whole) continue;
      finished.push_back(name);
      finishedRows += static_cast<int64_t>(rowsOfFile[name].size());
      EXPECT_EQ(readFile(dir / name), expectedFile(rowsOfFile[name], true)) << name;
    }
    // The second file to start was begun after the cancel and was never finished.
    if (!c.cancelFirst) {
      std::vector<std::string> started;
      for (const Event& e : events) {
        if (e.step == FileStep::Started) started.push_back(e.name);
      }
      ASSERT_GE(started.size(), 2u);
      EXPECT_EQ(steps[started[1]].back(), FileStep::Removed) << started[1];
    }
    std::vector<std::string> left;
    if (std::filesystem::exists(dir.path())) {
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left.push_back(utf8Path(entry.path().filename()));
      }
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, finished);
    // Rows of unfinished files count as written until they are removed; no thread went on.
    EXPECT_GE(progress.done.load(), static_cast<uint64_t>(finishedRows));
    EXPECT_LT(progress.done.load(), static_cast<uint64_t>(kRows));
    if (threads == 1) {
      EXPECT_EQ(progress.done.load(), static_cast<uint64_t>(c.cancelFirst ? 0 : ca));
    }
   }
  }
}

TEST_F(LargeExportTest, AFailedWriteStopsEveryThreadAndLeavesEachFileAPrefix) {
#ifdef _WIN32
  GTEST_SKIP() << "files are capped with a POSIX resource limit";
#else
  // Files may grow to 256 kB only: past it a write fails with EFBIG (SIGXFSZ ignored), in the
  // middle of files that several threads are writing.
  constexpr rlim_t kCap = 256 << 10;
  auto groups = expectedGroups([this](const RowView& row) { return std::string(regionOf(*results, row)); });
  const std::vector<std::string> regions = {"CA", "TX", "未识别", "无效"};
  for (unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::filesystem::remove_all(dir.path());
    Progress progress;
    std::map<std::string, std::vector<FileStep>> steps;
    progress.onFile = [&](FileStep step, const std::string& path, int64_t) {
      steps[utf8Path(pathFromUtf8(path).filename())].push_back(step);
    };
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit capped = before;
    capped.rlim_cur = kCap;
    struct sigaction ignore {}, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    auto got = exportResults(ExportRequest{dir.path().string(), "separate", "csv", regions},
                             [this] { return SharedResults(results); }, kDate, &progress, nullptr, threads);
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error.rfind("write " + dir.path().string() + "/quorvel_20260720_", 0), 0u) << got.error;
    EXPECT_NE(got.error.find(": File too large"), std::string::npos) << got.error;
    // Whatever a file holds is the start of what it would hold, written in order with no gap.
    size_t cut = 0;
    for (const std::string& region : regions) {
      std::string name = "quorvel_20260720_";
      name += region;
      name += ".csv";
      const std::filesystem::path path = dir.path() / name;
      if (!std::filesystem::exists(path)) {
        EXPECT_TRUE(steps[name].empty()) << name;
        continue;
      }
      const std::string expected = expectedFile(groups[region], true);
      const std::string text = readFile(path);
      EXPECT_LE(text.size(), kCap) << name;
      EXPECT_TRUE(expected.compare(0, text.size(), text) == 0) << name << ": not a prefix";
      if (text.size() < expected.size()) {
        ++cut;
        EXPECT_EQ(steps[name], std::vector<FileStep>{FileStep::Started}) << name;
      } else {
        EXPECT_EQ(steps[name], std::vector<FileStep>({FileStep::Started, FileStep::Written})) << name;
      }
    }
    EXPECT_GE(cut, 1u);
  }
#endif
}

}  // namespace
}  // namespace tessaly
