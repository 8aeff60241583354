// The generator's rules on small reports: one case per rule, each with the codes it is about.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reports.h"
#include "table_builder.h"

namespace {

// NANPA pads every field with spaces and ends lines with CRLF; the header carries the date.
const std::string kNanpaHeader =
    "State\tNPA-NXX\tOCN \tCompany                  \tRateCenter\tEffectiveDate\tUse\t"
    "AssignDate   \tInitial/Growth\tPooled Code \tIn Service  \tFile Updated 04/05/2025\r\n";

// Builds one line of the NANPA report from the fields the cases vary; the others are fixed. The
// default use "AS" goes with the codes expected to carry a company, while the cases about
// unassigned codes pass "UA".
std::string nanpaRow(const std::string& state, const std::string& code, const std::string& company,
                     const std::string& rateCenter, const std::string& use = "AS") {
    // Eleven fields, matching the first eleven of the header, whose twelfth holds only the file's
    // date. The padding after the company stands outside its quotes, so a reader must deal with
    // both the spaces and the quotes to get the bare name.
    return state + "   \t" + code + "\t6872\t\"" + company + "\"      \t" + rateCenter +
           "   \t             \t" + use + " \t02/21/2006   \tI             \tN           \tYes      \r\n";
}

// The second line has seven commas before its date, which puts the date in the eighth column,
// under Remarks. Both lines belong to the constant because a report without the date line is
// refused; the case for that refusal cuts this text after its first line end.
const std::string kCnacHeader =
    "\"NPA\",\"CO Code (NXX)\",\"Status\",\"Exchange Area\",\"Province\",\"Company\",\"OCN\","
    "\"Remarks\"\r\n,,,,,,,2025-04-04\r\n";

// A case names only the members it needs. Both reports default to their headers alone, which the
// readers must accept as a report without codes, because the test reads both in each case. The
// designated initialisers in cases() have to follow the order of the members here.
struct Case {
    std::string name;
    std::string nanpa = kNanpaHeader;
    std::string cnac = kCnacHeader;
    // Keyed by npa * 1000 + nxx, so 907-206 is 907206. The value is the state followed by the
    // city, and an empty city means that the geocoder knows only the state.
    GeocodedPlaces geocoded;
    // Each is the full text of a row without its line end, beginning with the two three-digit
    // codes. Codes that a case sets up but does not list are not checked: 785-201 is there only to
    // make "Junction" more common than "Junction City".
    std::vector<std::string> rows;  // expected rows of the codes the case is about
    std::vector<int> absent;        // codes that must have no row
    std::string refusal;            // when set: the source is refused with this text in the error
};

// Sends the row through writeTable rather than joining its fields here, so the expected texts also
// cover the quoting of names that hold a comma, as in "VALLEY TEL. COOP., INC." with its quotes.
std::string rowText(const TableRow& row) {
    Table one;
    one.rows.push_back(row);
    std::ostringstream out;
    writeTable(out, one);
    const std::string text = out.str();
    // Drops the header line and the final line end. For a text "ab\ncd\n" start is 3 and the
    // length is 6 - 3 - 1 = 2, which leaves "cd". This relies on a header of one line and on a
    // single character ending the row.
    const auto start = text.find('\n') + 1;
    return text.substr(start, text.size() - start - 1);
}

// The cases work by contrast between their codes. Among the unassigned ones, 907-211 keeps a row
// because the geocoder places it, while 907-311, which the geocoder does not know, must have none.
// For company names, "VALLEY TEL. COOP., INC." stands on two codes and "VALLEY TEL COOP INC" on
// one, and the third code is expected to take the spelling of the other two.
const std::vector<Case>& cases() {
    // Built once, on the first call, and returned by reference afterwards. The name of a case
    // becomes part of a GoogleTest name, so it must be unique and made of letters and digits only.
    static const std::vector<Case> all = {
        {.name = "QuotedAndPaddedNanpaFieldsWithCrlf",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907-206", "LEVEL 3 COMMUNICATIONS, LLC - AK", "VALDEZ"),
         .geocoded = {{907206, {"AK", "Valdez"}}},
         .rows = {"907,206,AK,Valdez,\"LEVEL 3 COMMUNICATIONS, LLC - AK\""}},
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
        {.name = "NanpaHeaderWithAColumnRenamedIsRefused",
         .nanpa = "State\tNPA-NXX\tOCN\tCompany\tRate Center\tEffectiveDate\tUse\tAssignDate\t"
                  "Initial/Growth\tPooled Code\tIn Service\tFile Updated 04/05/2025\r\n",
         .refusal = "expected NANPA's report of utilised codes, a tab-separated header \"State, "
                    "NPA-NXX, OCN, Company, RateCenter, EffectiveDate"},
        {.name = "NanpaCodeWrittenOtherwiseIsRefused",
         .nanpa = kNanpaHeader + nanpaRow("AK", "907200", "GCI", "VALDEZ"),
         .refusal = "line 2: expected an NPA-NXX such as 907-200, but found \"907200\""},
        {.name = "CnacReportWithoutItsDateLineIsRefused",
         .cnac = kCnacHeader.substr(0, kCnacHeader.find('\n') + 1) +
                 "204,200,\"In Service\",\"Winnipeg\",\"MB\",\"ISP Telecom Inc.\",\"4727\",\n",
         .refusal = "expected CNAC's date alone on the second line"},
        {.name = "CnacReportAsTabSeparatedTextIsRefused",
         .cnac = "NPA\tCO Code (NXX)\tStatus\tExchange Area\tProvince\tCompany\tOCN\tRemarks\n",
         .refusal = "expected CNAC's CO code status, a comma-separated header"},
    };
    return all;
}

// GoogleTest finds this through the namespace of Case, so it has to stay beside the type. Without
// it a failing case would be shown as the raw bytes of the struct instead of its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Has no state of its own; it only ties the parameter type to the tests, so the cases share
// nothing but the constant table.
class GeneratorRules : public testing::TestWithParam<Case> {};

// A case ends in one of two ways: its sources are refused with the expected text, or a table is
// built and its rows are compared. The refusal member tells which one is expected, and the other
// outcome fails the test.
TEST_P(GeneratorRules, Case) {
    const Case& c = GetParam();
    // Declared before the try block because the comparisons after it read the rows.
    Table table;
    try {
        // The readers run inside this statement, so a refusal by either report lands in the
        // handler below. Other exceptions are not caught here and are left to GoogleTest, which
        // reports them as failures.
        table = buildTable(c.geocoded, readNanpaReport(c.nanpa), readCnacReport(c.cnac));
    } catch (const LayoutError& error) {
        // A case that expects rows stops here, with the reader's own message to explain why its
        // report was turned down.
        ASSERT_FALSE(c.refusal.empty()) << "refused: " << error.what();
        EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        return;
    }
    // Without this check a refusal case whose source was accepted would pass unnoticed, because it
    // lists no rows and no absent codes.
    ASSERT_TRUE(c.refusal.empty()) << "accepted a source it should refuse";
    // Uses the same npa * 1000 + nxx key as the geocoded places and the absent codes, so all three
    // can be looked up directly.
    std::map<int, std::string> byCode;
    for (const auto& row : table.rows) byCode[row.npa * 1000 + row.nxx] = rowText(row);
    for (const auto& expected : c.rows) {
        // The code is read back from the expected text: "907,206,AK,..." gives 907 from position 0
        // and 206 from position 4, past the comma, and so 907206.
        const int code = std::stoi(expected.substr(0, 3)) * 1000 + std::stoi(expected.substr(4, 3));
        // Stops the test at a missing row, so that the lookup below does not insert an empty text
        // and report a misleading difference.
        ASSERT_TRUE(byCode.count(code)) << "no row for " << expected.substr(0, 7);
        EXPECT_EQ(byCode[code], expected);
    }
    // The row after << is looked up only when the expectation fails, so it shows the unwanted row
    // and adds nothing to the map otherwise.
    for (const int code : c.absent) EXPECT_FALSE(byCode.count(code)) << byCode[code];
}

// Makes one test of each case, named like Table/GeneratorRules.Case/OneSpellingPerCompany, so a
// single rule can be run with a filter. A new entry in cases() is picked up here without further
// registration.
INSTANTIATE_TEST_SUITE_P(Table, GeneratorRules, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
