#include "time_zones.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <tuple>
#include <utility>

#include "region_names.h"
#include "table_builder.h"

namespace {

// NANPA's zone letters, one character each: E C M P, A (Atlantic), N (Newfoundland), and for
// what the report writes otherwise, K (its "AK"), H (Hawaii-Aleutian, its "(UTC-10)"),
// G (Chamorro, "(UTC+10)") and S (Samoa, "UTC-11").
struct ZoneLetter {
    std::string_view zone;
    char letter;
};

// The letter NANPA's report gives the area codes of each zone's places. The report names a
// zone by where it stood, not by its offset today: Vancouver stays P, Edmonton M and Winnipeg
// C although since 2026 they keep one offset all year, and Yukon P although it keeps -07.
constexpr ZoneLetter kZoneLetters[] = {
    {"America/New_York", 'E'}, {"America/Detroit", 'E'}, {"America/Kentucky/Louisville", 'E'},
    {"America/Kentucky/Monticello", 'E'}, {"America/Indiana/Indianapolis", 'E'},
    {"America/Indiana/Vincennes", 'E'}, {"America/Indiana/Winamac", 'E'}, {"America/Indiana/Marengo", 'E'},
    {"America/Indiana/Petersburg", 'E'}, {"America/Indiana/Vevay", 'E'}, {"America/Toronto", 'E'},
    {"America/Iqaluit", 'E'}, {"America/Atikokan", 'E'},
    {"America/Chicago", 'C'}, {"America/Indiana/Tell_City", 'C'}, {"America/Indiana/Knox", 'C'},
    {"America/Menominee", 'C'}, {"America/North_Dakota/Center", 'C'}, {"America/North_Dakota/New_Salem", 'C'},
    {"America/North_Dakota/Beulah", 'C'}, {"America/Winnipeg", 'C'}, {"America/Regina", 'C'},
    {"America/Swift_Current", 'C'}, {"America/Rankin_Inlet", 'C'}, {"America/Resolute", 'C'},
    {"America/Denver", 'M'}, {"America/Boise", 'M'}, {"America/Phoenix", 'M'}, {"America/Edmonton", 'M'},
    {"America/Cambridge_Bay", 'M'}, {"America/Yellowknife", 'M'}, {"America/Inuvik", 'M'},
    {"America/Creston", 'M'}, {"America/Dawson_Creek", 'M'}, {"America/Fort_Nelson", 'M'},
    {"America/Los_Angeles", 'P'}, {"America/Vancouver", 'P'}, {"America/Whitehorse", 'P'}, {"America/Dawson", 'P'},
    {"America/Anchorage", 'K'}, {"America/Juneau", 'K'}, {"America/Sitka", 'K'}, {"America/Metlakatla", 'K'},
    {"America/Yakutat", 'K'}, {"America/Nome", 'K'},
    {"Pacific/Honolulu", 'H'}, {"America/Adak", 'H'},
    {"America/Halifax", 'A'}, {"America/Glace_Bay", 'A'}, {"America/Moncton", 'A'}, {"America/Goose_Bay", 'A'},
    {"America/Blanc-Sablon", 'A'}, {"America/Puerto_Rico", 'A'}, {"America/St_Thomas", 'A'},
    {"America/St_Johns", 'N'},
    {"Pacific/Guam", 'G'}, {"Pacific/Saipan", 'G'},
    {"Pacific/Pago_Pago", 'S'},
};

// Zones of a state that no place of 500 people keeps: the western Aleutians.
struct StateZone {
    std::string_view state;
    std::string_view zone;
};
constexpr StateZone kZonesWithoutPlaces[] = {{"AK", "America/Adak"}};

// Towns of a zone of their own that GeoNames' places lack there: Lloydminster straddles the
// Alberta border and keeps Alberta's time on both sides (GeoNames lists it in Alberta only);
// Blanc-Sablon, which names its zone, has fewer than 500 people.
constexpr struct {
    std::string_view state, name, zone;
} kTownsBeyondThePlaces[] = {{"SK", "Lloydminster", "America/Edmonton"},
                             {"QC", "Blanc-Sablon", "America/Blanc-Sablon"}};

// Area codes that span zones where the report gives one letter: the Aleutians in 907; 986
// overlays all of Idaho, whose 208 is MP; 930 overlays 812 (EC); West Wendover in 775; and in
// Canada the Mountain parts of British Columbia's interior, Quebec's Atlantic shore and
// islands, and Labrador. (Saskatchewan's Lloydminster is a town of its own below.)
struct Span {
    int npa;
    std::string_view letters;
};
constexpr Span kSpans[] = {
    {907, "KH"}, {986, "MP"}, {930, "EC"}, {775, "PM"},
    {236, "PM"}, {250, "PM"}, {257, "PM"}, {672, "PM"}, {778, "PM"},
    {273, "EA"}, {367, "EA"}, {418, "EA"}, {581, "EA"},
    {709, "NA"}, {879, "NA"},
};

// The report's TIME_ZONE as letters: "E", "CMP", "AK", "(UTC-10)", and free text that names
// zones as PT, MT, … ("PT/MT only for W Wendover"). Empty when it names none.
std::string lettersOf(std::string_view published) {
    if (published == "AK") return "K";
    if (!published.empty() && published.find_first_not_of("ECMPAN") == std::string_view::npos) {
        return std::string(published);
    }
    if (published.find("UTC-10") != std::string_view::npos) return "H";
    if (published.find("UTC+10") != std::string_view::npos) return "G";
    if (published.find("UTC-11") != std::string_view::npos) return "S";
    std::string letters;
    std::size_t start = 0;
    while (start < published.size()) {
        std::size_t end = start;
        while (end < published.size() && std::isalpha(static_cast<unsigned char>(published[end]))) ++end;
        const std::string_view word = published.substr(start, end - start);
        if (word.size() == 2 && word[1] == 'T' && std::string_view("ECMPA").find(word[0]) != std::string_view::npos &&
            letters.find(word[0]) == std::string::npos) {
            letters += word[0];
        }
        start = end + 1;
    }
    return letters;
}

// States and provinces that keep standard time all year, of one letter, but for the towns
// inside them that keep another zone: the Navajo Nation in Arizona keeps daylight time
// (America/Denver), Lloydminster in Saskatchewan Alberta's time. Their codes take the state's
// zone unless the town is found in another.
constexpr struct {
    std::string_view state;
    char letter;
} kStandardTimeStates[] = {{"AZ", 'M'}, {"SK", 'C'}};

// Toll-free 8XX, 5XX and 900 name a service, not a place.
bool nonGeographic(int npa) {
    const int first = npa / 100, second = npa / 10 % 10, third = npa % 10;
    return npa == 900 || ((first == 5 || first == 8) && second == third);
}

std::string joined(const std::vector<std::string>& zones) {
    std::string out;
    for (const auto& zone : zones) out += (out.empty() ? "" : "|") + zone;
    return out;
}

// GeoNames' numeric admin1 codes of Canada's provinces and territories.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kProvinces = {{
    {"01", "AB"}, {"02", "BC"}, {"03", "MB"}, {"04", "NB"}, {"05", "NL"}, {"07", "NS"}, {"08", "ON"},
    {"09", "PE"}, {"10", "QC"}, {"11", "SK"}, {"12", "YT"}, {"13", "NT"}, {"14", "NU"},
}};

constexpr std::string_view kZonePlacesHeader = "state,place,time_zone";

}  // namespace

char nanpaLetter(std::string_view zone) {
    for (const auto& entry : kZoneLetters) {
        if (entry.zone == zone) return entry.letter;
    }
    return 0;
}

ZonePlaces zonePlacesFromGeoNames(std::string_view text, std::string_view file) {
    const std::vector<std::string_view> rows = lines(text);
    const std::vector<std::string_view> header = rows.empty() ? std::vector<std::string_view>{} : split(rows[0], '\t');
    const auto column = [&](std::string_view name) {
        const auto at = std::find(header.begin(), header.end(), name);
        if (at == header.end()) {
            throw LayoutError(std::string(file) + "：不是 GeoNames 的地点表（缺少 " + std::string(name) + " 列）");
        }
        return static_cast<std::size_t>(at - header.begin());
    };
    const std::size_t name = column("asciiname"), country = column("country"), admin1 = column("admin1"),
                      zone = column("timezone");
    const std::size_t width = std::max({name, country, admin1, zone}) + 1;
    std::set<std::tuple<std::string, std::string, std::string>> unique;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].empty()) continue;
        const auto cells = split(rows[i], '\t');
        if (cells.size() < width || cells[zone].empty() || cells[name].empty()) {
            throw LayoutError(std::string(file) + " 第 " + std::to_string(i + 1) + " 行：缺少地名、国家、一级行政区或时区");
        }
        std::string state;
        if (cells[country] == "US") {
            state = std::string(cells[admin1]);
        } else if (cells[country] == "CA") {
            for (const auto& [number, code] : kProvinces) {
                if (number == cells[admin1]) state = std::string(code);
            }
        } else {
            state = std::string(cells[country]);  // PR, VI, GU, MP, AS: the territory is the state
        }
        if (!isKnownStateCode(state)) continue;
        unique.emplace(state, std::string(cells[name]), std::string(cells[zone]));
    }
    ZonePlaces places;
    for (const auto& [state, place, timeZone] : unique) places.push_back(ZonePlace{state, place, timeZone});
    return places;
}

void writeZonePlaces(std::ostream& out, const ZonePlaces& places) {
    out << kZonePlacesHeader << '\n';
    for (const auto& place : places) {
        out << place.state << ',' << csvField(place.name) << ',' << place.timeZone << '\n';
    }
}

ZonePlaces readZonePlaces(std::string_view text, std::string_view file) {
    const auto records = parseCsvFile(text, file);
    if (headerOf(records) != kZonePlacesHeader) {
        throw LayoutError(std::string(file) + "：不是地点时区表（表头应为 " + std::string(kZonePlacesHeader) + "）");
    }
    ZonePlaces places;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.size() != 3 || r[0].empty() || r[1].empty() || r[2].empty()) {
            throw LayoutError(std::string(file) + " 第 " + std::to_string(i + 1) + " 条记录：应为 " +
                              std::string(kZonePlacesHeader));
        }
        places.push_back(ZonePlace{r[0], r[1], r[2]});
    }
    return places;
}

std::vector<std::string> assignableZones(const ZonePlaces& places) {
    std::set<std::string> zones;
    for (const auto& place : places) zones.insert(place.timeZone);
    for (const auto& extra : kZonesWithoutPlaces) zones.emplace(extra.zone);
    return {zones.begin(), zones.end()};
}

ZoneFinder::ZoneFinder(const AreaCodeReport& areaCodes, const ZonePlaces& places) {
    for (const auto& code : areaCodes.codes) {
        // "NANP AREA" and no location at all: codes of no one place (their letter is E regardless).
        if (nonGeographic(code.npa) || code.location.empty() || code.location == "NANP AREA") continue;
        std::string letters = lettersOf(code.timeZone);
        for (const auto& span : kSpans) {
            if (span.npa == code.npa) letters = span.letters;
        }
        if (!letters.empty()) letters_[code.npa] = letters;
    }
    ZonePlaces all = places;
    for (const auto& town : kTownsBeyondThePlaces) {
        all.push_back(ZonePlace{std::string(town.state), std::string(town.name), std::string(town.zone)});
    }
    for (const auto& place : all) {
        StatePlaces& state = states_[place.state];
        state.zonesByLetters[nameLetters(place.name)].insert(place.timeZone);
        if (const char letter = nanpaLetter(place.timeZone)) ++state.zonesOfLetter[letter][place.timeZone];
    }
    for (const auto& extra : kZonesWithoutPlaces) {
        states_[std::string(extra.state)].zonesOfLetter[nanpaLetter(extra.zone)].emplace(extra.zone, 0);
    }
}

// The zones of the places whose letters are the town's (several where places of one name keep
// different zones), else the one zone of the places that begin with its first letter and hold
// its letters in order (an abbreviated rate center), if they agree.
std::vector<std::string> ZoneFinder::townZones(const StatePlaces& places, const std::string& town) const {
    const std::string wanted = nameLetters(town);
    if (wanted.empty()) return {};
    if (const auto same = places.zonesByLetters.find(wanted); same != places.zonesByLetters.end()) {
        return {same->second.begin(), same->second.end()};
    }
    if (wanted.size() < 3) return {};
    std::set<std::string> zones;
    const auto end = places.zonesByLetters.lower_bound(std::string(1, static_cast<char>(wanted[0] + 1)));
    for (auto at = places.zonesByLetters.lower_bound(std::string(1, wanted[0])); at != end; ++at) {
        if (holdsInOrder(at->first, wanted)) zones.insert(at->second.begin(), at->second.end());
    }
    if (zones.size() != 1) return {};
    return {*zones.begin()};
}

// The town's zones, also under the names an exchange area is written with: a part in brackets
// (Baie-Comeau (Hauterive)), two towns joined by " - " of which those found keep one zone
// (Labrador City - Wabush), a leading compass word (South Kamloops), a town and its region.
std::vector<std::string> ZoneFinder::cityZones(const StatePlaces& places, const std::string& city) const {
    if (auto zones = townZones(places, city); !zones.empty()) return zones;
    if (const auto bracket = city.find(" ("); bracket != std::string::npos && bracket > 0) {
        return cityZones(places, city.substr(0, bracket));
    }
    if (const auto dash = city.find(" - "); dash != std::string::npos) {
        auto first = cityZones(places, city.substr(0, dash));
        auto second = cityZones(places, city.substr(dash + 3));
        if (first.empty() || second.empty() || first == second) return first.empty() ? second : first;
        return {};
    }
    for (const std::string_view word : {"North ", "South ", "East ", "West "}) {
        if (city.size() > word.size() && city.compare(0, word.size(), word) == 0) {
            return townZones(places, city.substr(word.size()));
        }
    }
    // A town and its county or region after it (Sainte-Marie-de-Beauce): its first two words or
    // more, longest first.
    std::vector<std::size_t> wordEnds;
    for (std::size_t i = 0; i < city.size(); ++i) {
        if (city[i] == ' ' || city[i] == '-') wordEnds.push_back(i);
    }
    for (std::size_t n = wordEnds.size(); n-- > 1;) {
        const auto zones = places.zonesByLetters.find(nameLetters(city.substr(0, wordEnds[n])));
        if (zones != places.zonesByLetters.end()) return {zones->second.begin(), zones->second.end()};
    }
    return {};
}

std::string ZoneFinder::zoneOf(int npa, const std::string& state, const std::string& city) const {
    const auto code = letters_.find(npa);
    const auto where = states_.find(state);
    if (code == letters_.end() || where == states_.end()) return "";
    const std::string& letters = code->second;
    const StatePlaces& places = where->second;

    // The zone most of the state's places of that letter keep (ties to the first by name).
    const auto mainZone = [&](char letter) -> std::string {
        const auto zones = places.zonesOfLetter.find(letter);
        if (zones == places.zonesOfLetter.end()) return "";
        const std::pair<const std::string, long>* most = nullptr;
        for (const auto& entry : zones->second) {
            if (!most || entry.second > most->second) most = &entry;
        }
        return most->first;
    };
    for (const auto& standard : kStandardTimeStates) {
        if (standard.state == state && letters.size() == 1 && letters[0] == standard.letter) {
            const auto zones = cityZones(places, city);
            return zones.size() == 1 ? zones.front() : mainZone(standard.letter);
        }
    }
    if (letters.size() == 1) return mainZone(letters[0]);

    if (const auto zones = cityZones(places, city); !zones.empty()) return joined(zones);
    // No town to go by: the main zone of each of the code's letters in the state.
    std::set<std::string> candidates;
    for (const char letter : letters) {
        if (std::string zone = mainZone(letter); !zone.empty()) candidates.insert(std::move(zone));
    }
    return joined({candidates.begin(), candidates.end()});
}
