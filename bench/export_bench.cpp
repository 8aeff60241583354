// Export timing and memory: "full" to CSV and "separate" over every region to TXT.
//
//   export-bench [INPUT REFERENCE | --synthetic ROWS] [--out FOLDER] [--only PART]
//
// PART (order, full, separate or by_city) runs that part alone, for a profile of it.
// The result is that of a run of INPUT against REFERENCE, by default bench/data/numbers.txt
// and bench/data/reference.csv (made by generate-tool); without them, or with --synthetic,
// ROWS rows (default 10,000,000) over a synthetic table of 300,000 blocks in 60 states.
// "peak added" is the rise of the process's peak resident memory during the export, per row.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "export.h"
#include "local_processor.h"

namespace {

using namespace tessaly;

// Rows stored as compactly as an engine would keep them.
class BenchResults final : public RetainedResults {
 public:
  // An Invalid row keeps digits 0 and no entry; an Unknown one has digits but no entry. rawOffset
  // counts rows, not bytes: row() multiplies it by 14.
  struct Row {
    uint64_t digits;
    uint32_t entry;
    uint32_t rawOffset;  // into raws_, 14 bytes each: "(NPA) NXX-XXXX"
    RowKind kind;
  };

  // The fixed seed gives the same rows for the same table and count, so timings can be compared.
  // About 3 % come out Invalid, 90 % Matched and 7 % Unknown; one draw per row supplies the line,
  // the roll and the block.
  BenchResults(std::shared_ptr<const ReferenceTable> table, size_t count) : table_(std::move(table)) {
    std::mt19937_64 random(20260720);
    rows_.reserve(count);
    raws_.resize(count * 14 + 1);  // snprintf ends each text with a NUL
    const uint32_t entries = table_->entryCount();
    for (size_t i = 0; i < count; ++i) {
      Row row{0, ReferenceTable::kNoEntry, static_cast<uint32_t>(i), RowKind::Invalid};
      const uint64_t pick = random();
      const uint64_t line = pick % 10000;
      const unsigned roll = static_cast<unsigned>((pick >> 20) % 100);
      char* raw = raws_.data() + i * 14;
      if (roll < 3) {
        // "bad-" and ten digits fill the 14 bytes. The NUL lands on the first byte of the next
        // row's text, which that row then overwrites, so the rows must be written in ascending
        // order.
        std::snprintf(raw, 15, "bad-%010llu", static_cast<unsigned long long>(pick % 10000000000ULL));
      } else {
        uint32_t entry = ReferenceTable::kNoEntry;
        uint64_t block;
        if (roll < 93) {
          // Only the number of a block in the order of insertion, used to pick one that the table
          // holds; findBlock gives the row's real entry further down.
          entry = static_cast<uint32_t>((pick >> 32) % entries);
          block = blockOfEntry(entry);
        } else {
          // Yields 900000 to 999998, above the synthetic table's last block, 799998.
          block = 900000 + (pick >> 32) % 99999;  // 9xx blocks are never in the synthetic table
        }
        row.digits = block * 10000 + line;
        // The table's entry of the block: entries that share their texts are one entry there.
        if (entry != ReferenceTable::kNoEntry) entry = table_->findBlock(static_cast<uint32_t>(block));
        row.entry = entry;
        row.kind = entry == ReferenceTable::kNoEntry ? RowKind::Unknown : RowKind::Matched;
        char text[48];
        std::snprintf(text, sizeof text, "(%03llu) %03llu-%04llu", static_cast<unsigned long long>(block / 1000),
                      static_cast<unsigned long long>(block % 1000), static_cast<unsigned long long>(line));
        // Leaves out the NUL, so the text stays within this row's 14 bytes.
        std::memcpy(raw, text, 14);
      }
      rows_.push_back(row);
    }
  }

  // Shared by the table and the rows, which must agree on it: entry 0 is block 200000, entry
  // 299999 is block 799998.
  static uint64_t blockOfEntry(uint32_t entry) { return 200000 + entry * 2ULL; }

  size_t size() const override { return rows_.size(); }
  // The view points into raws_ and is good only while this object lives. 14ULL makes the product
  // 64 bits wide: row 400,000,000 starts at byte 5,600,000,000, past what 32 bits hold.
  RowView row(size_t i) const override {
    const Row& r = rows_[i];
    return RowView{std::string_view(raws_.data() + r.rawOffset * 14ULL, 14), r.kind, r.digits, r.entry};
  }
  const ReferenceTable& table() const override { return *table_; }

 private:
  std::shared_ptr<const ReferenceTable> table_;
  std::vector<Row> rows_;
  std::vector<char> raws_;
};

// The seed is fixed here too. State, city and carrier draw from one generator in turn, so one draw
// more or less changes every record after it.
std::shared_ptr<ReferenceTable> syntheticTable() {
  // Blocks 200-000 upwards in steps of two, so 9xx blocks stay free for unmatched rows.
  auto table = std::make_shared<ReferenceTable>();
  std::mt19937 random(7);
  static const char* kStates[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI",
                                  "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN",
                                  "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH",
                                  "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA",
                                  "WV", "WI", "WY", "PR", "GU", "VI", "AS", "MP", "AB", "BC", "ON", "QC"};
  for (uint32_t e = 0; e < 300000; ++e) {
    const uint64_t block = BenchResults::blockOfEntry(e);
    char key[8];
    std::snprintf(key, sizeof key, "%03llu-%03llu", static_cast<unsigned long long>(block / 1000),
                  static_cast<unsigned long long>(block % 1000));
    // 60 is the length of kStates; change both together.
    const char* state = kStates[random() % 60];
    // About one record in ten has no city, so that the exports also meet empty ones.
    std::string city = random() % 10 == 0 ? "" : "City " + std::to_string(random() % 20000);
    // The comma obliges a CSV writer to quote the field.
    std::string carrier = "Carrier, " + std::to_string(random() % 500) + " LLC";
    table->put(key, NumberRecord{state, std::move(city), std::move(carrier)});
  }
  return table;
}

struct Cpu {
  double user = 0;
  double system = 0;
};
// Counts the whole process, all threads together, so CPU seconds above the elapsed time mean that
// work ran in parallel.
Cpu cpuNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}
double cpuSeconds() {
  const Cpu c = cpuNow();
  return c.user + c.system;
}

// Reads one field of the process's status afresh at each call; -1 when it is not there. The colon
// in the prefix keeps a longer field name from matching.
long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line)) {
    // atol skips the blanks after the colon and stops at the unit.
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

// Lets VmHWM start again from the present resident size.
bool resetPeak() {
  int fd = ::open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return ok;
}

// Runs one export and prints its cost. The order matters: trim the heap, reset the peak, read the
// resident size, and only then start the clocks, so that this preparation is not timed.
void measure(const char* label, const ExportRequest& request, const SharedResults& results) {
  ::malloc_trim(0);  // freed memory kept by the allocator would hide what the export adds
  const bool peakReset = resetPeak();
  const long before = statusKiB("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  const Cpu cpuStart = cpuNow();
  auto got = exportResults(request, [&] { return results; }, "20260720");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Cpu cpuEnd = cpuNow();
  const double user = cpuEnd.user - cpuStart.user;
  const double system = cpuEnd.system - cpuStart.system;
  const long peak = statusKiB("VmHWM");
  if (!got) {
    std::printf("%s: failed: %s\n", label, got.error.c_str());
    return;
  }
  uintmax_t bytes = 0;
  for (const auto& file : got.value->Files) bytes += std::filesystem::file_size(file);
  // The kernel counts in KiB. From 500000 to a peak of 540000 is 40,960,000 bytes, printed as 41.0
  // MB, or 4.1 bytes/row over 10,000,000 rows. Without a reset the peak may stem from earlier
  // work, which the printed line then says.
  const double added = static_cast<double>(peak - before) * 1024.0;
  std::printf("%-30s %7.3f s (user %5.2f s, sys %5.2f s)  %6zu files  %6.1f MB written  peak added %6.1f MB = %4.1f bytes/row%s\n",
              label, seconds, user, system, got.value->Files.size(), static_cast<double>(bytes) / 1e6, added / 1e6,
              added / static_cast<double>(got.value->Rows), peakReset ? "" : " (peak not reset)");
}

}  // namespace

// Picks the source of the rows, builds the results once, then times the ordering and the three
// exports over those same results.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out = (std::filesystem::temp_directory_path() / "tessaly-export-bench").string();
  std::string input = "bench/data/numbers.txt";
  std::string reference = "bench/data/reference.csv";
  size_t syntheticRows = 0;
  std::string only;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--only" && i + 1 < args.size()) {
      only = args[++i];
    } else if (args[i] == "--synthetic") {
      // Takes the next argument as the row count; as the last argument it means 10,000,000.
      syntheticRows = i + 1 < args.size() ? std::strtoull(args[++i].c_str(), nullptr, 10) : 10000000;
    } else if (i + 1 < args.size()) {
      input = args[i];
      reference = args[++i];
    }
  }
  // Both files are needed; if either is missing, even one named on the command line, synthetic
  // rows take their place.
  if (syntheticRows == 0 && !(std::filesystem::exists(input) && std::filesystem::exists(reference))) {
    std::printf("no %s and %s: synthetic rows instead\n", input.c_str(), reference.c_str());
    syntheticRows = 10000000;
  }

  SharedResults results;
  // Lives until main returns, so what it holds is already in the resident size that measure()
  // starts from.
  std::unique_ptr<LocalProcessor> processor;
  const auto built = std::chrono::steady_clock::now();
  if (syntheticRows > 0) {
    results = std::make_shared<BenchResults>(syntheticTable(), syntheticRows);
  } else {
    auto made = NewLocalProcessor(reference);
    if (!made) {
      std::printf("reference %s: %s\n", reference.c_str(), made.error.c_str());
      return 1;
    }
    processor = std::move(*made.value);
    auto run = processor->ProcessFile(ProcessRequest{input, "auto", false, false});
    if (!run) {
      std::printf("run %s: %s\n", input.c_str(), run.error.c_str());
      return 1;
    }
    results = processor->snapshotResults();
  }
  const ReferenceTable& table = results->table();
  std::printf("%s: %zu rows over %u reference entries, made in %.2f s\n",
              syntheticRows > 0 ? "synthetic" : input.c_str(), results->size(), table.entryCount(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count());

  std::vector<std::string> allRegions;
  // One name per entry, repeats included, so the list is as long as the table.
  for (uint32_t e = 0; e < table.entryCount(); ++e) allRegions.emplace_back(table.entry(e).State);
  // "Not recognised" and "invalid": the groups for rows without a table entry, which the loop
  // above cannot supply.
  allRegions.push_back("未识别");
  allRegions.push_back("无效");

  // Selection and ordering alone, without the files.
  const RegionSet regionSet = normalizeRegionSet(allRegions);
  // No --only means every part; a name that matches none runs nothing.
  auto runs = [&](const char* part) { return only.empty() || only == part; };
  for (const auto& [label, by] : {std::pair{"order only, full", SliceBy::Nothing},
                                  std::pair{"order only, separate", SliceBy::Region},
                                  std::pair{"order only, by_city", SliceBy::City}}) {
    // "order" stands for all three slicings, so the first refusal settles the rest.
    if (!runs("order")) break;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    // Slicing by nothing passes no region set; the other two pass every region. The slices are
    // still alive when the clocks are read, so freeing them is not timed.
    const ExportSlices sliced = sliceForExport(*results, nullptr, by == SliceBy::Nothing ? nullptr : &regionSet, by);
    std::printf("%-30s %7.3f s (cpu %6.3f s)  %6zu slices\n", label,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                cpuSeconds() - cpuStart, sliced.slices.size());
  }

  // Deletes the --out folder with all it holds, here and again at the end, so it must name a
  // folder with nothing worth keeping. A folder that does not exist yet is no error.
  std::filesystem::remove_all(out);
  if (runs("full")) measure("full -> csv", ExportRequest{out, "full", "csv", {}}, results);
  if (runs("separate")) measure("separate, all regions -> txt", ExportRequest{out, "separate", "txt", allRegions}, results);
  if (runs("by_city")) measure("by_city, all regions -> csv", ExportRequest{out, "by_city", "csv", allRegions}, results);
  std::filesystem::remove_all(out);
  return 0;
}
