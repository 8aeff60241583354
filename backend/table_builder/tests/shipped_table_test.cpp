// The table in data/ against the committed reports, on a fixed sample of codes: a table made
// from other reports, or by other rules, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "geocoder_places_file.h"
#include "region_names.h"
#include "reports.h"
#include "table_builder.h"

namespace {

struct Row {
    std::string state, city, carrier, timeZone;
};

// Every code whose number (npa * 1000 + nxx) is a multiple of 37.
bool sampled(int npa, int nxx) { return (npa * 1000 + nxx) % 37 == 0; }

// Spellings of one company differ only in case, punctuation and spacing.
std::string alphanumerics(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// A rate center before its zone (CHICGOZN01 -> CHICGO, LSAN DA 01 -> LSAN).
std::string beforeZone(const std::string& rateCenter) {
    static const std::regex zone(R"(( ?DA ?| ?ZO?N| ?Z)?[0-9]+.*$)");
    return std::regex_replace(rateCenter, zone, "");
}

// A company as published without a state entity's suffix ("… - CA", "…- NY", "…-ME").
std::string companyWithoutSuffix(const std::string& company) {
    static const std::regex suffix(R"( ?- ?([A-Z]{2})$)");
    std::smatch match;
    if (!std::regex_search(company, match, suffix) || !isKnownStateCode(match[1].str())) return company;
    return company.substr(0, static_cast<std::size_t>(match.position(0)));
}

class ShippedTable : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const auto records = parseCsv(readSource(TESSALY_DATA_DIR "/api-interface-database-sample.csv"));
        ASSERT_FALSE(records.empty());
        header = records.front();
        for (std::size_t i = 1; i < records.size(); ++i) {
            const auto& r = records[i];
            ASSERT_EQ(r.size(), 6u) << "record " << i + 1;
            rows[std::stoi(r[0]) * 1000 + std::stoi(r[1])] = Row{r[2], r[3], r[4], r[5]};
        }
        nanpa = readNanpaReport(readSource(TESSALY_REFERENCE_SOURCES "/CoCodeAssignment_Utilized_AllStates_Public.zip"));
        cnac = readCnacReport(readSource(TESSALY_REFERENCE_SOURCES "/COCodeStatus_ALL.csv"));
    }
    static const Row* find(int npa, int nxx) {
        const auto at = rows.find(npa * 1000 + nxx);
        return at == rows.end() ? nullptr : &at->second;
    }
    // Calls check(assignment, its row, its name) for the report's sampled codes; answers how
    // many there were.
    template <typename Check>
    static long eachSampled(const Report& report, Check check) {
        long checked = 0;
        for (const auto& a : report.assigned) {
            if (!sampled(a.npa, a.nxx)) continue;
            ++checked;
            const std::string where = std::to_string(a.npa) + "-" + std::to_string(a.nxx) + " " + a.place;
            const Row* row = find(a.npa, a.nxx);
            EXPECT_NE(row, nullptr) << where;
            if (row) check(a, *row, where);
        }
        return checked;
    }
    static inline std::vector<std::string> header;
    static inline std::map<int, Row> rows;
    static inline Report nanpa, cnac;
};

// The six names the program reads, and the date of the newer report in a cell of its own.
TEST_F(ShippedTable, HasTheHeaderTheProgramReadsAndTheDateOfItsReports) {
    EXPECT_EQ(header, (std::vector<std::string>{"npa", "nxx", "state", "city", "carrier", "time_zone",
                                                "as of " + std::max(nanpa.isoDate, cnac.isoDate)}));
}

// What the program's own update makes of the committed files (the zip as downloaded) is the
// shipped table, byte for byte.
TEST_F(ShippedTable, IsWhatTheCommittedReportsAndPlacesMake) {
    const auto bytes = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string sources = TESSALY_REFERENCE_SOURCES;
    const GeocodedPlaces places = readPlaces(readSource(TESSALY_DATA_DIR "/geocoder-places.csv"));
    const ZonePlaces zonePlaces = readZonePlaces(readSource(TESSALY_DATA_DIR "/zone-places.csv"));
    const std::string made = tableText(tableFromReports(places, bytes(sources + "/" + kNanpaFile), kNanpaFile,
                                                        bytes(sources + "/" + kCnacFile), kCnacFile,
                                                        bytes(sources + "/" + kAreaCodeFile), kAreaCodeFile,
                                                        zonePlaces));
    const std::string shipped = bytes(TESSALY_DATA_DIR "/api-interface-database-sample.csv");
    ASSERT_FALSE(shipped.empty());
    EXPECT_TRUE(made == shipped) << made.size() << " bytes made, " << shipped.size() << " shipped";
}

TEST_F(ShippedTable, NanpaCodesHaveTheirStateRateCenterAndCompany) {
    const long checked = eachSampled(nanpa, [](const Assignment& a, const Row& row, const std::string& where) {
        if (isKnownStateCode(a.state)) {
            EXPECT_EQ(row.state, a.state) << where;
        } else {
            EXPECT_TRUE(isKnownStateCode(row.state)) << where << ": " << row.state;
        }
        EXPECT_EQ(alphanumerics(row.carrier), alphanumerics(companyWithoutSuffix(a.company))) << where;
        // The rate center's letters before its zone, as published or in a full name that holds
        // them in order, with or without a last City or Village or a qualifier after an
        // abbreviated city (SNFC CNTRL); the zone itself never.
        const std::string city = nameLetters(row.city);
        const auto holds = [&city](const std::string& letters) {
            return !letters.empty() && !city.empty() && city[0] == letters[0] && holdsInOrder(city, letters);
        };
        static const std::regex lastWord("(CY|CTY|VLG)$");
        static const std::regex qualifier(" [^ ]+$");
        const std::string place = beforeZone(a.place);
        const std::string abbreviation = nameLetters(place);
        EXPECT_TRUE(holds(abbreviation) || holds(std::regex_replace(abbreviation, lastWord, "")) ||
                    holds(nameLetters(std::regex_replace(place, qualifier, ""))))
            << where << " gave city " << row.city;
        EXPECT_EQ(row.city.find_first_of("0123456789"), std::string::npos)
            << where << " kept its zone in city " << row.city;
    });
    EXPECT_GT(checked, 0);
}

TEST_F(ShippedTable, CanadianCodesHaveTheirProvinceExchangeAreaAndCompany) {
    const long checked = eachSampled(cnac, [](const Assignment& a, const Row& row, const std::string& where) {
        EXPECT_EQ(row.state, a.state) << where;
        EXPECT_EQ(row.city, a.place) << where;
        EXPECT_EQ(alphanumerics(row.carrier), alphanumerics(companyWithoutSuffix(a.company))) << where;
    });
    EXPECT_GT(checked, 0);
}

TEST_F(ShippedTable, NoCarrierKeepsAStateSuffix) {
    std::set<std::string> suffixed;
    for (const auto& [code, row] : rows) {
        if (companyWithoutSuffix(row.carrier) != row.carrier) suffixed.insert(row.carrier);
    }
    EXPECT_TRUE(suffixed.empty()) << suffixed.size() << " such as " << *suffixed.begin();
}

// California's big cities are rate centers written as an abbreviation and a qualifier.
TEST_F(ShippedTable, BigCitiesReadUnderTheirOwnNames) {
    std::map<std::string, long> codes;
    for (const auto& [code, row] : rows) {
        if (row.state == "CA") ++codes[row.city];
    }
    for (const char* city : {"San Francisco", "San Jose", "Sacramento", "San Diego", "Oakland",
                             "Bakersfield", "Pasadena"}) {
        EXPECT_GE(codes[city], 100) << city;
    }
    const Row* row = find(415, 202);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->city, "San Francisco");
}

// Places whose zone is known, in every area code they have codes in.
TEST_F(ShippedTable, KnownPlacesHaveTheirTimeZone) {
    const std::map<std::pair<std::string, std::string>, std::string> known = {
        {{"NY", "New York"}, "America/New_York"},       {{"AZ", "Flagstaff"}, "America/Phoenix"},
        {{"AZ", "Window Rock"}, "America/Denver"},      {{"IN", "Tell City"}, "America/Indiana/Tell_City"},
        {{"TX", "El Paso"}, "America/Denver"},          {{"FL", "Pensacola"}, "America/Chicago"},
        {{"ID", "Boise"}, "America/Boise"},             {{"ID", "Coeur d'Alene"}, "America/Los_Angeles"},
        {{"SK", "Regina"}, "America/Regina"},           {{"SK", "Lloydminster"}, "America/Edmonton"},
        {{"MB", "Winnipeg"}, "America/Winnipeg"},       {{"ON", "Atikokan"}, "America/Atikokan"},
        {{"BC", "Dawson Creek"}, "America/Dawson_Creek"}, {{"BC", "Creston"}, "America/Creston"},
        {{"QC", "Blanc-Sablon"}, "America/Blanc-Sablon"}, {{"HI", "Honolulu"}, "Pacific/Honolulu"},
    };
    std::map<std::pair<std::string, std::string>, long> seen;
    for (const auto& [code, row] : rows) {
        const auto at = known.find({row.state, row.city});
        if (at == known.end()) continue;
        ++seen[at->first];
        EXPECT_EQ(row.timeZone, at->second) << code << " " << row.city;
    }
    for (const auto& [place, zone] : known) EXPECT_GT(seen[place], 0) << place.second;
}

// One zone, or candidates in byte order without repeats; empty only where the area-code
// report gives no zone.
TEST_F(ShippedTable, UncertainZonesListTheirCandidatesInOrder) {
    for (const auto& [code, row] : rows) {
        if (row.timeZone.empty()) continue;
        std::vector<std::string> zones;
        std::stringstream candidates(row.timeZone);
        for (std::string zone; std::getline(candidates, zone, '|');) zones.push_back(zone);
        EXPECT_TRUE(std::adjacent_find(zones.begin(), zones.end(), std::greater_equal<>()) == zones.end())
            << code << ": " << row.timeZone;
        for (const auto& zone : zones) EXPECT_NE(zone.find('/'), std::string::npos) << code << ": " << row.timeZone;
    }
}

TEST_F(ShippedTable, CodesTheReportsDoNotNameHaveNoCarrier) {
    std::set<int> named;
    for (const Report* report : {&nanpa, &cnac}) {
        for (const auto& a : report->assigned) named.insert(a.npa * 1000 + a.nxx);
    }
    long checked = 0;
    for (const auto& [code, row] : rows) {
        if (!sampled(code / 1000, code % 1000) || named.count(code)) continue;
        ++checked;
        EXPECT_EQ(row.carrier, "") << code;
        EXPECT_TRUE(isKnownStateCode(row.state)) << code << ": " << row.state;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
