/*
 * Loads reference tables in two ways, from text handed straight to readReferenceTable and from
 * files or an empty path given to NewLocalProcessor, and checks what lookups then return. The text
 * cases fill a fresh ReferenceTable and read it back through find, findBlock and the zone
 * accessors. The file cases write into a temporary directory and check the path, date, key count
 * or error text that comes out. The last case changes the working directory, which belongs to the
 * whole process, and puts it back when it ends.
 */
#include "reference_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "export_paths.h"

#include <filesystem>

#include "local_processor.h"
#include "temp_files.h"

namespace tessaly {
namespace {

using testing::TempDir;

// Joins an entry's three texts with bars, so an entry of empty texts reads "||" while a missing
// key reads "none". The two must stay apart because a short record still stores its key.
std::string describe(const ReferenceTable& table, const char* key) {
  const auto r = table.find(key);
  return r ? std::string(r->State) + "|" + std::string(r->City) + "|" + std::string(r->Carrier) : "none";
}

TEST(ReferenceDatabase, SampleIsTheDocumentedTable) {
  // Pins the byte length of the built-in table's text, so an edit to it shows up here as well as
  // in the key count below.
  EXPECT_EQ(sampleDatabase.size(), 212u);
  auto created = NewLocalProcessor("");
  ASSERT_TRUE(created) << created.error;
  const LocalProcessor& p = **created.value;
  EXPECT_EQ(p.databasePath(), "");
  EXPECT_EQ(p.databaseDate(), "2026-07-20");
  EXPECT_EQ(p.records()->keyCount(), 6u);
  EXPECT_EQ(describe(*p.records(), "213-555"), "CA|LOS ANGELES|Carrier CA");
  // The same block must give the same index twice. The next check is needed beside it, since two
  // misses would also be equal.
  EXPECT_EQ(p.records()->findBlock(206333), p.records()->findBlock(206333));
  EXPECT_NE(p.records()->findBlock(206333), ReferenceTable::kNoEntry);
  EXPECT_EQ(p.records()->findBlock(212555), ReferenceTable::kNoEntry);
}

// One table text and one lookup in it. The expected text is what describe returns, and keys tells
// a skipped or replaced record from an added one.
struct TableCase {
  const char* name;
  std::string text;
  const char* key;
  const char* expected;
  size_t keys;
};

class ReadTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(ReadTable, Entries) {
  ReferenceTable table;
  const TableCase& c = GetParam();
  // An empty optional means the text was read without error; the lookups below mean nothing
  // otherwise, hence the ASSERT.
  ASSERT_EQ(readReferenceTable(c.text, table), std::nullopt);
  EXPECT_EQ(describe(table, c.key), c.expected);
  EXPECT_EQ(table.keyCount(), c.keys);
}

// Cases worth knowing: without a carrier column the carrier reads as the record's first cell, here
// "202". A record cut after nxx keeps its key with empty texts, but an empty nxx stores nothing.
// With npa named twice the second column counts, so "1,202,302" gives 202-302. The literal in
// trimmed_values is split before "302" because a hex escape would take those digits as its own.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadTable,
    ::testing::Values(
        TableCase{"upper_case_header", "NPA,NXX,State,City,Carrier\n202,302,DC,W,C\n", "202-302", "DC|W|C", 1},
        TableCase{"reordered", "carrier,city,state,nxx,npa\nC,W,DC,302,202\n", "202-302", "DC|W|C", 1},
        TableCase{"bom_on_npa", "\xEF\xBB\xBFnpa,nxx,state,city,carrier\n202,302,DC,W,C\n", "202-302", "DC|W|C", 1},
        TableCase{"no_carrier_column", "npa,nxx,state,city\n202,302,DC,W\n", "202-302", "DC|W|202", 1},
        TableCase{"later_wins", "npa,nxx,state,city,carrier\n202,302,A,B,C\n202,302,D,E,F\n", "202-302", "D|E|F", 1},
        TableCase{"empty_nxx_skipped", "npa,nxx,state,city,carrier\n202,,DC,X,Y\n", "202-", "none", 0},
        TableCase{"short_record", "npa,nxx,state,city,carrier\n202,302\n", "202-302", "||", 1},
        TableCase{"trimmed_values", " Npa ,nxx,state,city,carrier\n 202 ,\xE3\x80\x80" "302, DC ,\"W, X\",C\n",
                  "202-302", "DC|W, X|C", 1},
        TableCase{"keys_as_written", "npa,nxx,state,city,carrier\n02,302,DC,W,C\n", "02-302", "DC|W|C", 1},
        TableCase{"header_only", "npa,nxx,state,city,carrier\n", "202-302", "none", 0},
        TableCase{"later_header_cell_wins", "npa,npa,nxx,state,city,carrier\n1,202,302,DC,W,C\n", "202-302",
                  "DC|W|C", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The data's date is a header cell of its own; anything else there, or the same text in a
// row, dates nothing. The entries load as they would without it.
TEST(ReferenceDatabase, DataDateFromTheHeader) {
  // Case and outer blanks do not matter, but the day must have the full 4-2-2 digits with nothing
  // after it: "2026-5-10" and "2026-05-10x" both leave the date empty.
  const struct {
    const char* header;
    const char* date;
  } cases[] = {
      {"npa,nxx,state,city,carrier,as of 2026-05-10", "2026-05-10"},
      {"npa,nxx,state,city,carrier, As Of 2026-05-10 ", "2026-05-10"},
      {"npa,nxx,state,city,carrier", ""},
      {"npa,nxx,state,city,carrier,as of 2026-5-10", ""},
      {"npa,nxx,state,city,carrier,as of 2026-05-10x", ""},
      {"npa,nxx,state,city,carrier,as of", ""},
      {"npa,nxx,state,city,carrier,date 2026-05-10", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    ReferenceTable table;
    // Starts non-empty so that a header without a date is seen to clear the string rather than
    // leave it as it was.
    std::string date = "left over";
    ASSERT_EQ(readReferenceTable(std::string(c.header) + "\n202,302,DC,W,C\n", table, &date), std::nullopt);
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(describe(table, "202-302"), "DC|W|C");
  }
  ReferenceTable table;
  std::string date;
  // The row has one cell more than the header. The surplus cell neither dates the table nor makes
  // the read fail.
  ASSERT_EQ(readReferenceTable("npa,nxx,state,city,carrier\n202,302,DC,W,C,as of 2026-05-10\n", table, &date),
            std::nullopt);
  EXPECT_EQ(date, "");
}

// The date is in the file, so a copy under another name keeps it; a table of the old layout
// has none and shows the stand-in date.
TEST(ReferenceDatabase, DatabaseDateTravelsWithTheFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "made");
  dir.write("made/table.csv", "npa,nxx,state,city,carrier,as of 2026-05-10\n202,302,DC,W,C\n");
  dir.write("old.csv", "npa,nxx,state,city,carrier\n202,302,DC,W,C\n");
  std::filesystem::create_directories(dir.path() / "elsewhere");
  std::filesystem::copy_file(dir.path() / "made" / "table.csv", dir.path() / "elsewhere" / "mine.csv");
  // With the source gone, the date can come just from the copy's content.
  std::filesystem::remove(dir.path() / "made" / "table.csv");
  const struct {
    std::filesystem::path path;
    const char* date;
  } cases[] = {{dir.path() / "elsewhere" / "mine.csv", "2026-05-10"}, {dir.path() / "old.csv", kDatabaseDate}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto created = NewLocalProcessor(c.path.string());
    ASSERT_TRUE(created) << created.error;
    EXPECT_EQ((*created.value)->databaseDate(), c.date);
    EXPECT_EQ(describe(*(*created.value)->records(), "202-302"), "DC|W|C");
  }
  // Pins the constant itself, since the case above compares the processor's answer with that same
  // constant.
  EXPECT_EQ(std::string(kDatabaseDate), "2026-07-20");
}

// The zone column is optional and found by name; blocks that differ only by zone are entries of
// their own, and each zone has one small index however many blocks share it.
TEST(ReferenceDatabase, TimeZonesByIndex) {
  // Five blocks give four zone indexes: the empty text at 0, the two single zones, and the joined
  // pair, which counts as one text of its own.
  ReferenceTable table;
  ASSERT_EQ(readReferenceTable("npa,time_zone,nxx,state,city,carrier\n"
                               "812,America/Indiana/Indianapolis,200,IN,Jasper,A\n"
                               "812,America/Chicago,201,IN,Jasper,A\n"
                               "812,America/Chicago|America/Indiana/Indianapolis,202,IN,Jasper,A\n"
                               "800,,203,,,B\n"
                               "812, America/Chicago ,204,IN,Jasper,A\n",
                               table),
            std::nullopt);
  EXPECT_EQ(table.zoneCount(), 4u);
  // Use with blocks the table holds: a miss gives kNoEntry, which zoneOf would take as an index
  // into the entries.
  const auto zone = [&](uint32_t block) { return std::string(table.zoneName(table.zoneOf(table.findBlock(block)))); };
  EXPECT_EQ(zone(812200), "America/Indiana/Indianapolis");
  EXPECT_EQ(zone(812201), "America/Chicago");
  EXPECT_EQ(zone(812202), "America/Chicago|America/Indiana/Indianapolis");
  EXPECT_EQ(zone(800203), "");
  EXPECT_EQ(table.zoneOf(table.findBlock(800203)), 0u);
  // The last record's zone is trimmed before it is compared, so these two keys share one entry,
  // while 812200 differs from them by its zone alone.
  EXPECT_EQ(table.findBlock(812201), table.findBlock(812204));
  EXPECT_NE(table.findBlock(812200), table.findBlock(812201));
  EXPECT_EQ(table.find("812-202")->TimeZone, "America/Chicago|America/Indiana/Indianapolis");

  ReferenceTable old;
  ASSERT_EQ(readReferenceTable("npa,nxx,state,city,carrier\n812,200,IN,Jasper,A\n", old), std::nullopt);
  // The empty zone is in place from construction, so a table without the column still counts one.
  EXPECT_EQ(old.zoneCount(), 1u);
  EXPECT_EQ(old.find("812-200")->TimeZone, "");
}

TEST(ReferenceDatabase, NonDigitKeysHaveNoBlock) {
  ReferenceTable table;
  // The key "02-302" would read as the integer 2302 and "2O2-302" has a letter in it, so neither
  // may take a slot in the block index.
  ASSERT_EQ(readReferenceTable("npa,nxx,state,city,carrier\n02,302,A,B,C\n2O2,302,A,B,C\n202,302,D,E,F\n", table),
            std::nullopt);
  EXPECT_EQ(table.entry(table.findBlock(202302)).State, "D");
  // The slot at 2302 still holds 0, and 0 - 1 wraps to UINT32_MAX, which is kNoEntry.
  EXPECT_EQ(table.findBlock(2302), ReferenceTable::kNoEntry);
}

TEST(ReferenceDatabase, Failures) {
  TempDir dir;
  EXPECT_EQ(NewLocalProcessor(dir.write("empty.csv", "")).error, "EOF");
  EXPECT_EQ(NewLocalProcessor(dir.write("blank.csv", "\n\r\n")).error, "EOF");
  // Columns count from 1: in 202,3"02 the stray quote is the sixth character.
  EXPECT_EQ(NewLocalProcessor(dir.write("bad.csv", "npa,nxx\n202,3\"02\n")).error,
            "parse error on line 2, column 6: bare \" in non-quoted-field");
#ifndef _WIN32
  // Not a regular file: refused at once, not waited on (a FIFO) or read without end (a device).
  const std::string fifo = (dir.path() / "fifo.csv").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = (dir.path() / "zero.csv").string();
  // The name is a link, so the kind of file has to be judged by what it points to, not by its .csv
  // ending.
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const std::string& path : {fifo, zero, std::string("/dev/urandom")})
    EXPECT_EQ(NewLocalProcessor(path).error, "read " + path + ": Invalid argument");
#endif
  // A file that cannot be opened: the sample stands in, the path is kept.
  const std::string missing = (dir.path() / "missing.csv").string();
  auto created = NewLocalProcessor(missing);
  ASSERT_TRUE(created) << created.error;
  EXPECT_EQ((*created.value)->databasePath(), missing);
  // Six is the built-in table's key count, which shows where the entries came from.
  EXPECT_EQ((*created.value)->records()->keyCount(), 6u);
}

TEST(ReferenceDatabase, FileExists) {
  TempDir dir;
  // An empty path and a directory count as no file, just like a name that does not exist.
  EXPECT_FALSE(fileExists(""));
  EXPECT_FALSE(fileExists(dir.path().string()));
  EXPECT_FALSE(fileExists((dir.path() / "nope").string()));
  EXPECT_TRUE(fileExists(dir.write("a.csv", "x")));
}

TEST(ReferenceDatabase, DefaultPathSearchesTheWorkingDirectory) {
  TempDir dir;
  // The checks that follow are EXPECT, which carry on after a failure, so a failed one does not
  // skip the restore at the end.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // A directory with the dated name must not be picked: the search finds nothing at first, then
  // falls to the sample file. Once a regular file takes that name, it goes ahead of the sample.
  std::filesystem::create_directories(dir.path() / "data" / "api-interface-database-20260720.csv");  // a folder
  EXPECT_EQ(DefaultDatabasePath(), "");
  dir.write("data/api-interface-database-sample.csv", "npa,nxx\n");
  EXPECT_EQ(DefaultDatabasePath(), joinPath("data", "api-interface-database-sample.csv"));
  std::filesystem::remove(dir.path() / "data" / "api-interface-database-20260720.csv");
  dir.write("data/api-interface-database-20260720.csv", "npa,nxx\n");
  EXPECT_EQ(DefaultDatabasePath(), joinPath("data", "api-interface-database-20260720.csv"));
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace tessaly
