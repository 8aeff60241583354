// tessaly-cli: one run, and optionally one export of it, from a terminal or a script (see
// README). The same App as the window and tessaly-bridge, so counts and files are the same.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include <utf8proc.h>

#include "app.h"
#include "console.h"
#include "failure_text.h"
#include "input_columns.h"
#include "input_file.h"
#include "number_column.h"
#include "progress.h"
#include "records.h"
#include "unicode_text.h"

namespace {

using namespace tessaly;
using Clock = std::chrono::steady_clock;

// A response as one line of JSON, as the bridge answers it, written straight from the record.
template <class Record>
void printJsonLine(const Record& record) {
  {
    // The inner scope destroys the writer before the line break is put, so anything it still
    // writes at its end comes ahead of the break.
    JsonWriter out(writeTo(stdout));
    writeJson(record, out);
  }
  std::fputs("\n", stdout);
}

// Goes to standard error after a usage error, and to standard output ahead of kHelp for --help. A
// new option has to be added here, in kHelp and in the name lists of parseArguments.
constexpr const char* kUsage =
    "usage: tessaly-cli INPUT [--column auto|first|NAME] [--no-dedup] [--no-original-columns]\n"
    "                   [--split MODE --out DIR [--format txt|csv] [--regions CODE,CODE,...]\n"
    "                    [--with-original-columns] [--with-time-zone] [--per-region] [--overwrite]]\n"
    "                   [--table PATH] [--json]\n"
    "       tessaly-cli --update-table NANPA_ZIP CNAC_CSV [NPA_REPORT]\n"
    "       tessaly-cli --help | --version\n";

constexpr const char* kHelp =
    "Reads a TXT or CSV list of +1 phone numbers, looks each NPA-NXX up in the reference table\n"
    "and prints the counts; with --split, also writes the numbers into files.\n"
    "\n"
    "  --column auto|first|NAME  the number column (default auto)\n"
    "  --no-dedup                keep repeated numbers\n"
    "  --no-original-columns     do not keep the input's other columns with the rows\n"
    "  --split MODE              export: full, merged, separate, by_city, by_carrier or by_time_zone\n"
    "  --out DIR                 the folder for the export's files (made when missing)\n"
    "  --format txt|csv          the files' format (default txt)\n"
    "  --regions CODE,...        the regions to export (default: every region of the run)\n"
    "  --overwrite               replace files of the same names in DIR (refused otherwise)\n"
    "  --per-region              with --split by_city: one file per city of each region\n"
    "                            (Springfield_IL, Springfield_MO) instead of per city name\n"
    "  --with-original-columns   CSV files carry each row's own input cells after the seven\n"
    "                            columns (the format is then csv unless --format says so)\n"
    "  --with-time-zone          CSV files carry each row's time zone after the seven columns\n"
    "                            (the format is then csv unless --format says so)\n"
    "  --table PATH              this reference table instead of data/ beside the program\n"
    "  --json                    print the run's result (and the export's) as JSON lines\n"
    "\n"
    "--update-table builds a new reference table from the numbering administrators' reports as\n"
    "downloaded: NANPA's utilised codes (CoCodeAssignment_Utilized_AllStates_Public.zip), CNAC's\n"
    "CO code status (COCodeStatus_ALL.csv) and, optionally, NANPA's area-code report\n"
    "(npa_report.csv). It goes into the user's data folder, where it is looked for first from\n"
    "then on; reports older than the table in use are refused, and on any failure the table in\n"
    "use stays as it was.\n"
    "\n"
    "Exit status: 0 done, 1 the run or the export failed, 2 a usage error (also a --column\n"
    "the input lacks, or a --regions code no row of the run has: nothing is written).\n";

// parseArguments compares --split with these exactly, case included, before any file is read; its
// error message repeats the list by hand.
constexpr const char* kModes[] = {"full", "merged", "separate", "by_city", "by_carrier", "by_time_zone"};

// What parseArguments hands to run(). Either update is set and the rest is left at its defaults,
// or run holds an input path and exportRequest is set only when --split was given.
struct Options {
  // Filled by position, so it depends on the member order of ProcessRequest. Both switches start
  // true, and --no-dedup and --no-original-columns can only turn theirs off.
  ProcessRequest run{"", "auto", true, true};
  std::optional<ExportRequest> exportRequest;
  // Optional, so that an option left out differs from one given an empty value, as in --out=.
  std::optional<std::string> out, format, regions;
  std::string table;
  bool json = false;
  bool withOriginalColumns = false;
  bool withTimeZone = false;
  bool perRegion = false;
  bool overwrite = false;
  std::optional<ReferenceUpdateRequest> update;
};

// A type of its own, so that main can tell a usage error from the other outcomes by the variant's
// alternative. The int alternative is an exit status: the arguments were already answered, as with
// --help.
struct UsageError {
  std::string text;
};

// Parses the arguments; a usage error comes back as its text.
std::variant<Options, UsageError, int> parseArguments(const std::vector<std::string>& argv) {
  const size_t argc = argv.size();
  Options o;
  // Recognised only as the first argument; further on it is an unknown option. argc counts the
  // program's own name, so two reports make 4 and three make 5.
  if (argc > 1 && argv[1] == "--update-table") {
    if (argc < 4 || argc > 5) return UsageError{"--update-table takes NANPA_ZIP CNAC_CSV and optionally NPA_REPORT"};
    for (size_t i = 2; i < argc; ++i) {
      if (argv[i].compare(0, 2, "--") == 0) return UsageError{"--update-table takes no other option: " + argv[i]};
    }
    o.update = ReferenceUpdateRequest{argv[2], argv[3], argc == 5 ? argv[4] : ""};
    return o;
  }
  std::optional<std::string> mode;
  bool haveInput = false;
  for (size_t i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Acted on when the loop reaches it: a mistake earlier on the line is reported instead, and a
    // --help standing where an option's value belongs is taken as that value.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("tessaly-cli %s\n", TESSALY_VERSION);
      if (const std::string release = shippedTzdataRelease(); !release.empty())
        std::printf("time zone rules: IANA tzdata %s\n", release.c_str());
      return 0;
    }
    // Whatever does not begin with two dashes is the input file, so a single-dash word other than
    // -h is a file name too. After a bare "--" the next argument is the input even when it begins
    // with dashes, as in -- --list.csv.
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
      if (arg == "--" && i + 1 < argc) arg = argv[++i];
      if (haveInput) return UsageError{"more than one input file: " + o.run.InputPath + ", " + arg};
      o.run.InputPath = arg;
      haveInput = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Split at the first '=' only, so a value may hold more of them: --out=a=b gives the name
    // --out and the value a=b.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // These two lists decide whether an option takes a value. An option handled further down but
    // named in neither is refused as unknown.
    const bool flag = name == "--no-dedup" || name == "--no-original-columns" || name == "--json" ||
                      name == "--with-original-columns" || name == "--per-region" || name == "--overwrite" ||
                      name == "--with-time-zone";
    const bool valued = name == "--column" || name == "--split" || name == "--out" || name == "--format" ||
                        name == "--regions" || name == "--table";
    if (!flag && !valued) return UsageError{"unknown option: " + name};
    if (flag && value) return UsageError{"option " + name + " takes no value"};
    // Without '=' the next argument is the value, whatever it looks like, and ++i keeps the loop
    // from reading it again as an option or an input file.
    if (valued && !value) {
      if (i + 1 >= argc) return UsageError{"option " + name + " needs a value"};
      value = argv[++i];
    }
    // From here the name is known and a valued option has its value, so *value can be read. A
    // repeated option overwrites the earlier one.
    if (name == "--no-dedup") o.run.Deduplicate = false;
    if (name == "--no-original-columns") o.run.KeepOriginalColumns = false;
    if (name == "--json") o.json = true;
    if (name == "--with-original-columns") o.withOriginalColumns = true;
    if (name == "--with-time-zone") o.withTimeZone = true;
    if (name == "--per-region") o.perRegion = true;
    if (name == "--overwrite") o.overwrite = true;
    if (name == "--column") o.run.NumberColumn = *value;
    if (name == "--split") mode = value;
    if (name == "--out") o.out = value;
    if (name == "--format") o.format = value;
    if (name == "--regions") o.regions = value;
    if (name == "--table") o.table = *value;
  }
  if (!haveInput) return UsageError{"no input file given"};
  // Options that only matter to an export are refused without --split instead of being silently
  // ignored; a new one belongs in this condition and its message. The checks between options wait
  // until after the loop, so their order on the command line does not matter.
  if (!mode) {
    if (o.out || o.format || o.regions || o.withOriginalColumns || o.withTimeZone || o.perRegion || o.overwrite)
      return UsageError{"--out, --format, --regions, --with-original-columns, --with-time-zone, --per-region and --overwrite go with --split"};
    return o;
  }
  if (std::find(std::begin(kModes), std::end(kModes), *mode) == std::end(kModes))
    return UsageError{"unknown export mode: " + *mode + " (full, merged, separate, by_city, by_carrier, by_time_zone)"};
  if (!o.out) return UsageError{"--split needs --out DIR"};
  if (o.perRegion && *mode != "by_city") return UsageError{"--per-region goes with --split by_city"};
  // Regions stay empty here, because the default is every region of the run and those are known
  // only once run() has its response.
  ExportRequest request;
  request.Mode = *mode;
  request.OutputDir = *o.out;
  if (o.withOriginalColumns) {
    if (!o.run.KeepOriginalColumns)
      return UsageError{"--with-original-columns needs the original columns, which --no-original-columns drops"};
    // TXT files hold numbers only: the option would do nothing.
    if (o.format && lowerCase(*o.format) == "txt")
      return UsageError{"--with-original-columns writes CSV files; it cannot go with --format txt"};
  }
  if (o.withTimeZone && o.format && lowerCase(*o.format) == "txt")
    return UsageError{"--with-time-zone writes CSV files; it cannot go with --format txt"};
  request.Format = o.format.value_or(o.withOriginalColumns || o.withTimeZone ? "csv" : "txt");  // the engine judges the format
  request.WithOriginalColumns = o.withOriginalColumns;
  request.WithTimeZone = o.withTimeZone;
  request.CitiesByRegion = o.perRegion;
  o.exportRequest = std::move(request);
  return o;
}

// 1234567 -> "1,234,567".
std::string grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For 1234567 that is at i = 1 with 6 left and at i = 4 with 3 left.
    if (i && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return n < 0 ? "-" + out : out;
}

// text followed by blanks up to `columns` terminal columns (East Asian letters take two).
std::string padded(const std::string& text, size_t columns) {
  size_t used = 0;
  for (size_t i = 0; i < text.size();) {
    const Utf8Step step = decodeUtf8(text, i);
    // An invalid byte sequence counts as one column. A character without a positive width, such as
    // a combining mark, adds nothing to the count.
    const int width = step.valid ? utf8proc_charwidth(static_cast<utf8proc_int32_t>(step.codePoint)) : 1;
    used += width > 0 ? static_cast<size_t>(width) : 0;
    i += step.length;
  }
  // Text that is already wide enough comes back whole, not cut, so a long name pushes the rest of
  // its line to the right.
  return used >= columns ? text : text + std::string(columns - used, ' ');
}

std::string seconds(Clock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(d).count());
  return text;
}

// "1 row", "2,345 rows".
std::string counted(int64_t n, const char* one, const char* many) {
  return grouped(n) + " " + (n == 1 ? one : many);
}

// Empty pieces are kept: "CA,,NY" gives "CA", "" and "NY". unknownRegions passes over them.
std::vector<std::string> splitCodes(const std::string& list) {
  std::vector<std::string> codes;
  size_t from = 0;
  for (;;) {
    const size_t comma = list.find(',', from);
    codes.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) return codes;
    from = comma + 1;
  }
}

// What the engine does in each state of its counters: before the total is known, while units
// are counted, and after the last one (a run still de-duplicates and counts then).
struct StageNames {
  const char* before;
  const char* during;
  const char* after;
};
// Each name is eight characters long, with a blank added where needed, so the bar does not shift
// sideways when the stage changes.
constexpr StageNames kRunStages{"reading ", "reading ", "counting"};
constexpr StageNames kExportStages{"ordering", "writing ", "writing "};

// Draws a bar on standard error every 100 ms while an operation runs, from its counters only.
class ProgressBar {
 public:
  // The thread starts in the constructor's body, when every member it uses is already built.
  // Progress is kept by reference and must outlive the bar. When the bar is not shown there is no
  // thread, and stop() does nothing.
  ProgressBar(const Progress& progress, StageNames names, bool shown) : progress_(progress), names_(names) {
    if (shown) thread_ = std::thread([this] { loop(); });
  }
  ~ProgressBar() { stop(); }

  // Ends the drawing and clears the line, before anything else goes to the terminal.
  void stop() {
    // Makes a second call harmless: watched() stops the bar itself and the destructor then calls
    // stop() again.
    if (!thread_.joinable()) return;
    {
      // Set under the mutex, so the change cannot fall between the loop's check of stopping_ and
      // its wait and be missed. The lock has to be released before join(), since the loop needs it
      // to wake up and finish.
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // Back to the start of the line, then erase to its end, so that the next text starts on a
    // clean line.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  void loop() {
    const auto start = Clock::now();
    // Held while drawing and released only inside wait_for, so stop() may have to wait for a draw
    // in progress to end.
    std::unique_lock lock(mu_);
    // Drawn at once, so even a short operation shows on a terminal that it ran.
    do {
      // wait_for returns the predicate's value: false after 100 ms without a stop, which draws
      // again, and true as soon as stopping_ is set.
      draw(start);
    } while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; }));
    // And once more as it ended, so that a stage shorter than a tick is shown too.
    draw(start);
  }

  void draw(Clock::time_point start) {
    const uint64_t total = progress_.total.load(std::memory_order_relaxed);
    // Capped at the total, which keeps the share at 1 or below and the fill within the bar's 30
    // characters. The counters are read one by one while the operation goes on, so they need not
    // belong to the same moment.
    const uint64_t done = std::min(progress_.done.load(std::memory_order_relaxed), total);
    const uint64_t rows = progress_.rows.load(std::memory_order_relaxed);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    constexpr int kWidth = 30;
    // A total of 0 means it is not known yet; the share is then 0 instead of a division by zero.
    const double part = total ? static_cast<double>(done) / static_cast<double>(total) : 0;
    std::string bar(kWidth, ' ');
    // Rounded down: a quarter done is 7.5, drawn as 7 marks beside 25%.
    std::fill_n(bar.begin(), static_cast<int>(part * kWidth), '#');
    // The average since the bar started, not the speed of the last tick.
    const double rate = elapsed > 0 ? static_cast<double>(rows) / elapsed : 0;
    const char* name = total == 0 ? names_.before : done < total ? names_.during : names_.after;
    // The carriage return draws over the previous line, and the erase at the end removes what is
    // left of a longer one.
    std::fprintf(stderr, "\r%s [%s] %3d%%  %s rows  %s rows/s\033[K", name, bar.c_str(),
                 static_cast<int>(part * 100), grouped(static_cast<int64_t>(rows)).c_str(),
                 grouped(static_cast<int64_t>(rate)).c_str());
    std::fflush(stderr);
  }

  const Progress& progress_;
  StageNames names_;
  std::mutex mu_;
  std::condition_variable wake_;
  // Guarded by mu_, like every wait on wake_.
  bool stopping_ = false;
  std::thread thread_;
};

std::string entriesText(size_t entries) {
  return grouped(static_cast<int64_t>(entries)) + (entries == 1 ? " entry" : " entries");
}

std::string tableText(const ReferenceTableInfo& table) {
  return (table.builtInSample ? std::string("the built-in sample") : table.path) + ", " + entriesText(table.entries) +
         ", as of " + table.date;
}

// A run against the built-in sample finds almost nothing: say why before it starts.
void warnOfSample(const ReferenceTableInfo& table) {
  // An empty path means the search found no table; a path that is there names the table that could
  // not be used. Call this only when the built-in sample is in use.
  const std::string why = table.path.empty()
                              ? "no reference table found (data/ beside the program or under the working directory)"
                              : "the reference table " + table.path + " cannot be opened";
  std::fprintf(stderr, "tessaly-cli: %s: the built-in sample of %s stands in, so nearly every number will be unknown\n",
               why.c_str(), entriesText(table.entries).c_str());
}

void printRun(const ProcessResponse& r, const std::optional<ReferenceTableInfo>& table, Clock::duration took) {
  const BatchSummary& s = r.Summary;
  std::printf("%s: %s in %s\n", r.InputPath.c_str(), counted(s.TotalRows, "row", "rows").c_str(), seconds(took).c_str());
  if (table) std::printf("  reference table: %s\n", tableText(*table).c_str());
  const std::pair<const char*, int64_t> counts[] = {
      {"matched", s.Success},      {"unknown", s.Unknown},
      {"invalid", s.Invalid},      {"duplicates removed", s.DuplicatesRemoved},
      {"kept", s.ProcessedRows},
  };
  for (const auto& [label, n] : counts) std::printf("  %-20s %14s\n", label, grouped(n).c_str());
  if (r.RegionStats.empty()) return;
  // Sorted as a copy, since the response is const and its own region order is used later for the
  // export.
  std::vector<RegionStat> top = r.RegionStats;
  // Stable, so regions with equal counts keep the order the run gave them.
  std::stable_sort(top.begin(), top.end(), [](const RegionStat& a, const RegionStat& b) { return a.Rows > b.Rows; });
  constexpr size_t kTop = 10;
  std::printf("top regions (%zu of %zu):\n", std::min(kTop, top.size()), top.size());
  for (size_t i = 0; i < top.size() && i < kTop; ++i) {
    std::printf("  %s %s %14s  %5.1f%%\n", padded(top[i].Code, 8).c_str(), padded(top[i].Name, 22).c_str(),
                grouped(top[i].Rows).c_str(), top[i].Ratio * 100);
  }
}

// The run's rows by time zone with the local time there now, and how many may be called now.
void printTimeZones(App& app, const ProcessResponse& r) {
  if (r.TimeZoneStats.empty()) return;
  // The default hours, used both for the question and for the closing line, so the hours printed
  // are the ones counted with.
  const CallingHours hours;
  auto now = app.GetLocalTimes(hours);
  std::printf("time zones (%zu):\n", r.TimeZoneStats.size());
  for (size_t i = 0; i < r.TimeZoneStats.size(); ++i) {
    const TimeZoneStat& zone = r.TimeZoneStats[i];
    // Matched by position: this relies on GetLocalTimes listing the zones in the order of
    // TimeZoneStats. When the call failed or the list is shorter, the time is left blank and the
    // row counts are still printed.
    const std::string local = now && i < now.value->Zones.size() ? now.value->Zones[i].LocalTime : "";
    std::printf("  %s %s %14s  %5.1f%%\n", padded(app.zoneNameInEnglish(zone.Zone), 46).c_str(), padded(local, 11).c_str(),
                grouped(zone.Rows).c_str(), zone.Share * 100);
  }
  if (now) {
    std::printf("%s within calling hours now (%s–%s local)\n", counted(now.value->CallableRows, "number is", "numbers are").c_str(),
                hours.Start.c_str(), hours.End.c_str());
  }
}

struct WrittenFile {
  std::string path;
  int64_t rows;
};

// Prints the text and returns status 1, so that callers can end with it in a single return.
int fail(const std::string& text) {
  std::fprintf(stderr, "tessaly-cli: %s\n", text.c_str());
  return 1;
}

// A mistake in the arguments that only the input or the run shows: status 2, as for any
// other, and no usage text, since the arguments were well formed.
int refuse(const std::string& text) {
  std::fprintf(stderr, "tessaly-cli: %s\n", text.c_str());
  return 2;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : ", ") + t;
  return out;
}

// A --column name the input lacks would make every row search for its number instead: the
// wrong column, silently. The input's own errors are left to the run, which words them.
std::optional<std::string> missingColumn(const ProcessRequest& run) {
  const std::string key = lowerCase(trimSpace(run.NumberColumn));
  // Words with a meaning of their own, in any letter case, so they are not looked up among the
  // column names.
  if (key.empty() || key == "auto" || key == "first") return std::nullopt;
  const std::string extension = extensionOf(run.InputPath);
  // An input of another type is left to the run, like one that cannot be opened or whose columns
  // cannot be read: nullopt here means no objection, not that the column was found.
  if (extension != ".csv" && extension != ".txt") return std::nullopt;
  auto file = InputFile::open(run.InputPath);
  if (!file) return std::nullopt;
  auto columns = readInputColumns(**file.value, run.InputPath, extension == ".txt");
  // A result of 0 or more is the column's position in the header; below 0 there is no such column.
  if (!columns || resolveNumberColumn(columns.value->header, run.NumberColumn) >= 0) return std::nullopt;
  return "the input has no column " + run.NumberColumn + " (its columns: " + joined(columns.value->header) + ")";
}

// Region codes no row of the run is in: an export of them would leave out the rows meant.
std::vector<std::string> unknownRegions(const std::vector<std::string>& codes, const ProcessResponse& response) {
  std::vector<std::string> unknown;
  for (const std::string& code : codes) {
    const std::string_view trimmed = trimSpace(code);
    if (trimmed.empty()) continue;
    // Compared exactly after trimming: " CA" matches CA, while "ca" is reported as unknown.
    const bool known = std::any_of(response.RegionStats.begin(), response.RegionStats.end(),
                                   [&](const RegionStat& r) { return r.Code == trimmed; });
    if (!known) unknown.emplace_back(trimmed);
  }
  return unknown;
}

// The operation under Ctrl-C's watch while it runs, and the bar while it runs on a terminal.
template <class Call>
auto watched(Progress& progress, const char* operation, StageNames stages, bool bar, Call call) {
  // The watch is set before the bar and the call start, so a Ctrl-C during either reaches this
  // operation's cancel flag.
  cli::watchInterrupt(&progress);
  ProgressBar shown(progress, stages, bar);
  auto result = [&] {
    // An exception becomes a failed result of the call's own type. The lines below therefore run
    // in that case too: the bar ends, and the watch is taken off before the caller's Progress goes
    // out of scope.
    try {
      return call();
    } catch (...) {
      return decltype(call())::fail(caughtFailureText(operation));
    }
  }();
  // Stopped before returning, so the caller's output does not mix with the bar.
  shown.stop();
  cli::watchInterrupt(nullptr);
  return result;
}

int updateTable(const ReferenceUpdateRequest& request) {
  auto app = NewApp();
  const auto start = Clock::now();
  // Sent to standard error, which leaves only the final line on standard output. No Progress is
  // watched here, so a first Ctrl-C does not cancel the update.
  std::fputs("building the reference table from the reports…\n", stderr);
  auto updated = app->UpdateReferenceData(request);
  if (!updated) return fail(updated.error);
  const auto table = app->referenceTable();
  std::printf("reference table: %s (before: as of %s), built in %s\n", table ? tableText(*table).c_str() : "",
              updated.value->PreviousDate.c_str(), seconds(Clock::now() - start).c_str());
  return 0;
}

int run(const Options& o) {
  if (o.update) return updateTable(*o.update);
  const bool bar = cli::stderrIsTerminal();
  auto app = NewApp(o.table);
  if (const auto table = app->referenceTable(); table && table->builtInSample) warnOfSample(*table);

  // Checked before the run, so a mistyped column costs no full read of a long list and ends with
  // status 2.
  if (const auto missing = missingColumn(o.run)) return refuse(*missing);

  Progress reading;
  const auto runStart = Clock::now();
  auto processed = watched(reading, "ProcessNumbers", kRunStages, bar, [&] { return app->ProcessNumbers(o.run, &reading); });
  const auto runTook = Clock::now() - runStart;
  if (!processed) {
    // A stop asked for by Ctrl-C gets its own wording in place of the engine's error; the status
    // is 1 either way.
    if (reading.cancelled()) return fail("interrupted: the run was stopped, no file was written");
    return fail(processed.error);
  }
  const ProcessResponse& response = *processed.value;
  if (o.json) {
    printJsonLine(response);
  } else {
    printRun(response, app->referenceTable(), runTook);
    printTimeZones(*app, response);
  }
  // Sends the run's result out before the export begins, so it is not held in a buffer, behind the
  // bar and the messages on standard error, when standard output is a pipe or a file.
  std::fflush(stdout);
  if (!o.exportRequest) return 0;

  ExportRequest request = *o.exportRequest;
  if (o.regions) {
    request.Regions = splitCodes(*o.regions);
    // Refused before the export starts, so one wrong code among several writes nothing, not even
    // the regions that are right.
    if (const auto unknown = unknownRegions(request.Regions, response); !unknown.empty()) {
      std::vector<std::string> codes;
      for (const RegionStat& region : response.RegionStats) codes.push_back(region.Code);
      return refuse(std::string(unknown.size() == 1 ? "no row of the run is in region " : "no row of the run is in regions ") +
                    joined(unknown) + " (the run's regions: " + joined(codes) + "); nothing was written");
    }
  } else {
    for (const RegionStat& region : response.RegionStats) request.Regions.push_back(region.Code);
  }
  // A script run twice, or two lists split into one folder, would lose the first files.
  if (!o.overwrite) {
    // Asked with the final request, after its regions are filled in, since the files depend on
    // them. If the question itself fails, the export does not go ahead.
    auto existing = app->ExistingExportFiles(request);
    if (!existing) return fail(existing.error);
    if (existing.value->Count > 0) {
      const ExistingFiles& e = *existing.value;
      return fail(counted(e.Count, "file", "files") + (e.Count == 1 ? " already exists" : " already exist") +
                  " in " + request.OutputDir + " (" + (e.Names.empty() ? std::string() : e.Names.front()) +
                  (e.Count > 1 ? ", …" : "") + "); give --overwrite to replace, nothing was written");
    }
  }
  Progress writing;
  // Several files are written at once: they start and finish in any order.
  std::unordered_map<std::string, size_t> startedAs;
  std::vector<WrittenFile> written;
  std::vector<std::string> removed;
  writing.onFile = [&](FileStep step, const std::string& path, int64_t rows) {
    // The size before the insertion serves as the number: 0 for the first file begun, 1 for the
    // second. A path already present keeps its first number.
    if (step == FileStep::Started) startedAs.emplace(path, startedAs.size());
    if (step == FileStep::Written) written.push_back({path, rows});
    if (step == FileStep::Removed) removed.push_back(path);
  };
  const auto exportStart = Clock::now();
  auto exported = watched(writing, "ExportNumbers", kExportStages, bar, [&] { return app->ExportNumbers(request, &writing); });
  const auto exportTook = Clock::now() - exportStart;
  // Listed in the export's order; an interrupted export's, in the order they were begun.
  std::unordered_map<std::string, size_t> place = startedAs;
  if (exported) {
    for (size_t i = 0; i < exported.value->Files.size(); ++i) place[exported.value->Files[i]] = i;
  }
  std::sort(written.begin(), written.end(),
            [&](const WrittenFile& a, const WrittenFile& b) { return place[a.path] < place[b.path]; });
  if (!exported) {
    // Only a cancelled export reports its files one by one; any other failure gives the engine's
    // text alone.
    if (!writing.cancelled()) return fail(exported.error);
    std::sort(removed.begin(), removed.end(),
              [&](const std::string& a, const std::string& b) { return place[a] < place[b]; });
    std::string text = "interrupted: ";
    if (removed.empty()) {
      text += "no file was being written";
    } else {
      text += removed.size() == 1 ? "the unfinished file " : "the unfinished files ";
      for (size_t i = 0; i < removed.size(); ++i) {
        if (i) text += ", ";
        text += removed[i];
      }
      text += removed.size() == 1 ? " was removed" : " were removed";
    }
    // The nouns passed to counted carry the verb, so it agrees with the number: "1 file written
    // completely stays", "3 files written completely stay".
    text += "; " + counted(static_cast<int64_t>(written.size()), "file written completely stays",
                           "files written completely stay");
    for (const WrittenFile& f : written) text += "\n  " + f.path;
    return fail(text);
  }
  if (o.json) {
    // A second JSON line after the run's own; a script reads one line for the run and one for the
    // export.
    printJsonLine(*exported.value);
    return 0;
  }
  std::printf("wrote %s into %s in %s:\n", counted(exported.value->Rows, "row", "rows").c_str(),
              counted(static_cast<int64_t>(written.size()), "file", "files").c_str(), seconds(exportTook).c_str());
  for (const WrittenFile& f : written) std::printf("  %14s  %s\n", grouped(f.rows).c_str(), f.path.c_str());
  return 0;
}

}  // namespace

// The console is set up before anything is printed. The interrupt handler is installed early but
// has no effect on an operation until watched() names one. An int from parseArguments ends the
// program with that status, a usage error prints its text and the usage with status 2, and
// otherwise run() decides the status.
int main(int argc, char** argv) {
  cli::setUpConsole();
  cli::installInterruptHandler();
  auto parsed = parseArguments(cli::arguments(argc, argv));
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
    std::fprintf(stderr, "tessaly-cli: %s\n%s", usage->text.c_str(), kUsage);
    return 2;
  }
  return run(std::get<Options>(parsed));
}
