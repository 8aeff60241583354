/*
 * Runs numbers through the export code and compares the answer and the files on disk with exact
 * expected text. Most tests fill a fake result set over a small prefix table, pass exportResults a
 * function that hands over that set plus a fixed date, and then read the written files back. The
 * later fixture takes the longer way: it processes an input file through the real processor and
 * exports from there. File names, row order and error texts are compared literally, so changing
 * one of them in the export code means changing it here too.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export.h"
#include "export_fixture.h"
#include "local_processor.h"
#include "records.h"

namespace tessaly {
namespace {

using testing::FakeResults;
using testing::makeTable;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Passed to the export in place of today's date, so the expected file names stay the same whatever
// day the tests run.
constexpr const char* kDate = "20260720";
// Ends in a newline so expected rows can be appended directly. The time zone test cuts that last
// character off to add an eighth column.
const std::string kCsvHeader = "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n";

// Shares a prefix table, a temporary folder and seven starting rows among the tests. The results
// pointer is read again on each run, so a test may add rows or replace the whole set before
// exporting.
class ExportResultsTest : public ::testing::Test {
 protected:
  // Keys are the first six digits of a number, values are region, city and carrier: 2023021234
  // falls under 202-302 and becomes DC, Washington, Verizon. The 305 entries hold awkward city
  // names for the file naming tests, and 808-100 has a city but no region code.
  std::shared_ptr<FakeResults> results = std::make_shared<FakeResults>(makeTable({
      {"202-302", {"DC", "Washington", "Verizon"}},
      {"213-555", {"CA", "LOS ANGELES", "AT&T / Mobility"}},
      {"217-200", {"IL", "SPRINGFIELD", "Illinois Bell"}},
      {"417-200", {"MO", "SPRINGFIELD", "Southwestern Bell"}},
      {"305-100", {"FL", "Miami", "X"}},
      {"305-300", {"FL", "MIAMI", "X"}},
      {"305-400", {"FL", "..", "X"}},
      {"305-500", {"FL", "/", "X"}},
      {"305-600", {"FL", std::string(200, 'c'), "X"}},
      {"305-700", {"FL", std::string(120, 'c') + "-other", "X"}},
      {"512-100", {"TX", "Austin", "Lone Star"}},
      {"808-100", {"", "Honolulu", "Y"}},
  }));
  // Gives each test its own output folder, so files left by one test cannot satisfy or disturb
  // another.
  TempDir dir;

  // Rows go in out of order on purpose, for instance 2135550002 before 2135550001, so the sorted
  // output proves that the export orders them. "bad" is no number at all, and 6465550100 is a
  // valid number whose prefix is not in the table.
  void SetUp() override {
    results->number("5121000001")
        .number("2135550002")
        .add("bad")
        .number("6465550100")
        .number("2135550001")
        .number("8081000000")
        .number("2023021234");
  }

  // An empty out means the temporary folder, so this helper cannot ask for an export without a
  // folder. The test of that error builds its request itself.
  Result<ExportResponse> run(const std::string& mode, const std::vector<std::string>& regions,
                             const std::string& format = "txt", const std::string& out = {}) {
    ExportRequest request{out.empty() ? dir.path().string() : out, mode, format, regions};
    // The results are handed over as a function, not a value, so the export decides when to fetch
    // them. ChecksRunInOrder relies on this to show which checks come before the results are
    // looked at.
    return exportResults(request, [this] { return SharedResults(results); }, kDate);
  }
  // Builds the full path with the fixed date, because the answer lists full paths and not bare
  // names.
  std::string name(const std::string& file) const { return dir / ("quorvel_20260720_" + file); }
};

// Each case breaks several rules at once and expects the error of the earliest check. The order is
// folder given, format, folder creation, results present, regions chosen, rows found. The first
// case has no folder, a wrong format and no results, yet only the missing folder is reported.
TEST_F(ExportResultsTest, ChecksRunInOrder) {
  writeFile(dir / "file", "");
  // Lies beneath a regular file, so creating it must fail. The format errors expected for this
  // same path show that the format is checked before the folder is made.
  const std::string underFile = dir / "file/out";
  // Two levels that do not exist yet, so the export has to create the parent as well.
  const std::string fresh = dir / "fresh/deeper";
  // A null result set must give the same message as a set without rows; the cases below try both.
  auto none = [] { return SharedResults(); };
  const struct {
    ExportRequest request;
    std::function<SharedResults()> take;
    std::string error;
  } cases[] = {
      {{"", "full", "nope", {}}, none, "请选择输出目录"},
      {{underFile, "full", "XLSX", {}}, none, "XLSX 导出将在下一版支持，请先选择 TXT 或 CSV"},
      {{underFile, "full", " csv", {}}, none, "仅支持 TXT 或 CSV 导出"},
      {{underFile, "full", "xls", {}}, none, "仅支持 TXT 或 CSV 导出"},
      {{underFile, "full", "CSV", {}}, none, "mkdir " + dir / "file" + ": Not a directory"},
      {{dir / "file", "separate", "txt", {"CA"}}, none, "mkdir " + dir / "file" + ": Not a directory"},
      {{fresh, "full", "Txt", {}}, none, "没有可导出的处理结果，请先开始识别"},
      {{fresh, "full", "txt", {}}, [] { return SharedResults(std::make_shared<FakeResults>(makeTable({}))); },
       "没有可导出的处理结果，请先开始识别"},
      {{fresh, "merged", "txt", {" ", "\u3000", ""}}, [this] { return SharedResults(results); },
       "请选择至少一个地区"},
      {{fresh, "separate", "txt", {"  "}}, [this] { return SharedResults(results); }, "请选择至少一个地区"},
      {{fresh, "by_city", "txt", {}}, [this] { return SharedResults(results); }, "请选择至少一个地区"},
      {{fresh, "nonsense", "txt", {}}, [this] { return SharedResults(results); }, "请选择至少一个地区"},
      {{fresh, "merged", "txt", {"ZZ", "NY"}}, [this] { return SharedResults(results); }, "没有可导出的号码"},
      {{fresh, "separate", "txt", {"ZZ"}}, [this] { return SharedResults(results); }, "没有可导出的号码"},
      {{fresh, "by_carrier", "txt", {"ZZ"}}, [this] { return SharedResults(results); }, "没有可导出的号码"},
  };
  for (const auto& c : cases) {
    auto got = exportResults(c.request, c.take, kDate);
    EXPECT_FALSE(got) << c.error;
    EXPECT_EQ(got.error, c.error);
  }
  // Folder made before the results were looked at, and nothing written into it.
  EXPECT_TRUE(testing::isFolder(fresh));
  // Several cases got as far as picking rows for this folder, so an empty folder shows that files
  // are opened only after all checks have passed.
  EXPECT_TRUE(std::filesystem::is_empty(fresh));
}

TEST_F(ExportResultsTest, FullWritesEveryRowWhateverTheRegionSet) {
  // Blank-only codes are an empty set, which only "full" accepts.
  auto got = run("full", {"  "}, "CSV");
  ASSERT_TRUE(got) << got.error;
  // The format was given as "CSV", but the extension comes out in lower case.
  EXPECT_EQ(got.value->Files, std::vector<std::string>{name("完整结果.csv")});
  EXPECT_EQ(got.value->Rows, 7);
  // Rows are ordered by region code in bytes, then by number. The row with an empty code comes
  // first, and the two Chinese codes follow the Latin ones, 无效 before 未识别.
  EXPECT_EQ(readFile(name("完整结果.csv")),
            kCsvHeader +
                "8081000000,18081000000,,Honolulu,Y,识别成功,808-100\n"
                "2135550001,12135550001,CA,LOS ANGELES,AT&T / Mobility,识别成功,213-555\n"
                "2135550002,12135550002,CA,LOS ANGELES,AT&T / Mobility,识别成功,213-555\n"
                "2023021234,12023021234,DC,Washington,Verizon,识别成功,202-302\n"
                "5121000001,15121000001,TX,Austin,Lone Star,识别成功,512-100\n"
                "bad,,无效,,,无效号码,\n"
                "6465550100,16465550100,未识别,,,未识别,646-555\n");
}

TEST_F(ExportResultsTest, MergedTakesTheTrimmedRegionSet) {
  // Unknown modes fall back to merged. "Full" is among them because mode names are case-sensitive,
  // unlike formats, where "CSV" and "Txt" are accepted.
  for (const std::string mode : {"merged", "", "Full", "whatever"}) {
    // TX is given twice and one code has blanks around it. The set is trimmed and merged first, so
    // the TX row is written once and the total is 3.
    auto got = run(mode, {" 未识别 ", "TX", "TX", "无效"});
    ASSERT_TRUE(got) << got.error;
    EXPECT_EQ(got.value->Files, std::vector<std::string>{name("勾选地区合并.txt")});
    EXPECT_EQ(got.value->Rows, 3);
    // The txt format writes only the standard number, one per line. An invalid row has none, so
    // its original text is written instead.
    EXPECT_EQ(readFile(name("勾选地区合并.txt")), "15121000001\nbad\n16465550100\n");
  }
}

TEST_F(ExportResultsTest, SeparateWritesOneFilePerCodeWithRowsInByteOrder) {
  auto got = run("separate", {"TX", "CA", "ZZ", "未识别"});
  ASSERT_TRUE(got) << got.error;
  // Files follow the byte order of the codes, not the order of the request, which put TX before
  // CA.
  EXPECT_EQ(got.value->Files,
            (std::vector<std::string>{name("CA.txt"), name("TX.txt"), name("未识别.txt")}));
  EXPECT_EQ(got.value->Rows, 4);
  EXPECT_EQ(readFile(name("CA.txt")), "12135550001\n12135550002\n");
  EXPECT_EQ(readFile(name("TX.txt")), "15121000001\n");
  // A requested code without rows gets no file and is no error as long as another code has rows.
  EXPECT_FALSE(testing::pathExists(name("ZZ.txt")));
}

// Shows how city names become file names when states are joined: unsafe characters are replaced,
// long names are cut, and names that would meet on disk are numbered.
TEST_F(ExportResultsTest, ByCityJoinsStatesAndKeepsCoincidingNamesApart) {
  results->number("4172000001")
      .number("2172000001")
      .number("3053000001")
      .number("3051000001")
      .number("3054000001")
      .number("3055000001")
      .number("3056000001")
      .number("3057000001");
  // The doubled slash and the dot must disappear from the listed paths, since the expected names
  // are built from the plain folder.
  auto got = run("by_city", {"IL", "MO", "FL", "无效"}, "txt", dir.path().string() + "//./");
  ASSERT_TRUE(got) << got.error;
  // City names are cut to 80 characters, so the cities of 200 and of 126 characters end up with
  // the same name.
  const std::string long80(80, 'c');
  // Byte order puts upper case before lower case; the later of two coinciding names is numbered.
  EXPECT_EQ(got.value->Files, (std::vector<std::string>{
                                  name("城市_...txt"),
                                  name("城市__.txt"),
                                  name("城市_MIAMI.txt"),
                                  name("城市_Miami (2).txt"),
                                  name("城市_SPRINGFIELD.txt"),
                                  name("城市_" + long80 + ".txt"),
                                  name("城市_" + long80 + " (2).txt"),
                                  name("城市_未知城市.txt"),
                              }));
  // Eight rows were added here and "bad" comes from the setup. The other six setup rows lie
  // outside the four chosen regions.
  EXPECT_EQ(got.value->Rows, 9);
  EXPECT_EQ(readFile(name("城市_SPRINGFIELD.txt")), "12172000001\n14172000001\n");
  EXPECT_EQ(readFile(name("城市_MIAMI.txt")), "13053000001\n");
  EXPECT_EQ(readFile(name("城市_Miami (2).txt")), "13051000001\n");
  // The 126-character city has "-" where the 200-character one still has "c". As "-" is the lower
  // byte, 3057000001 sorts first and gets the name without a number.
  EXPECT_EQ(readFile(name("城市_" + long80 + ".txt")), "13057000001\n");
  EXPECT_EQ(readFile(name("城市_" + long80 + " (2).txt")), "13056000001\n");
  EXPECT_EQ(readFile(name("城市_...txt")), "13054000001\n");
  EXPECT_EQ(readFile(name("城市__.txt")), "13055000001\n");
  // A row without a city goes into the file for unknown cities.
  EXPECT_EQ(readFile(name("城市_未知城市.txt")), "bad\n");
}

TEST_F(ExportResultsTest, ByCityPerRegionKeepsSameNamedCitiesOfTwoStatesApart) {
  results->number("4172000001").number("2172000001").number("2172000002").number("3051000001");
  ExportRequest request{dir.path().string(), "by_city", "txt", {"IL", "MO", "FL", "CA", "DC", "无效", "未识别"}};
  // Set separately because the run helper does not offer it. With it, city and region together
  // decide the file, so no number suffix is needed for the two Springfields.
  request.CitiesByRegion = true;
  auto got = exportResults(request, [this] { return SharedResults(results); }, kDate);
  ASSERT_TRUE(got) << got.error;
  // By city, then region code; a name part cleaned as a whole; the unknown and invalid rows
  // each under their own region.
  EXPECT_EQ(got.value->Files, (std::vector<std::string>{
                                  name("城市_LOS_ANGELES_CA.txt"),
                                  name("城市_Miami_FL.txt"),
                                  name("城市_SPRINGFIELD_IL.txt"),
                                  name("城市_SPRINGFIELD_MO.txt"),
                                  name("城市_Washington_DC.txt"),
                                  name("城市_未知城市_无效.txt"),
                                  name("城市_未知城市_未识别.txt"),
                              }));
  // Five setup rows and the four added here. The TX row and the row without a region code are left
  // out.
  EXPECT_EQ(got.value->Rows, 9);
  EXPECT_EQ(readFile(name("城市_SPRINGFIELD_IL.txt")), "12172000001\n12172000002\n");
  EXPECT_EQ(readFile(name("城市_SPRINGFIELD_MO.txt")), "14172000001\n");
  EXPECT_EQ(readFile(name("城市_LOS_ANGELES_CA.txt")), "12135550001\n12135550002\n");

  // Without the choice the two Springfields share one file, as before.
  request.CitiesByRegion = false;
  // Uses a second folder so the files of the first export cannot be mistaken for those of the
  // joined one.
  request.OutputDir = testing::utf8Path(dir.path() / "joined");
  auto joined = exportResults(request, [this] { return SharedResults(results); }, kDate);
  ASSERT_TRUE(joined) << joined.error;
  // Within the shared file the rows still follow region and then number: both IL rows, then the MO
  // row.
  EXPECT_EQ(readFile(request.OutputDir + "/quorvel_20260720_城市_SPRINGFIELD.txt"), "12172000001\n12172000002\n14172000001\n");
}

// existingExportFiles takes the same request, results and date as the export, and reports which of
// the files that export would write are there already. It must neither create nor change anything.
TEST_F(ExportResultsTest, ExistingFilesAreThePlannedOnesAlreadyThere) {
  auto existing = [this](const std::string& out, const std::vector<std::string>& regions) {
    ExportRequest request{out, "separate", "txt", regions};
    return existingExportFiles(request, [this] { return SharedResults(results); }, kDate);
  };
  const std::string out = testing::utf8Path(dir.path() / "later");
  const std::vector<std::string> regions = {"CA", "DC", "无效"};
  // None there: the folder is not even made.
  auto none = existing(out, regions);
  ASSERT_TRUE(none) << none.error;
  EXPECT_EQ(none.value->Count, 0);
  EXPECT_FALSE(testing::pathExists(out));

  std::filesystem::create_directories(testing::pathFromUtf8(out));
  writeFile(out + "/quorvel_20260720_DC.txt", "old");
  // Carries a valid export name but its region is not requested, so it must not be counted.
  writeFile(out + "/quorvel_20260720_TX.txt", "not planned");
  auto some = existing(out, regions);
  ASSERT_TRUE(some) << some.error;
  EXPECT_EQ(some.value->Count, 1);
  // Names come back without the folder, unlike the full paths in the answer of an export.
  EXPECT_EQ(some.value->Names, (std::vector<std::string>{"quorvel_20260720_DC.txt"}));

  writeFile(out + "/quorvel_20260720_CA.txt", "old");
  writeFile(out + "/quorvel_20260720_无效.txt", "old");
  auto all = existing(out, regions);
  ASSERT_TRUE(all) << all.error;
  EXPECT_EQ(all.value->Count, 3);
  EXPECT_EQ(all.value->Names, (std::vector<std::string>{"quorvel_20260720_CA.txt", "quorvel_20260720_DC.txt",
                                                        "quorvel_20260720_无效.txt"}));
  EXPECT_EQ(readFile(out + "/quorvel_20260720_DC.txt"), "old");  // looked at, not touched

  // The export's own errors, in its order.
  EXPECT_EQ(existing("", regions).error, "请选择输出目录");
  EXPECT_EQ(existing(out, {" "}).error, "请选择至少一个地区");
  EXPECT_EQ(existing(out, {"ZZ"}).error, "没有可导出的号码");
  // A folder that cannot be looked into is an error, not "nothing there".
  const auto loop = dir.path() / "loop";
  // A link that points to itself never resolves, so looking into it fails with an error other than
  // "does not exist". Where links cannot be made, this part is skipped.
  if (testing::makeSymlink(loop, loop, true)) {
    auto refused = existing(testing::utf8Path(loop), regions);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error.find("loop"), std::string::npos) << refused.error;
  }
}

TEST_F(ExportResultsTest, ByCarrierNamesCleanedCarriers) {
  auto got = run("by_carrier", {"CA", "DC"}, "csv");
  ASSERT_TRUE(got) << got.error;
  // Each unsuitable character becomes one underscore, without merging: blank, slash, blank gives
  // three. The "&" is kept.
  EXPECT_EQ(got.value->Files,
            (std::vector<std::string>{name("运营商_AT&T___Mobility.csv"), name("运营商_Verizon.csv")}));
  EXPECT_EQ(got.value->Rows, 3);
}

// The UI sees the paths through the JSON answer: each listed path must name a file written.
// One file per zone by the name a user recognises (uncertain zones by their candidates, rows
// without a zone together); the zone column after the seven, also with the input's own cells.
TEST(ExportByTimeZone, OneFilePerZoneAndTheZoneColumn) {
  // The fourth value is the time zone, with "|" between candidates when a prefix is uncertain. The
  // 800 prefix has neither region nor zone.
  auto table = makeTable({
      {"212-200", {"NY", "New York", "A", "America/New_York"}},
      {"646-200", {"NY", "New York", "B", "America/New_York"}},
      {"312-200", {"IL", "Chicago", "C", "America/Chicago"}},
      {"812-200", {"IN", "Jasper", "D", "America/Chicago|America/Indiana/Indianapolis"}},
      {"800-200", {"", "", "E", ""}},
  });
  // America/Indiana/Indianapolis is left out of the names, so its raw identifier has to appear in
  // the file name, with the slashes turned into underscores.
  ZoneNames names;
  ASSERT_EQ(names.read("zone,name_zh,name_en\nAmerica/New_York,美国东部时间（纽约）,Eastern (New York)\n"
                       "America/Chicago,美国中部时间（芝加哥）,Central (Chicago)\n"),
            std::nullopt);
  table->labelZones([&](std::string_view zone) { return names.chinese(zone); });
  auto results = std::make_shared<FakeResults>(table);
  results->number("6462001234").number("2122001234").number("3122001234").number("8122001234").number("8002001234");
  results->number("9992001234").add("bad");
  TempDir dir;
  const auto name = [&](const std::string& part, const char* format) {
    return dir / ("quorvel_20260720_时区_" + part + "." + format);
  };
  ExportRequest request{dir.path().string(), "by_time_zone", "txt", {"NY", "IL", "IN", "未识别", "无效"}};
  auto got = exportResults(request, [&] { return SharedResults(results); }, kDate);
  ASSERT_TRUE(got) << got.error;
  // In byte order of the names, as the other groups.
  EXPECT_EQ(got.value->Files, (std::vector<std::string>{
                                  name("未知时区", "txt"),
                                  name("美国东部时间（纽约）", "txt"),
                                  name("美国中部时间（芝加哥）", "txt"),
                                  name("美国中部时间（芝加哥）或America_Indiana_Indianapolis", "txt"),
                              }));
  EXPECT_EQ(readFile(name("美国东部时间（纽约）", "txt")), "12122001234\n16462001234\n");
  // Both rows lack a zone for different reasons, one being no number and one having an unknown
  // prefix, yet they share a file. 无效 sorts before 未识别, so "bad" comes first.
  EXPECT_EQ(readFile(name("未知时区", "txt")), "bad\n19992001234\n");

  request.Mode = "full";
  request.Format = "csv";
  request.WithTimeZone = true;
  got = exportResults(request, [&] { return SharedResults(results); }, kDate);
  ASSERT_TRUE(got) << got.error;
  // The column holds the raw zone identifiers, not the display names used for the files. Rows
  // without a zone keep an empty last cell, so each row has eight. Full mode ignores the region
  // set still in the request, which brings the 800 row back.
  EXPECT_EQ(readFile(got.value->Files.at(0)),
            kCsvHeader.substr(0, kCsvHeader.size() - 1) + ",time_zone\n" +
                "8002001234,18002001234,,,E,识别成功,800-200,\n"
                "3122001234,13122001234,IL,Chicago,C,识别成功,312-200,America/Chicago\n"
                "8122001234,18122001234,IN,Jasper,D,识别成功,812-200,America/Chicago|America/Indiana/Indianapolis\n"
                "2122001234,12122001234,NY,New York,A,识别成功,212-200,America/New_York\n"
                "6462001234,16462001234,NY,New York,B,识别成功,646-200,America/New_York\n"
                "bad,,无效,,,无效号码,,\n"
                "9992001234,19992001234,未识别,,,未识别,999-200,\n");
}

TEST_F(ExportResultsTest, NamesThatAreNotUtf8AreWrittenAsListed) {
  // Replaces the set from the setup, so one row remains. Its city and carrier contain bytes that
  // are not valid UTF-8.
  results = std::make_shared<FakeResults>(makeTable({{"202-302", {"DC", "Caf\xE9", "X\xFF\xFEY"}}}));
  results->number("2023021234");
  // Each invalid byte turns into one replacement character, so the two in the carrier give two.
  const std::pair<const char*, std::string> cases[] = {{"by_city", name("城市_Caf\uFFFD.txt")},
                                                       {"by_carrier", name("运营商_X\uFFFD\uFFFDY.txt")}};
  for (const auto& [mode, expected] : cases) {
    SCOPED_TRACE(mode);
    auto got = run(mode, {"DC"});
    ASSERT_TRUE(got) << got.error;
    // Takes the path through JSON text and back, then opens exactly that string. If the file were
    // created under the raw bytes while the list showed the replaced ones, the read below would
    // not find it.
    const auto listed = nlohmann::json::parse(dumpJson(toJson(*got.value)))["files"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], expected);
    EXPECT_EQ(readFile(listed[0].get<std::string>()), "12023021234\n");
  }
}

#ifndef _WIN32
// Files may grow to `bytes` at most for one scope; writing past that fails with EFBIG.
class ScopedFileSizeLimit {
 public:
  // The signal is ignored before the limit is lowered. By default SIGXFSZ ends the process, and
  // only when it is ignored does the write return an error that the export can report.
  explicit ScopedFileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again in the destructor.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the steps in reverse: the limit goes first, so there is no moment in which it still
  // applies while the signal could end the process.
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  // The limit and the handler belong to the whole process, not to this object, so both old values
  // are kept to be put back.
  struct rlimit old_ {};
  void (*oldHandler_)(int);
};
#endif

TEST_F(ExportResultsTest, StopsAtTheFileThatFailsAndKeepsTheOnesBefore) {
#ifdef _WIN32
  GTEST_SKIP() << "a file-size limit to fail a write is POSIX's RLIMIT_FSIZE";
#else
  // Adds 2023020010 to 2023020029, which with 2023021234 from the setup makes 21 DC rows.
  for (int i = 0; i < 20; ++i) results->number("20230200" + std::to_string(10 + i));
  {
    // The CA file fits; the DC file, with 21 rows, does not.
    ScopedFileSizeLimit limit(512);
    auto got = run("separate", {"CA", "DC", "TX", "未识别", "无效"}, "csv");
    EXPECT_FALSE(got);
    EXPECT_EQ(got.error, "write " + name("DC.csv") + ": File too large");
  }
  EXPECT_EQ(readFile(name("CA.csv")), kCsvHeader +
                                          "2135550001,12135550001,CA,LOS ANGELES,AT&T / Mobility,识别成功,213-555\n"
                                          "2135550002,12135550002,CA,LOS ANGELES,AT&T / Mobility,识别成功,213-555\n");
  EXPECT_EQ(readFile(name("DC.csv")).size(), 512u);  // the start of the failing file stays
  // TX and 无效 come after DC in code order, so their files were never started.
  EXPECT_FALSE(testing::pathExists(name("TX.csv")));
  EXPECT_FALSE(testing::pathExists(name("无效.csv")));

  // A folder where a file should go: the system's open error, the export stops there.
  std::filesystem::remove(name("DC.csv"));
  // A folder of that name cannot be opened for writing. CA and DC come earlier and are written in
  // full this time, as the limit is gone.
  std::filesystem::create_directory(name("TX.csv"));
  auto got = run("separate", {"CA", "DC", "TX", "未识别"}, "csv");
  EXPECT_EQ(got.error, "open " + name("TX.csv") + ": Is a directory");
  const std::string dc = readFile(name("DC.csv"));
  // One header line and 21 rows.
  EXPECT_EQ(std::count(dc.begin(), dc.end(), '\n'), 22);
  EXPECT_TRUE(dc.ends_with("\n2023021234,12023021234,DC,Washington,Verizon,识别成功,202-302\n")) << dc;
  EXPECT_FALSE(testing::pathExists(name("未识别.csv")));
#endif
}

// The chosen folder may itself be a symlink; a symlink planted under a file's name is not
// followed out of the folder.
TEST_F(ExportResultsTest, FolderSymlinkServesAndAPlantedFileSymlinkIsRefused) {
  std::filesystem::create_directory(dir.path() / "real");
  if (!testing::makeSymlink(dir.path() / "real", dir.path() / "link", true)) GTEST_SKIP() << "no symlinks can be made here";
  auto got = run("full", {}, "txt", dir / "link");
  ASSERT_TRUE(got) << got.error;
  // The answer keeps the path through the link as the user chose it, while the check below finds
  // the file in the folder behind it.
  EXPECT_EQ(got.value->Files,
            (std::vector<std::string>{testing::utf8Path(dir.path() / "link" / testing::pathFromUtf8("quorvel_20260720_完整结果.txt"))}));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "real" / testing::pathFromUtf8("quorvel_20260720_完整结果.txt")));

  TempDir elsewhere;
  const std::string victim = elsewhere.write("victim.txt", "keep");
  // The link sits exactly where the CA export will write and points to a file in another folder.
  // The export must refuse to open it, not write through it, so the target keeps its text.
  ASSERT_TRUE(testing::makeSymlink(testing::pathFromUtf8(victim), testing::pathFromUtf8(name("CA.txt"))));
  got = run("separate", {"CA"}, "txt");
  EXPECT_EQ(got.error, "open " + name("CA.txt") + ": Too many levels of symbolic links");
  EXPECT_EQ(readFile(victim), "keep");
}

TEST_F(ExportResultsTest, TwoExportsInARowInDifferentModes) {
  auto first = run("full", {}, "txt");
  auto second = run("separate", {"DC", "TX"}, "csv");
  ASSERT_TRUE(first) << first.error;
  ASSERT_TRUE(second) << second.error;
  // Read only after the second export, which shows that a later export in another mode leaves the
  // earlier file alone.
  EXPECT_EQ(readFile(name("完整结果.txt")),
            "18081000000\n12135550001\n12135550002\n12023021234\n15121000001\nbad\n16465550100\n");
  EXPECT_EQ(second.value->Files, (std::vector<std::string>{name("DC.csv"), name("TX.csv")}));

  // The same export again replaces the files, it does not number them.
  auto again = run("separate", {"DC", "TX"}, "csv");
  ASSERT_TRUE(again) << again.error;
  // Numbering such as " (2)" only separates names within one export; files from an earlier one do
  // not count as taken.
  EXPECT_EQ(again.value->Files, second.value->Files);
}

TEST(NormalizeRegionSet, TrimsDropsBlanksAndMerges) {
  // The ideographic space U+3000 counts as blank just like an ordinary one, so an entry made of it
  // alone is dropped.
  EXPECT_EQ(normalizeRegionSet({" TX", "CA", "TX ", "", "\u3000", "无效", "未识别", "CA"}),
            (RegionSet{"CA", "TX", "无效", "未识别"}));
  EXPECT_TRUE(normalizeRegionSet({}).empty());
}

TEST(ExportDate, IsEightDigits) {
  const std::string date = exportDateToday();
  // Only the form is checked, since the value depends on the day: eight digits starting with the
  // century.
  ASSERT_EQ(date.size(), 8u);
  EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(date.substr(0, 2), "20");
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

using testing::readFile;
using testing::TempDir;

// The whole road: a reference file, runs through ProcessFile, exports through the processor.
class ProcessorExportTest : public testing::ProcessorFixture {
 protected:
  // Writes the text to a file in the temporary folder first and hands its path to the fixture, so
  // the input is read from disk like a user's file.
  void process(const std::string& name, const std::string& text) { ProcessorFixture::process(dir.write(name, text)); }
  Result<ExportResponse> exportAs(const std::string& mode, const std::string& format,
                                  const std::vector<std::string>& regions = {}) {
    // Exports into a subfolder that does not exist at first, away from the input files in the same
    // temporary folder.
    return processor->ExportResults(ExportRequest{(dir.path() / "out").string(), mode, format, regions});
  }
  std::string file(const std::string& rest) const {
    // Uses today's date, because the processor's ExportResults takes no date from the caller.
    return testing::utf8Path(dir.path() / "out" / testing::pathFromUtf8("quorvel_" + exportDateToday() + "_" + rest));
  }
};

TEST_F(ProcessorExportTest, ExportsTheLatestRunAndNothingAfterAClear) {
  // With no run yet the export fails, but the output folder has been made by then, as the folder
  // check comes before the results are fetched.
  auto before = exportAs("full", "txt");
  EXPECT_EQ(before.error, "没有可导出的处理结果，请先开始识别");
  EXPECT_TRUE(testing::isFolder(dir.path() / "out"));

  process("a.txt", "512-200-0001\n(213) 555-0002\nnot a number\n+1 646 555 0100\n202.302.1234\n");
  auto full = exportAs("full", "CSV");
  ASSERT_TRUE(full) << full.error;
  EXPECT_EQ(full.value->Files, std::vector<std::string>{file("完整结果.csv")});
  EXPECT_EQ(full.value->Rows, 5);
  // The first column keeps each number as typed, while the second holds the standard form:
  // "512-200-0001" becomes 15122000001. The carrier contains a comma, so its cell is quoted.
  EXPECT_EQ(readFile(file("完整结果.csv")),
            kCsvHeader +
                "(213) 555-0002,12135550002,CA,Los Angeles,\"AT&T, Inc\",识别成功,213-555\n"
                "202.302.1234,12023021234,DC,Washington,Verizon,识别成功,202-302\n"
                "512-200-0001,15122000001,TX,Austin,Lone Star,识别成功,512-200\n"
                "not a number,,无效,,,无效号码,\n"
                "+1 646 555 0100,16465550100,未识别,,,未识别,646-555\n");

  // A failed run leaves the rows of the one before.
  EXPECT_FALSE(processor->ProcessFile(ProcessRequest{dir.write("empty.csv", ""), "auto", false, false}));
  // The failed run has no rows of its own, so finding DC and TX files here proves that the five
  // rows of the first run are still held.
  auto separate = exportAs("separate", "txt", {"TX", "DC"});
  ASSERT_TRUE(separate) << separate.error;
  EXPECT_EQ(separate.value->Files, (std::vector<std::string>{file("DC.txt"), file("TX.txt")}));

  // A new run changes what the next export writes.
  process("b.txt", "5122000009\n");
  auto merged = exportAs("merged", "txt", {"TX"});
  ASSERT_TRUE(merged) << merged.error;
  // Only the number of the second run is there. The TX number of the first, 15122000001, is gone,
  // so runs replace each other and do not add up.
  EXPECT_EQ(readFile(file("勾选地区合并.txt")), "15122000009\n");

  processor->ClearResults();
  // After clearing, the message is the same as before the first run.
  EXPECT_EQ(exportAs("full", "txt").error, "没有可导出的处理结果，请先开始识别");
}

}  // namespace
}  // namespace tessaly
