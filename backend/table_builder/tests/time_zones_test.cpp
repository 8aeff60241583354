// The time zone of each block: the area code's letters, the splits NANPA's letters miss, and
// the town where a code spans zones, on a small report and a handful of places.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "reports.h"
#include "table_builder.h"
#include "time_zones.h"

namespace {

// Drives ZoneFinder, buildTable and the zone-places functions with a small report and a short list
// of towns, so that each expected zone can be worked out by hand. kAreaCodes supplies the letters
// of each area code and places() the towns with their zones; a ZoneFinder joins the two and
// answers for an area code, state and city. Further tests convert a GeoNames extract, write it,
// read it back and refuse other layouts. The last two check the shipped data files themselves.
const std::string kAreaCodes =
    "File Date,05/10/2026\r\n"
    "NPA_ID,LOCATION,TIME_ZONE\r\n"
    "212,NY,E\r\n317,IN,E\r\n812,IN,EC\r\n930,IN,E\r\n928,AZ,M\r\n208,ID,MP\r\n986,ID,P\r\n"
    "604,BRITISH COLUMBIA,P\r\n709,NEWFOUNDLAND,N\r\n250,BRITISH COLUMBIA,P\r\n306,SASKATCHEWAN,C\r\n907,AK,AK\r\n"
    "808,HI,(UTC-10)\r\n671,GU,(UTC+10)\r\n684,AS,UTC-11\r\n"
    "775,NV,PT/MT only for W Wendover\r\n418,QUEBEC,E\r\n"
    "800,NANP AREA,E\r\n500,NANP AREA,E\r\n900,NANP AREA,E\r\n";

// Built on the first call and shared by reference afterwards. Its repeats and gaps matter: Mount
// Vernon is in Indiana twice with two zones, Lloydminster only under AB, and Quartzsite and
// Saskatoon nowhere, so a changed entry can change which case a block tests.
const ZonePlaces& places() {
    static const ZonePlaces all = {
        {"NY", "New York", "America/New_York"},
        {"IN", "Indianapolis", "America/Indiana/Indianapolis"},
        {"IN", "Bloomington", "America/Indiana/Indianapolis"},
        {"IN", "Mount Vernon", "America/Indiana/Indianapolis"},
        {"IN", "Mount Vernon", "America/Chicago"},
        {"IN", "Evansville", "America/Chicago"},
        {"IN", "Tell City", "America/Indiana/Tell_City"},
        {"IN", "Jasper", "America/Indiana/Vincennes"},
        {"AZ", "Phoenix", "America/Phoenix"},
        {"AZ", "Flagstaff", "America/Phoenix"},
        {"AZ", "Window Rock", "America/Denver"},
        {"ID", "Boise", "America/Boise"},
        {"ID", "Moscow", "America/Los_Angeles"},
        {"BC", "Vancouver", "America/Vancouver"},
        {"BC", "Kamloops", "America/Vancouver"},
        {"BC", "Dawson Creek", "America/Dawson_Creek"},
        {"BC", "Cranbrook", "America/Edmonton"},
        {"BC", "Golden", "America/Edmonton"},
        {"SK", "Regina", "America/Regina"},
        {"AB", "Lloydminster", "America/Edmonton"},
        {"NL", "Labrador City", "America/Goose_Bay"},
        {"NL", "St. John's", "America/St_Johns"},
        {"AK", "Anchorage", "America/Anchorage"},
        {"AK", "Juneau", "America/Juneau"},
        {"AK", "Fairbanks", "America/Anchorage"},
        {"HI", "Honolulu", "Pacific/Honolulu"},
        {"GU", "Hagatna", "Pacific/Guam"},
        {"AS", "Pago Pago", "Pacific/Pago_Pago"},
        {"NV", "Reno", "America/Los_Angeles"},
        {"NV", "West Wendover", "America/Denver"},
        {"QC", "Baie-Comeau", "America/Toronto"},
        {"QC", "Quebec", "America/Toronto"},
        {"QC", "Saint-Augustin", "America/Blanc-Sablon"},
    };
    return all;
}

// One case: the three arguments of zoneOf and its answer, which is one zone, several joined by |,
// or empty for none. An empty city is a block without a known town.
struct Block {
    int npa;
    std::string state, city;
    std::string zone;  // expected
};

TEST(BlockTimeZone, FollowsTheAreaCodeAndWhereItSpansZonesTheTown) {
    // The report names Canadian provinces in full while the blocks use codes, so BRITISH COLUMBIA
    // has to be matched to BC before 604 or 250 gets a zone.
    const ZoneFinder finder(readAreaCodeReport(kAreaCodes), places());
    // Equal letters need not give equal treatment: 317 and 930 are both IN with E, yet 317 puts
    // Tell City in the state's Eastern zone while 930 lets Evansville be Chicago. For 812 the
    // letters EC give one candidate each, so an unknown town yields Chicago and Indianapolis but
    // not Tell_City or Vincennes, though the list has both. No listed town has America/Adak, so
    // candidates do not come from the list alone.
    const std::vector<Block> blocks = {
        // One letter: the state's zone of it, whatever the town.
        {212, "NY", "New York", "America/New_York"},
        {317, "IN", "Tell City", "America/Indiana/Indianapolis"},
        {604, "BC", "Cranbrook", "America/Vancouver"},
        {808, "HI", "Hilo", "Pacific/Honolulu"},
        {671, "GU", "", "Pacific/Guam"},
        {684, "AS", "Leone", "Pacific/Pago_Pago"},
        // Two letters: the town's zone, by its letters or as an abbreviation of a place.
        {812, "IN", "Tell City", "America/Indiana/Tell_City"},
        {812, "IN", "Evansville", "America/Chicago"},
        {812, "IN", "Jasper", "America/Indiana/Vincennes"},
        {812, "IN", "Evnsvl", "America/Chicago"},
        // Splits the report's one letter misses.
        {930, "IN", "Evansville", "America/Chicago"},
        {986, "ID", "Boise", "America/Boise"},
        {986, "ID", "Moscow", "America/Los_Angeles"},
        {250, "BC", "Dawson Creek", "America/Dawson_Creek"},
        {250, "BC", "Kamloops", "America/Vancouver"},
        {250, "BC", "South Kamloops", "America/Vancouver"},
        {418, "QC", "Blanc-Sablon", "America/Blanc-Sablon"},
        {418, "QC", "Baie-Comeau (Hauterive)", "America/Toronto"},
        {418, "QC", "Baie-Comeau-de-Manicouagan", "America/Toronto"},
        {709, "NL", "Labrador City - Wabush", "America/Goose_Bay"},
        {418, "QC", "Saint-Augustin", "America/Blanc-Sablon"},
        {775, "NV", "West Wendover", "America/Denver"},
        {775, "NV", "Reno", "America/Los_Angeles"},
        // Arizona and Saskatchewan keep standard time but for the Navajo Nation and Lloydminster.
        {928, "AZ", "Window Rock", "America/Denver"},
        {928, "AZ", "Flagstaff", "America/Phoenix"},
        {928, "AZ", "Quartzsite", "America/Phoenix"},
        {306, "SK", "Saskatoon", "America/Regina"},
        {306, "SK", "Lloydminster", "America/Edmonton"},  // GeoNames has it in Alberta only
        // Uncertain: no such place, or places of that name in different zones.
        {812, "IN", "Nowhere", "America/Chicago|America/Indiana/Indianapolis"},
        {812, "IN", "", "America/Chicago|America/Indiana/Indianapolis"},
        {812, "IN", "Mount Vernon", "America/Chicago|America/Indiana/Indianapolis"},
        {907, "AK", "Adkusnvlst", "America/Adak|America/Anchorage"},
        {907, "AK", "Juneau", "America/Juneau"},
        // None: non-geographic codes, a code the report lacks, a state without the letter's zone.
        {800, "NY", "New York", ""},
        {500, "NY", "", ""},
        {900, "IN", "Evansville", ""},
        {201, "NJ", "Jersey City", ""},
        {212, "PR", "San Juan", ""},
    };
    for (const auto& block : blocks) {
        EXPECT_EQ(finder.zoneOf(block.npa, block.state, block.city), block.zone)
            << block.npa << " " << block.state << " " << block.city;
    }
}

TEST(BlockTimeZone, TableCarriesTheColumnOnlyWhenMadeWithZones) {
    // Two empty reports leave the carrier blank in each row, so the tables below differ only by
    // the zone column.
    const Report none;
    GeocodedPlaces geocoded = {{812424, {"IN", "Evansville"}}, {812425, {"IN", ""}}, {800200, {"NY", ""}}};
    Table table = buildTable(geocoded, none, none);
    EXPECT_EQ(tableText(table), "npa,nxx,state,city,carrier\n800,200,NY,,\n812,424,IN,Evansville,\n812,425,IN,,\n");

    table = buildTable(geocoded, none, none, readAreaCodeReport(kAreaCodes), places());
    EXPECT_EQ(tableText(table),
              "npa,nxx,state,city,carrier,time_zone\n800,200,NY,,,\n812,424,IN,Evansville,,America/Chicago\n"
              "812,425,IN,,,America/Chicago|America/Indiana/Indianapolis\n");
    // Each code falls under one count: 812424 has its town's zone, 812425 has no town and keeps
    // two candidates, and 800200 is non-geographic. codesByZone takes in only the single-zone
    // code, so Chicago stands at 1 and not 2.
    EXPECT_EQ(table.counts.oneZone, 1);
    EXPECT_EQ(table.counts.uncertainZone, 1);
    EXPECT_EQ(table.counts.noZone, 1);
    EXPECT_EQ(table.counts.codesByZone, (std::map<std::string, long>{{"America/Chicago", 1}}));
}

TEST(ZonePlacesFile, GeoNamesProvincesAndTerritoriesBecomeTheirCodes) {
    // Canadian admin codes 10 and 11 become QC and SK, Puerto Rico takes its country code in place
    // of 127, and a US line keeps IN. The second Tell City merges with the first and Jamaica is
    // dropped. Places come from asciiname, so Montréal is written Montreal.
    const std::string geoNames =
        "geonameid\tname\tasciiname\tcountry\tadmin1\ttimezone\n"
        "1\tMontréal\tMontreal\tCA\t10\tAmerica/Toronto\n"
        "2\tLloydminster\tLloydminster\tCA\t11\tAmerica/Edmonton\n"
        "3\tSan Juan\tSan Juan\tPR\t127\tAmerica/Puerto_Rico\n"
        "4\tTell City\tTell City\tUS\tIN\tAmerica/Indiana/Tell_City\n"
        "5\tTell City\tTell City\tUS\tIN\tAmerica/Indiana/Tell_City\n"
        "6\tKingston\tKingston\tJM\t08\tAmerica/Jamaica\n";
    const ZonePlaces converted = zonePlacesFromGeoNames(geoNames, "cities.tsv");
    std::ostringstream text;
    writeZonePlaces(text, converted);
    EXPECT_EQ(text.str(),
              "state,place,time_zone\nIN,Tell City,America/Indiana/Tell_City\nPR,San Juan,America/Puerto_Rico\n"
              "QC,Montreal,America/Toronto\nSK,Lloydminster,America/Edmonton\n");
    const ZonePlaces read = readZonePlaces(text.str());
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[3].state, "SK");
    EXPECT_EQ(read[3].timeZone, "America/Edmonton");
    // Saved with Windows line ends, the header's last column too.
    std::string crlf;
    // timezone is the last column, so a carriage return left on the line would become part of its
    // name and of each zone.
    for (const char c : geoNames) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ostringstream again;
    writeZonePlaces(again, zonePlacesFromGeoNames(crlf, "cities.tsv"));
    EXPECT_EQ(again.str(), text.str());
}

TEST(ZonePlacesFile, RefusesOtherLayoutsNamingTheFile) {
    // The first text has another file's header; the second has the right header but a record of
    // two fields where three are due.
    for (const std::string text : {"npa,first_nxx,last_nxx,state,city\n201,200,299,NJ,\n",
                                   "state,place,time_zone\nIN,Tell City\n"}) {
        try {
            readZonePlaces(text, "zone-places.csv");
            ADD_FAILURE() << text;
        } catch (const LayoutError& error) {
            EXPECT_NE(std::string(error.what()).find("zone-places.csv"), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(zonePlacesFromGeoNames("geonameid\tname\tcountry\n", "cities.tsv"), LayoutError);
}

TEST(ZonePlacesFile, AreaCodeReportInAZipIsRefused) {
    const std::string zip("PK\x03\x04", 4);
    // Each report goes in as its bytes followed by its file name, in the order NANPA, CNAC, area
    // codes. All pass as strings, so a swapped pair would still compile.
    EXPECT_THROW(tableFromReports({}, "", kNanpaFile, "", kCnacFile, zip, kAreaCodeFile, places()), LayoutError);
}

// Binary mode keeps line ends as they are, which the byte comparison of the two reports relies on.
// A file that can't be opened gives an empty string and no error.
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A zone NANPA's letters do not know would never be a code's main zone or a candidate.
TEST(ShippedZonePlaces, EveryZoneHasANanpaLetter) {
    const ZonePlaces shipped = readZonePlaces(fileText(TESSALY_DATA_DIR "/zone-places.csv"));
    // With few or no places the loop below would pass with little checked.
    ASSERT_GT(shipped.size(), 20000u);
    std::set<std::string> unknown;
    for (const auto& zone : assignableZones(shipped)) {
        if (!nanpaLetter(zone)) unknown.insert(zone);
    }
    // The streamed value is evaluated only when the check fails, and then the set has a first
    // element.
    EXPECT_TRUE(unknown.empty()) << *unknown.begin();
}

// The update falls back to the bundled area-code report: it must be the one the table was made from.
TEST(ShippedZonePlaces, BundledAreaCodeReportIsTheSource) {
    const std::string bundled = fileText(TESSALY_DATA_DIR "/npa_report.csv");
    // Two files that both failed to open would compare equal, so emptiness is ruled out first.
    ASSERT_FALSE(bundled.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files.
    EXPECT_TRUE(bundled == fileText(TESSALY_REFERENCE_SOURCES "/npa_report.csv"));
}

}  // namespace
