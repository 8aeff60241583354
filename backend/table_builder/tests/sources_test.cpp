// The files a table is made from, as users download them: NANPA's zip (whole, cut short,
// damaged, of another kind), the area-code report, and the places file the program ships.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "geocoder_places_file.h"
#include "reports.h"
#include "zip_archive.h"

namespace {

// Checks what onlyFileInZip, readAreaCodeReport and readPlaces accept and what they turn away with
// a LayoutError, whose message is matched as a substring where it is checked. Good input comes
// from the committed downloads, read here as raw bytes; bad input is cut or altered from them,
// written inline, or built by storedZip through put16 and put32. refusalOf turns one unpacking
// attempt into a message, so accepted and refused archives are checked the same way. The places
// file makes a round trip through writePlaces and readPlaces.
std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Zip fields are little-endian, so the low byte goes first: 0x4b50 becomes 50 4b, the letters PK.
void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
void put32(std::string& out, unsigned long value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16 & 0xFFFF);
}

// A zip archive of stored (uncompressed) files, as any zip tool writes it.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out, directory;
    for (const auto& [name, data] : files) {
        const unsigned long crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Taken before the local header is written, since the directory entry points at that
        // header and not at the data.
        const unsigned long at = out.size();
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, data.size()), put32(out, data.size());
        put16(out, name.size()), put16(out, 0);
        out += name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0);
        put32(directory, crc), put32(directory, data.size()), put32(directory, data.size());
        put16(directory, name.size()), put16(directory, 0), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put32(directory, 0), put32(directory, at);
        directory += name;
    }
    // Read before the directory is appended: the end record gives this offset and the directory's
    // size, by which a reader finds the entries.
    const unsigned long directoryAt = out.size();
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, files.size()), put16(out, files.size());
    put32(out, directory.size()), put32(out, directoryAt), put16(out, 0);
    return out;
}

// The text of the refusal, or "" when the bytes were read.
std::string refusalOf(const std::string& archive, std::string* inner = nullptr) {
    // Only a LayoutError counts as a refusal; another exception leaves the helper and fails the
    // test. inner is written only on success, so after a refusal it keeps its earlier value.
    try {
        const std::string bytes = onlyFileInZip(archive, "report.zip");
        if (inner) *inner = bytes;
        return "";
    } catch (const LayoutError& error) {
        return error.what();
    }
}

TEST(ZipArchive, ReadsTheOneFileAndRefusesWhatIsNotWhole) {
    const std::string committed = fileBytes(TESSALY_REFERENCE_SOURCES "/" + std::string(kNanpaFile));
    // A file that can't be opened reads as an empty string, and size() - 1 below would wrap around
    // on one.
    ASSERT_GT(committed.size(), 1000u);
    std::string inner;
    EXPECT_EQ(refusalOf(committed, &inner), "");
    EXPECT_EQ(inner.size(), 41205199u);  // as unzip -p gives it
    EXPECT_EQ(inner.substr(0, 6), "State\t");
    EXPECT_EQ(refusalOf(storedZip({{"a.txt", "State\tNPA-NXX\r\n"}}), &inner), "");
    EXPECT_EQ(inner, "State\tNPA-NXX\r\n");

    std::string damaged = committed;
    damaged[damaged.size() / 2] ^= 0x55;
    std::string badCrc = storedZip({{"a.txt", "hello"}});
    // The local header takes 30 bytes and the name a.txt 5, so hello becomes jello while the
    // recorded checksum stays that of hello.
    badCrc[30 + 5] = 'j';  // the first byte of the stored data
    const struct {
        const char* name;
        std::string archive;
        const char* refusal;
    } cases[] = {
        {"cut to half", committed.substr(0, committed.size() / 2), "report.zip：zip 文件不完整（可能没有下载完），请重新下载"},
        {"last byte missing", committed.substr(0, committed.size() - 1), "zip 文件不完整"},
        {"only the first bytes", committed.substr(0, 10), "zip 文件不完整"},
        {"a byte changed", damaged, "已损坏"},
        {"stored bytes changed", badCrc, "report.zip：zip 中的文件已损坏（校验和不符），请重新下载"},
        {"two files", storedZip({{"a.txt", "1"}, {"b.txt", "2"}}), "report.zip：zip 中应只有一个文件，实际有 2 个"},
        {"no file", storedZip({}), "不是 zip 文件"},
        {"a CSV file", "\"NPA\",\"CO Code (NXX)\"\r\n", "report.zip：不是 zip 文件"},
        {"empty", "", "report.zip：不是 zip 文件"},
    };
    // An accepted archive fails here too: its refusal is "", which holds none of the expected
    // texts.
    for (const auto& c : cases) {
        const std::string refusal = refusalOf(c.archive);
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.name << ": " << refusal;
    }
}

TEST(AreaCodeReport, ReadsTheCommittedReportAndFindsColumnsByName) {
    const AreaCodeReport report = readAreaCodeReport(fileBytes(TESSALY_REFERENCE_SOURCES "/npa_report.csv"));
    EXPECT_EQ(report.isoDate, "2026-05-10");
    ASSERT_EQ(report.codes.size(), 800u);
    EXPECT_EQ(report.codes.front().npa, 200);

    // The columns are in another order with an unknown one among them. Records must keep file
    // order, 915 before 212, and the quotes around E must go.
    const AreaCodeReport moved = readAreaCodeReport(
        "File Date,05/10/2026\r\nTIME_ZONE,EXTRA,LOCATION,NPA_ID\r\nCM,x,TX,915\r\n\"E\",,NY,212\r\n");
    ASSERT_EQ(moved.codes.size(), 2u);
    EXPECT_EQ(moved.codes[0].npa, 915);
    EXPECT_EQ(moved.codes[0].location, "TX");
    EXPECT_EQ(moved.codes[0].timeZone, "CM");
    EXPECT_EQ(moved.codes[1].timeZone, "E");

    // Record numbers count the date line and the header, so the first area code is record 3.
    const struct {
        const char* name;
        const char* text;
        const char* refusal;
    } refused[] = {
        {"no date line", "NPA_ID,LOCATION,TIME_ZONE\r\n212,NY,E\r\n", "npa_report.csv：第一行应为 NANPA 区号报告的日期"},
        {"no time zones", "File Date,05/10/2026\r\nNPA_ID,LOCATION\r\n212,NY\r\n", "缺少列 \"TIME_ZONE\""},
        {"a short record", "File Date,05/10/2026\r\nNPA_ID,LOCATION,TIME_ZONE\r\n212,NY\r\n", "第 3 条记录：应有 3 个字段"},
        {"no area codes", "File Date,05/10/2026\r\nNPA_ID,LOCATION,TIME_ZONE\r\n", "报告中没有区号"},
        {"NANPA's code report", "State\tNPA-NXX\tFile Updated 05/10/2026\r\n", "第一行应为 NANPA 区号报告的日期"},
    };
    for (const auto& c : refused) {
        try {
            readAreaCodeReport(c.text);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const LayoutError& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST(PlacesFile, KeepsEveryBlockThroughItsRuns) {
    // Runs end at a new place, a gap and a new area code; a city may hold a comma.
    const GeocodedPlaces places = {
        {201200, {"NJ", "Jersey City"}}, {201201, {"NJ", ""}},         {201202, {"NJ", ""}},
        {201204, {"NJ", ""}},            {201999, {"NJ", "Hoboken, NJ"}}, {202200, {"NJ", "Hoboken, NJ"}},
    };
    std::ostringstream text;
    writePlaces(text, places);
    // Keys are npa * 1000 + nxx. 201201 and 201202 share a line, 201203 is absent so 201204 starts
    // another, and 201999 and 202200 stay apart though their place is the same.
    EXPECT_EQ(text.str(),
              "npa,first_nxx,last_nxx,state,city\n201,200,200,NJ,Jersey City\n201,201,202,NJ,\n201,204,204,NJ,\n"
              "201,999,999,NJ,\"Hoboken, NJ\"\n202,200,200,NJ,\"Hoboken, NJ\"\n");
    const GeocodedPlaces back = readPlaces(text.str());
    ASSERT_EQ(back.size(), places.size());
    for (const auto& [code, place] : places) {
        // Equal sizes and every key found make the two key sets equal; stopping here also keeps
        // at() from throwing.
        ASSERT_TRUE(back.count(code)) << code;
        EXPECT_EQ(back.at(code).state, place.state);
        EXPECT_EQ(back.at(code).city, place.city);
    }
    // In turn: a different header, a run that ends below its start (209 to 200), and an empty
    // state.
    for (const char* bad : {"npa,nxx,state,city\n201,200,NJ,X\n", "npa,first_nxx,last_nxx,state,city\n201,209,200,NJ,X\n",
                            "npa,first_nxx,last_nxx,state,city\n201,200,200,,X\n"}) {
        EXPECT_THROW(readPlaces(bad), LayoutError) << bad;
    }
}

}  // namespace
