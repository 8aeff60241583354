// The generator's rules on small reports: one case per rule, each with the codes it is about.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reports.h"
#include "table_builder.h"

namespace {

// NANPA pads every field with spaces and ends lines with CRLF; the header carries the date.
const std::string kNanpaHeader =
    "State\tNPA-NXX\tOCN \tCompany                  \tRateCenter\tEffectiveDate\tUse\t"
    "AssignDate   \tInitial/Growth\tPooled Code \tIn Service  \tFile Updated 04/05/2025\r\n";

// Builds one data line of a NANPA report. The arguments go in unchecked, so a case can also build
// a malformed line: passing "907200" as the code gives the line that
// NanpaCodeWrittenOtherwiseIsRefused needs. The use "AS" makes the code a company's own. With "UA"
// the row's company and rate center must not reach the table, so 907-211 keeps the geocoder's
// Anchorage and an empty carrier.
std::string nanpaRow(const std::string& state, const std::string& code, const std::string& company,
                     const std::string& rateCenter, const std::string& use = "AS") {
    // The fields must stand in the order of kNanpaHeader, because the reader finds columns by
    // their header names. There are eleven fields under twelve header cells: the last cell, "File
    // Updated 04/05/2025", only carries the date and has no value in a row. The company's padding
    // stands outside its quotes, so reading the field takes both trimming and unquoting.
    return state + "   \t" + code + "\t6872\t\"" + company + "\"      \t" + rateCenter +
           "   \t             \t" + use + " \t02/21/2006   \tI             \tN           \tYes      \r\n";
}

// Two lines in one string: the column names, then a line that is empty but for the date in its
// eighth and last cell. Some cases cut the string after its first line feed to keep the names and
// drop or replace the date line, so the names must stay on one line. This date is a day older than
// kNanpaHeader's, so a table built from both defaults is dated 2025-04-05.
const std::string kCnacHeader =
    "\"NPA\",\"CO Code (NXX)\",\"Status\",\"Exchange Area\",\"Province\",\"Company\",\"OCN\","
    "\"Remarks\"\r\n,,,,,,,2025-04-04\r\n";
// The layout of 2026: a Pooled column after Status, and nine cells on the date line.
const std::string kCnacHeader2026 =
    "\"NPA\",\"CO Code (NXX)\",\"Status\",\"Pooled\",\"Exchange Area\",\"Province\",\"Company\","
    "\"OCN\",\"Remarks\"\r\n,,,,,,,,2026-05-10\r\n";

// One run of the generator: two report texts and the geocoder's places go in, and expected rows or
// an expected refusal come out. Designated initializers must follow the order of declaration, so a
// new field has to be placed where the cases that skip it still compile. The default texts come
// from the constants above, which therefore have to be defined before a Case is built.
struct Case {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits or underscores, or GoogleTest refuses to register it.
    std::string name;
    // The default is a valid report that names no code, so a case that is only about CNAC or the
    // geocoder can leave it out.
    std::string nanpa = kNanpaHeader;
    // As with nanpa, the default has its header and date but no codes.
    std::string cnac = kCnacHeader;
    // Keyed by npa * 1000 + nxx, so 907-206 is 907206. An empty city means that the geocoder knows
    // only the state, as for 907-552 in the case about abbreviations.
    GeocodedPlaces geocoded;
    // Each is compared as the complete CSV line without its line end, so a carrier with a comma is
    // written here with its quotes. The list may be partial: a row of the table that is not listed
    // does not fail the case.
    std::vector<std::string> rows;  // expected rows of the codes the case is about
    // For example 907311, which NANPA lists as unassigned and the geocoder does not place: neither
    // source gives it a row.
    std::vector<int> absent;        // codes that must have no row
    // A part of the message is enough, so a text may begin in the middle of it, as " 第 2 行" does.
    // The texts also pin the details: a NANPA row of four fields is refused because Use, the last
    // column needed under kNanpaHeader, is the seventh.
    std::string refusal;            // when set: the source is refused with this text in the error
    // Written YYYY-MM-DD whichever report it comes from: NANPA's "05/10/2026" is expected as
    // "2026-05-10".
    std::string date;               // when set: the table's date
};

// Gets a row's text through writeTable itself, so the expected rows check the quoting and the
// column order of the real output and not of a second formatter.
std::string rowText(const TableRow& row) {
    // A default Table has timeZones false and an empty date, so the row is written with its five
    // columns and no time zone. The date matters only to the header, which is cut off below.
    Table one;
    one.rows.push_back(row);
    std::ostringstream out;
    writeTable(out, one);
    const std::string text = out.str();
    // The header is the first line and holds no line feed of its own, so the first one found ends
    // it and the row starts right after.
    const auto start = text.find('\n') + 1;
    // The extra one taken off the length is the line feed that ends the row. What is left for
    // 907-206 is 907,206,AK,Valdez,"LEVEL 3 COMMUNICATIONS, LLC".
    return text.substr(start, text.size() - start - 1);
}

// The table of cases that drives GeneratorRules. A rule is added by adding an entry; the test body
// needs no change. Each case is built by itself, so the same code can appear in several cases with
// different places, as 907-200 and 204-200 do.
const std::vector<Case>& cases() {
    // Two examples of how the inputs lead to the rows. NWYRCYZN03 loses its zone ZN03 and its
    // trailing CY; the NWYR that remains stands in order in NEWYORK, so 718-200 becomes New York
    // although the geocoder says Bronx. VALLEY TEL. COOP., INC. is published for two codes and
    // VALLEY TEL COOP INC for one, so all three take the first spelling.
    static const std::vector<Case> all = {
        {.name = "QuotedAndPaddedNanpaFieldsWithCrlf",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907-206", "LEVEL 3 COMMUNICATIONS, LLC - AK", "VALDEZ"),
         .geocoded = {{907206, {"AK", "Valdez"}}},
         .rows = {"907,206,AK,Valdez,\"LEVEL 3 COMMUNICATIONS, LLC\""}},
        {.name = "CanadianReportWithItsDateLine",
         .cnac = kCnacHeader +
                 "204,200,\"In Service\",\"Winnipeg\",\"MB\",\"ISP Telecom Inc.\",\"4727\",\r\n"
                 "204,202,\"In Service\",\"Portage La Prairie\",\"MB\",\" Fibernetics Corporation \",\"464D\",\n",
         .geocoded = {{204200, {"MB", "Brandon"}}},
         .rows = {"204,200,MB,Winnipeg,ISP Telecom Inc.",
                  "204,202,MB,Portage La Prairie,Fibernetics Corporation"}},
        {.name = "UnassignedCodesKeepTheGeocodersPlaceWithoutCarrier",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907-211", "MULTIPLE OCN LISTING", "XXXXXXXXXX", "UA") +
                  nanpaRow("AK", "907-311", "MULTIPLE OCN LISTING", "XXXXXXXXXX", "UA"),
         .cnac = kCnacHeader + "204,201,\"Available\",,,,,\n" +
                 "204,310,\"In Service\",\"-\",\"MB\",\"MTS Inc.\",\"8088\",\n",
         .geocoded = {{907211, {"AK", "Anchorage"}}, {204201, {"MB", "Winnipeg"}}, {204310, {"MB", ""}}},
         .rows = {"907,211,AK,Anchorage,", "204,201,MB,Winnipeg,", "204,310,MB,,"},
         .absent = {907311}},
        {.name = "AbbreviationExpandedFromTheCodeOrAnotherCodeOfItsRateCenter",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907-201", "CELLCO PARTNERSHIP", "ELMEDRFAFB") +
                  nanpaRow("AK", "907-552", "CELLCO PARTNERSHIP", "ELMEDRFAFB") +
                  nanpaRow("AK", "907-694", "GCI", "EAGLERIVER") +
                  nanpaRow("PR", "787-200", "PRT", "ANASCO"),
         // The geocoder names 907-552 only by its state, and a town of another state elsewhere.
         .geocoded = {{907201, {"AK", "Elmendorf Air Force Base"}},
                      {907552, {"AK", ""}},
                      {907694, {"AK", "Eagle River"}},
                      {787200, {"PR", "Añasco"}}},
         .rows = {"907,201,AK,Elmendorf Air Force Base,CELLCO PARTNERSHIP",
                  "907,552,AK,Elmendorf Air Force Base,CELLCO PARTNERSHIP",
                  "907,694,AK,Eagle River,GCI", "787,200,PR,Añasco,PRT"}},
        {.name = "AbbreviationLeftAsPublishedInTitleCase",
         // Fairbanks does not hold DELTA JCT's letters, nor Saint Charles O'FALLON's: both
         // stay as published, in the table's style, as does a name that is already whole.
         .nanpa = kNanpaHeader + nanpaRow("AK", "907-895", "ALASKA POWER & TELEPHONE", "DELTA JCT") +
                  nanpaRow("MO", "636-240", "AT&T", "O'FALLON") +
                  nanpaRow("TX", "214-200", "AT&T", "DALLAS"),
         .geocoded = {{907895, {"AK", "Fairbanks"}}, {636240, {"MO", "Saint Charles"}},
                      {214200, {"TX", "Dallas"}}},
         .rows = {"907,895,AK,Delta Jct,ALASKA POWER & TELEPHONE", "636,240,MO,O'Fallon,AT&T",
                  "214,200,TX,Dallas,AT&T"}},
        {.name = "ZoneSuffixDroppedBeforeExpanding",
         .nanpa = kNanpaHeader + nanpaRow("IL", "312-200", "AT&T", "CHICGOZN01") +
                  nanpaRow("CA", "213-200", "AT&T", "LSAN DA 01") +
                  nanpaRow("MD", "240-200", "VERIZON", "WSNG236Z13"),
         .geocoded = {{312200, {"IL", "Chicago"}}, {213200, {"CA", "Los Angeles"}},
                      {240200, {"MD", "Washington"}}},
         .rows = {"312,200,IL,Chicago,AT&T", "213,200,CA,Los Angeles,AT&T",
                  "240,200,MD,Washington,VERIZON"}},
        {.name = "ZoneSuffixDroppedWithNoFullNameKnown",
         .nanpa = kNanpaHeader + nanpaRow("PA", "215-200", "AT&T", "PHPHSBZN10") +
                  nanpaRow("PA", "412-200", "AT&T", "PTGSBNZN11") +
                  nanpaRow("MD", "301-200", "VERIZON", "ASHTON236") +
                  nanpaRow("CA", "310-200", "AT&T", "LSAN DA 02"),
         // Names that do not hold the rate centers' letters, or none at all.
         .geocoded = {{215200, {"PA", ""}}, {412200, {"PA", "Monroeville"}},
                      {310200, {"CA", "Inglewood"}}},
         .rows = {"215,200,PA,Phphsb,AT&T", "412,200,PA,Ptgsbn,AT&T", "301,200,MD,Ashton,VERIZON",
                  "310,200,CA,Lsan,AT&T"}},
        {.name = "ZonesOfARateCenterShareTheNameOfAnyOfThem",
         // The geocoder calls 718-200 Bronx; its zone is New York City's all the same.
         .nanpa = kNanpaHeader + nanpaRow("NY", "212-200", "VERIZON", "NWYRCYZN01") +
                  nanpaRow("NY", "718-200", "VERIZON", "NWYRCYZN03"),
         .geocoded = {{212200, {"NY", "New York"}}, {718200, {"NY", "Bronx"}}},
         .rows = {"212,200,NY,New York,VERIZON", "718,200,NY,New York,VERIZON"}},
        {.name = "TrailingCityOrVillageTheFullNameLeavesOut",
         .nanpa = kNanpaHeader + nanpaRow("CA", "909-200", "AT&T", "BIGBEAR CY") +
                  nanpaRow("NY", "914-200", "VERIZON", "ARMONK VLG") +
                  nanpaRow("WA", "360-200", "FRONTIER", "WHATCOMCTY") +
                  nanpaRow("KS", "785-200", "AT&T", "JUNCTIONCY") +
                  nanpaRow("KS", "785-201", "AT&T", "JUNCTIONCY") +
                  nanpaRow("KS", "785-202", "AT&T", "JUNCTIONCY") +
                  nanpaRow("IL", "217-200", "AT&T", "QUINCY"),
         // A name that holds the whole rate center wins over a more common one without the
         // word; a CY that is no word of its own (QUINCY) is not dropped to find one.
         .geocoded = {{909200, {"CA", "Big Bear"}}, {914200, {"NY", "Armonk"}},
                      {360200, {"WA", "Whatcom"}}, {785200, {"KS", "Junction City"}},
                      {785201, {"KS", "Junction"}}, {785202, {"KS", "Junction"}},
                      {217200, {"IL", "Quinn"}}},
         .rows = {"909,200,CA,Big Bear,AT&T", "914,200,NY,Armonk,VERIZON",
                  "360,200,WA,Whatcom,FRONTIER", "785,200,KS,Junction City,AT&T",
                  "785,202,KS,Junction City,AT&T", "217,200,IL,Quincy,AT&T"}},
        {.name = "CodeInAReportAndTheGeocoderTakesTheReport",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907-203", "CELLCO PARTNERSHIP", "BIG LAKE") +
                  nanpaRow("NN", "670-233", "MICRONESIAN TELECOMMUNICATIONS", "SAIPAN"),
         // NANPA's "NN" is no state: the geocoder's takes its place.
         .geocoded = {{907203, {"AK", "Wasilla"}}, {670233, {"MP", ""}}},
         .rows = {"907,203,AK,Big Lake,CELLCO PARTNERSHIP",
                  "670,233,MP,Saipan,MICRONESIAN TELECOMMUNICATIONS"}},
        {.name = "CodeOnlyTheGeocoderKnows",
         .geocoded = {{201200, {"NJ", "Jersey City"}}, {201201, {"NJ", ""}}},
         .rows = {"201,200,NJ,Jersey City,", "201,201,NJ,,"}},
        {.name = "OneSpellingPerCompany",
         .nanpa = kNanpaHeader + nanpaRow("NM", "575-200", "VALLEY TEL. COOP., INC.", "ARTESIA") +
                  nanpaRow("NM", "575-201", "VALLEY TEL. COOP., INC.", "ARTESIA") +
                  nanpaRow("NM", "575-202", "VALLEY TEL COOP INC", "ARTESIA") +
                  nanpaRow("FL", "850-200", "HARGRAY OF  FLORIDA, INC.", "TALLAHASSE"),
         .cnac = kCnacHeader + "705,200,\"In Service\",\"Bracebridge\",\"ON\",\"Nexicom Telecommunications Inc\",\"1\",\n" +
                 "705,201,\"In Service\",\"Bracebridge\",\"ON\",\"Nexicom Telecommunications Inc\",\"1\",\n" +
                 "705,202,\"In Service\",\"Bracebridge\",\"ON\",\"NEXICOM TELECOMMUNICATIONS INC.\",\"1\",\n",
         .rows = {"575,200,NM,Artesia,\"VALLEY TEL. COOP., INC.\"",
                  "575,202,NM,Artesia,\"VALLEY TEL. COOP., INC.\"",
                  "850,200,FL,Tallahasse,\"HARGRAY OF FLORIDA, INC.\"",
                  "705,201,ON,Bracebridge,Nexicom Telecommunications Inc",
                  "705,202,ON,Bracebridge,Nexicom Telecommunications Inc"}},
        {.name = "StateEntitiesOfOneCompanyAreOneCarrier",
         // The suffix names the entity's filing, not the code's state: a Californian filing
         // holds a Nevada code. Names that only end like a suffix keep their ending.
         .nanpa = kNanpaHeader +
                  nanpaRow("CA", "209-200", "CELLCO PARTNERSHIP DBA VERIZON WIRELESS - CA", "STOCKTON") +
                  nanpaRow("NV", "775-200", "CELLCO PARTNERSHIP DBA VERIZON WIRELESS - CA", "RENO") +
                  nanpaRow("NY", "212-201", "CELLCO PARTNERSHIP DBA VERIZON WIRELESS - NY", "NWYRCYZN01") +
                  nanpaRow("NY", "212-202", "ONVOY, LLC- NY", "NWYRCYZN01") +
                  nanpaRow("MN", "612-200", "ONVOY, LLC", "MINNEAPOLIS") +
                  nanpaRow("TN", "423-200", "HAMILTON COUNTY TELEPHONE CO-OP", "CHATTANOGA"),
         .cnac = kCnacHeader + "902,200,\"In Service\",\"Halifax\",\"NS\",\"Aliant Telecom (NS)\",\"1\",\n" +
                 "250,200,\"In Service\",\"Victoria\",\"BC\",\"TELUS Communications Inc. - BC\",\"2\",\n",
         .geocoded = {{212201, {"NY", "New York"}}, {212202, {"NY", "New York"}}},
         .rows = {"209,200,CA,Stockton,CELLCO PARTNERSHIP DBA VERIZON WIRELESS",
                  "775,200,NV,Reno,CELLCO PARTNERSHIP DBA VERIZON WIRELESS",
                  "212,201,NY,New York,CELLCO PARTNERSHIP DBA VERIZON WIRELESS",
                  "212,202,NY,New York,\"ONVOY, LLC\"", "612,200,MN,Minneapolis,\"ONVOY, LLC\"",
                  "423,200,TN,Chattanoga,HAMILTON COUNTY TELEPHONE CO-OP",
                  "902,200,NS,Halifax,Aliant Telecom (NS)",
                  "250,200,BC,Victoria,TELUS Communications Inc."}},
        {.name = "AbbreviatedCityBeforeAQualifierTakesTheGeocodersCity",
         // San Francisco for both codes it places (the third it names by its state only);
         // San Jose for two of three; a word twice; a district after a city without vowels.
         .nanpa = kNanpaHeader + nanpaRow("CA", "415-202", "AT&T", "SNFC CNTRL") +
                  nanpaRow("CA", "415-203", "AT&T", "SNFC CNTRL") +
                  nanpaRow("CA", "415-204", "AT&T", "SNFC CNTRL") +
                  nanpaRow("CA", "408-200", "AT&T", "SNJS WEST") +
                  nanpaRow("CA", "408-201", "AT&T", "SNJS WEST") +
                  nanpaRow("CA", "408-202", "AT&T", "SNJS WEST") +
                  nanpaRow("CA", "619-200", "AT&T", "SNDG SNDG") +
                  nanpaRow("CA", "510-200", "AT&T", "OKLD FRTVL") +
                  nanpaRow("CA", "916-200", "AT&T", "SCRM MAIN") +
                  nanpaRow("TN", "931-200", "AT&T", "COOKEVL SO"),
         .geocoded = {{415202, {"CA", "San Francisco"}}, {415203, {"CA", "San Francisco"}},
                      {415204, {"CA", ""}}, {408200, {"CA", "San Jose"}},
                      {408201, {"CA", "Santa Clara"}}, {408202, {"CA", "San Jose"}},
                      {619200, {"CA", "San Diego"}}, {510200, {"CA", "Oakland"}},
                      {916200, {"CA", "Sacramento"}}, {931200, {"TN", "Cookeville"}}},
         .rows = {"415,202,CA,San Francisco,AT&T", "415,204,CA,San Francisco,AT&T",
                  "408,201,CA,San Jose,AT&T", "619,200,CA,San Diego,AT&T",
                  "510,200,CA,Oakland,AT&T", "916,200,CA,Sacramento,AT&T",
                  "931,200,TN,Cookeville,AT&T"}},
        {.name = "QualifiedRateCentersWithoutOneClearCityStay",
         // ATLANTA NE: the suburbs outnumber Atlanta. SNFN SNFN: no name has most codes.
         // CMTN GRDN: most codes are Gardena, which does not hold CMTN. ST JOHNS: a whole
         // word before a place name is no abbreviation and qualifier. BLRP-WTVL: two towns.
         .nanpa = kNanpaHeader + nanpaRow("GA", "404-200", "AT&T", "ATLANTA NE") +
                  nanpaRow("GA", "404-201", "AT&T", "ATLANTA NE") +
                  nanpaRow("GA", "404-202", "AT&T", "ATLANTA NE") +
                  nanpaRow("CA", "818-200", "AT&T", "SNFN SNFN") +
                  nanpaRow("CA", "818-201", "AT&T", "SNFN SNFN") +
                  nanpaRow("CA", "310-200", "AT&T", "CMTN GRDN") +
                  nanpaRow("FL", "904-200", "AT&T", "ST JOHNS") +
                  nanpaRow("LA", "225-200", "AT&T", "BLRP-WTVL"),
         .geocoded = {{404200, {"GA", "Alpharetta"}}, {404201, {"GA", "Atlanta"}},
                      {404202, {"GA", "Norcross"}}, {818200, {"CA", "Sylmar"}},
                      {818201, {"CA", "San Fernando"}}, {310200, {"CA", "Gardena"}},
                      {904200, {"FL", "St. Augustine"}}, {225200, {"LA", "Belle Rose"}}},
         .rows = {"404,201,GA,Atlanta Ne,AT&T", "818,200,CA,Snfn Snfn,AT&T",
                  "310,200,CA,Cmtn Grdn,AT&T", "904,200,FL,St Johns,AT&T",
                  "225,200,LA,Blrp-Wtvl,AT&T"}},
        {.name = "McNamesWrittenAsTheGeocoderWritesThem",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907-524", "GCI", "MCGRATH") +
                  nanpaRow("NE", "402-200", "AT&T", "MCCOOL JCT") +
                  nanpaRow("TX", "806-200", "AT&T", "MC LEAN") +
                  nanpaRow("IN", "812-200", "AT&T", "MCUTCHANVL"),
         // A name cut to ten letters may have lost the letter after Mc (McCutchanville); a word
         // of ten characters with a blank is whole.
         .rows = {"907,524,AK,McGrath,GCI", "402,200,NE,McCool Jct,AT&T", "806,200,TX,Mc Lean,AT&T",
                  "812,200,IN,Mcutchanvl,AT&T"}},
        {.name = "NanpaColumnsMovedAndAddedAreFoundByName",
         .nanpa = "RateCenter\tNew Column\tState\tUse\tCompany\tNPA-NXX\tFile Updated 05/10/2026\r\n"
                  "VALDEZ   \tx\tAK \tAS\t\"GCI\"  \t907-200\r\n"
                  "XXXXXXXXXX\tx\tAK \tUA\t\"MULTIPLE OCN LISTING\"\t907-211\r\n",
         .geocoded = {{907200, {"AK", "Valdez"}}, {907211, {"AK", "Anchorage"}}},
         .rows = {"907,200,AK,Valdez,GCI", "907,211,AK,Anchorage,"},
         .date = "2026-05-10"},
        {.name = "CanadianReportOf2026WithItsPooledColumn",
         .cnac = kCnacHeader2026 +
                 "204,200,\"In Service\",\"N\",\"Winnipeg\",\"MB\",\"ISP Telecom Inc.\",\"4727\",\r\n"
                 "204,204,\"Not Available\",\"N\",,,,,\"Home NPA\"\r\n",
         .geocoded = {{204200, {"MB", "Brandon"}}, {204204, {"MB", "Winnipeg"}}},
         .rows = {"204,200,MB,Winnipeg,ISP Telecom Inc.", "204,204,MB,Winnipeg,"},
         .date = "2026-05-10"},
        {.name = "TableIsDatedByTheNewerReport",
         .cnac = kCnacHeader.substr(0, kCnacHeader.find('\n') + 1) + ",,,,,,,2025-04-06\r\n",
         .date = "2025-04-06"},
        {.name = "NanpaHeaderWithAColumnRenamedIsRefused",
         .nanpa = "State\tNPA-NXX\tOCN\tCompany\tRate Center\tEffectiveDate\tUse\tAssignDate\t"
                  "Initial/Growth\tPooled Code\tIn Service\tFile Updated 04/05/2025\r\n",
         .refusal = "CoCodeAssignment_Utilized_AllStates_Public.zip：不是 NANPA 的已用号码段报告（制表符分隔），缺少列 "
                    "\"RateCenter\"（表头为 \"State, NPA-NXX, OCN"},
        {.name = "NanpaHeaderWithoutItsDateIsRefused",
         .nanpa = "State\tNPA-NXX\tCompany\tRateCenter\tUse\r\n",
         .refusal = "CoCodeAssignment_Utilized_AllStates_Public.zip：表头中没有报告日期 \"File Updated "
                    "MM/DD/YYYY\""},
        {.name = "NanpaRowShorterThanItsColumnsIsRefused",
         .nanpa = kNanpaHeader + "AK\t907-200\t6872\t\"GCI\"\r\n",
         .refusal = "CoCodeAssignment_Utilized_AllStates_Public.zip 第 2 行：应有至少 7 个制表符分隔的字段，"
                    "实际只有 4 个"},
        {.name = "CnacReportWithoutItsProvinceColumnIsRefused",
         .cnac = "\"NPA\",\"CO Code (NXX)\",\"Status\",\"Exchange Area\",\"Company\",\"OCN\"\r\n"
                 ",,,,,2026-05-10\r\n",
         .refusal = "COCodeStatus_ALL.csv：不是 CNAC 的号码状态报告（逗号分隔），缺少列 \"Province\""},
        {.name = "NanpaCodeWrittenOtherwiseIsRefused",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907200", "GCI", "VALDEZ"),
         .refusal = " 第 2 行：NPA-NXX 应形如 907-200，实际为 \"907200\""},
        {.name = "CnacReportWithoutItsDateLineIsRefused",
         .cnac = kCnacHeader.substr(0, kCnacHeader.find('\n') + 1) +
                 "204,200,\"In Service\",\"Winnipeg\",\"MB\",\"ISP Telecom Inc.\",\"4727\",\n",
         .refusal = "COCodeStatus_ALL.csv：第二行应只有 CNAC 报告的日期"},
        {.name = "CnacReportAsTabSeparatedTextIsRefused",
         .cnac = "NPA\tCO Code (NXX)\tStatus\tExchange Area\tProvince\tCompany\tOCN\tRemarks\n",
         .refusal = "COCodeStatus_ALL.csv：不是 CNAC 的号码状态报告（逗号分隔），缺少列 \"NPA\""},
    };
    // The vector is static, so the reference stays valid for the whole run and repeated calls give
    // the same cases.
    return all;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Holds no state of its own: all that a test needs comes from GetParam().
class GeneratorRules : public testing::TestWithParam<Case> {};

// Each case takes one of two paths. If the reports are refused, only the error's text is checked;
// otherwise the rows, the absent codes and the date are checked in turn.
TEST_P(GeneratorRules, Case) {
    const Case& c = GetParam();
    Table table;
    // Reading and building stand in one block because a refusal may come from either reader. The
    // order in which the two readers run is not fixed by the language, so a case about a refusal
    // should break only one report; with both broken, either message could arrive.
    try {
        // This overload takes no area-code report, so the table has no time zones and its header
        // ends with carrier and the date cell.
        table = buildTable(c.geocoded, readNanpaReport(c.nanpa), readCnacReport(c.cnac));
    } catch (const LayoutError& error) {
        // Has to come before the search below: an empty text is found in any string, so an
        // unexpected refusal would otherwise pass.
        ASSERT_FALSE(c.refusal.empty()) << "refused: " << error.what();
        EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        // The table is still empty here, and going on would report the source as accepted.
        return;
    }
    // Reached only when nothing was thrown, so a case that expects a refusal has failed by now.
    ASSERT_TRUE(c.refusal.empty()) << "accepted a source it should refuse";
    std::map<int, std::string> byCode;
    // The key is built as in GeocodedPlaces, so the codes in c.absent can be looked up directly.
    for (const auto& row : table.rows) byCode[row.npa * 1000 + row.nxx] = rowText(row);
    for (const auto& expected : c.rows) {
        // Relies on both parts having three digits: in "907,206,AK,..." characters 0 to 2 give 907
        // and 4 to 6 give 206, together 907206.
        const int code = std::stoi(expected.substr(0, 3)) * 1000 + std::stoi(expected.substr(4, 3));
        // Stops the case here, since the lookup on the next line would insert an empty text for a
        // missing code and report a confusing difference.
        ASSERT_TRUE(byCode.count(code)) << "no row for " << expected.substr(0, 7);
        EXPECT_EQ(byCode[code], expected);
    }
    // The row's text is looked up only when the check fails, so a passing check does not add the
    // code to the map.
    for (const int code : c.absent) EXPECT_FALSE(byCode.count(code)) << byCode[code];
    // The whole table is written here because rowText drops the header. This is where the date
    // cell is checked, for example "npa,nxx,state,city,carrier,as of 2026-05-10".
    if (!c.date.empty()) {
        EXPECT_EQ(table.date, c.date);
        std::ostringstream out;
        writeTable(out, table);
        EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "npa,nxx,state,city,carrier,as of " + c.date);
    }
}

// The names come out as Table/GeneratorRules.Case/CodeOnlyTheGeocoderKnows, so a filter on the
// last part runs a single rule.
INSTANTIATE_TEST_SUITE_P(Table, GeneratorRules, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A suffix is a hyphen and a state, territory or province code at the very end.
TEST(StateSuffix, OnlyAStateOrProvinceAfterAHyphenAtTheEndIsRemoved) {
    // Pairs of a published name and the name expected back; where the ending must stay, both are
    // the same. The blanks around the hyphen vary on purpose: " - CA", "- NY", "-ME" and " -TX"
    // must all go, together with the blanks before the hyphen. "- CA" alone stays, as removing it
    // would leave no name at all. The array hides the function cases() within this test.
    const std::pair<std::string, std::string> cases[] = {
        {"CELLCO PARTNERSHIP DBA VERIZON WIRELESS - CA", "CELLCO PARTNERSHIP DBA VERIZON WIRELESS"},
        {"NEW CINGULAR WIRELESS PCS, LLC - DC", "NEW CINGULAR WIRELESS PCS, LLC"},
        {"ONVOY, LLC- NY", "ONVOY, LLC"},
        {"CONSOLIDATED COMM OF NO. NEW ENGLAND-ME", "CONSOLIDATED COMM OF NO. NEW ENGLAND"},
        {"PEOPLES COMMUNICATION, INC. -TX", "PEOPLES COMMUNICATION, INC."},
        {"IT&E OVERSEAS, INC. - GU", "IT&E OVERSEAS, INC."},
        {"TELUS COMMUNICATIONS - QC", "TELUS COMMUNICATIONS"},
        // Only the last one goes; the rest of the legal name stays as published.
        {"UNITED TELEPHONE-SOUTHEAST-VA DBA CENTURYLINK-VA", "UNITED TELEPHONE-SOUTHEAST-VA DBA CENTURYLINK"},
        // Endings that only look like one.
        {"HAMILTON COUNTY TELEPHONE CO-OP", "HAMILTON COUNTY TELEPHONE CO-OP"},
        {"Aliant Telecom (NS)", "Aliant Telecom (NS)"},
        {"TIME WARNER CABLE INFORMATION SVCS (WISCONSIN) WI", "TIME WARNER CABLE INFORMATION SVCS (WISCONSIN) WI"},
        {"MICRONESIAN TELECOM - NN", "MICRONESIAN TELECOM - NN"},
        {"ACME TEL - Ca", "ACME TEL - Ca"},
        {"VALOR TELECOM TX,LP-NM #1 DBA WINDSTREAM COMM SW", "VALOR TELECOM TX,LP-NM #1 DBA WINDSTREAM COMM SW"},
        {"ACME-CAB", "ACME-CAB"},
        {"- CA", "- CA"},
        {"TX", "TX"},
    };
    for (const auto& [published, expected] : cases) {
        // An EXPECT and not an ASSERT, so one wrong name does not keep the remaining pairs from
        // being checked; the published name is added to tell which pair failed.
        EXPECT_EQ(withoutStateSuffix(published), expected) << published;
    }
}

}  // namespace
