#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "region_names.h"
#include "reports.h"
#include "time_zones.h"

struct TableRow {
    int npa = 0;
    int nxx = 0;
    std::string state;
    std::string city;
    std::string carrier;
    std::string timeZone;  // IANA name; candidates joined by "|" when uncertain; empty for none
};

// How the rows came about, for the summary and data/README.md.
struct TableCounts {
    long rows = 0;
    long withCity = 0;
    long withCarrier = 0;
    long fromNanpa = 0;     // codes NANPA names
    long fromCnac = 0;      // codes CNAC names
    long geocoderOnly = 0;  // codes neither report names: the geocoder's place, no carrier
    long nanpaStateFromGeocoder = 0;  // NANPA's "NN" (not a state) replaced by the geocoder's state

    // NANPA rate centers, in codes and in distinct state + rate center pairs.
    struct Kind {
        long codes = 0;
        long rateCenters = 0;
    };
    Kind sameAsGeocoder;  // the same letters as a geocoder name: the geocoder's spelling
    Kind expanded;        // abbreviated: a geocoder name that holds its letters in order
    Kind qualified;       // an abbreviated city and a qualifier (SNFC CNTRL): the geocoder's city
    Kind left;            // no such name: as published, in title case
    Kind leftCut;         // of those left, ten characters long or with a word lacking vowels
    Kind zoneDropped;     // a zone suffix dropped (counted in the kinds above too)

    long carriers = 0;         // companies, one spelling each
    long carrierSpellings = 0; // spellings published for them (padding and quotes removed)
    long suffixedSpellings = 0;  // of those, spellings that end in a state or province suffix
    long suffixedCodes = 0;      // codes published under such a spelling

    // Time zones, when the table has them: codes with one zone, with several candidates (their
    // area code spans zones and the town does not settle it), and with none (non-geographic
    // codes, codes the area-code report does not place).
    long oneZone = 0;
    long uncertainZone = 0;
    long noZone = 0;
    std::map<std::string, long> codesByZone;  // of the codes with one zone
};

struct Table {
    std::vector<TableRow> rows;  // sorted by npa, then nxx
    TableCounts counts;
    std::string date;  // of the newer report, YYYY-MM-DD
    bool timeZones = false;  // whether the rows carry their time zone
};

// The letters of a place name, upper case, without marks, spaces or punctuation: what NANPA's
// rate centers and the geocoder's names are compared by.
std::string nameLetters(std::string_view utf8);

// Whether the letters of an abbreviation stand in the full name in order.
bool holdsInOrder(std::string_view full, std::string_view abbreviation);

// A published company name without the state or province that NANPA appends to each state
// entity's filing ("CELLCO PARTNERSHIP DBA VERIZON WIRELESS - CA", "ONVOY, LLC- NY"); any
// other ending stays ("HAMILTON COUNTY TELEPHONE CO-OP", "Aliant Telecom (NS)").
std::string withoutStateSuffix(std::string_view company);

// Codes are npa * 1000 + nxx.
using GeocodedPlaces = std::map<int, Place>;

// A code either report names gets that report's state, place and company; every other code
// the geocoder places keeps the geocoder's place and no carrier.
Table buildTable(const GeocodedPlaces& geocoded, const Report& nanpa, const Report& cnac);

// The same, every row with its time zone from the area-code report and the zone places.
Table buildTable(const GeocodedPlaces& geocoded, const Report& nanpa, const Report& cnac,
                 const AreaCodeReport& areaCodes, const ZonePlaces& zonePlaces);

// Gives every row of the table its time zone, and counts them.
void assignTimeZones(Table& table, const AreaCodeReport& areaCodes, const ZonePlaces& zonePlaces);

// Writes the table as CSV, line-feed line ends. The header is npa,nxx,state,city,carrier, then
// time_zone when the rows have zones, and a last cell "as of YYYY-MM-DD" that no row fills: the
// program passes over a column it does not know, and the date stays with the file wherever it
// is copied.
void writeTable(std::ostream& out, const Table& table);

// A CSV field as the table writes it: quoted only where a comma, quote or line end needs it.
std::string csvField(const std::string& value);

// The table of the reports as their files hold them (NANPA's zip or its text, CNAC's CSV,
// NANPA's area-code report), with the geocoder's places for the codes neither names and every
// row's time zone from the area codes and the zone places (data/zone-places.csv, read with
// readZonePlaces). Throws LayoutError naming the file at fault. What the program's update
// builds; the generator reads the same reports from its sources and calls buildTable.
Table tableFromReports(const GeocodedPlaces& geocoded, std::string_view nanpaBytes, std::string_view nanpaFile,
                       std::string_view cnacBytes, std::string_view cnacFile, std::string_view areaCodeBytes,
                       std::string_view areaCodeFile, const ZonePlaces& zonePlaces);

// The table as writeTable writes it.
std::string tableText(const Table& table);
