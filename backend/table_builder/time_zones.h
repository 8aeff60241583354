#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "reports.h"

// A populated place and the IANA time zone it keeps, from GeoNames: what a rate center's town
// is looked up in when its area code spans zones.
struct ZonePlace {
    std::string state;     // two-letter state, territory or province code
    std::string name;      // ASCII spelling
    std::string timeZone;  // IANA name
};
using ZonePlaces = std::vector<ZonePlace>;

// The places as the program ships them: state,place,time_zone, sorted, one line each.
inline constexpr const char* kZonePlacesFile = "zone-places.csv";

// From GeoNames' tab-separated cities file (its header names the columns: asciiname, country,
// admin1, timezone): Canada's numeric provinces become their postal codes and the territories
// their own codes. Throws LayoutError naming `file`.
ZonePlaces zonePlacesFromGeoNames(std::string_view text, std::string_view file);

void writeZonePlaces(std::ostream& out, const ZonePlaces& places);

// Throws LayoutError naming `file` when the text is not such a list.
ZonePlaces readZonePlaces(std::string_view text, std::string_view file = kZonePlacesFile);

// The letter NANPA's area-code report gives a zone's area codes (E, C, M, P, A, N; K for
// Alaska, H Hawaii-Aleutian, G Chamorro, S Samoa), 0 for a zone it does not know.
char nanpaLetter(std::string_view zone);

// Every zone a block can be given from these places, sorted: what ships in data/zoneinfo/.
std::vector<std::string> assignableZones(const ZonePlaces& places);

// The zone of each block, from the area code's letters in NANPA's area-code report and, where
// the code spans zones, the town of the block's rate center or exchange area among the places
// of its state or province.
class ZoneFinder {
  public:
    ZoneFinder(const AreaCodeReport& areaCodes, const ZonePlaces& places);

    // One IANA name; several joined by "|" in byte order when the town does not settle it;
    // empty for a non-geographic code, a code the report does not place, or a state with no
    // zone of the code's letters.
    std::string zoneOf(int npa, const std::string& state, const std::string& city) const;

  private:
    struct StatePlaces {
        std::map<std::string, std::set<std::string>> zonesByLetters;  // name letters -> zones
        std::map<char, std::map<std::string, long>> zonesOfLetter;      // letter -> zone -> places
    };
    std::vector<std::string> townZones(const StatePlaces& places, const std::string& town) const;
    std::vector<std::string> cityZones(const StatePlaces& places, const std::string& city) const;

    std::map<int, std::string> letters_;  // area code -> its letters
    std::map<std::string, StatePlaces> states_;
};
