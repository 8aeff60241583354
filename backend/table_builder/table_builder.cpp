#include "table_builder.h"

#include "zip_archive.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

// Latin-1 letters U+00C0..U+00FF without their marks ('*' for the two signs among them),
// so that NANPA's "ANASCO" and the geocoder's "Añasco" have the same letters.
constexpr std::string_view kLatin1Letters =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO*OUUUUYTY";

}  // namespace

std::string nameLetters(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (std::isalpha(byte)) {
            out += static_cast<char>(std::toupper(byte));
        } else if ((byte == 0xC3) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            if (next >= 0x80 && next <= 0xBF && kLatin1Letters[next - 0x80] != '*') {
                out += kLatin1Letters[next - 0x80];
            }
        }
    }
    return out;
}

bool holdsInOrder(std::string_view full, std::string_view abbreviation) {
    std::size_t at = 0;
    for (const char c : full) {
        if (at < abbreviation.size() && c == abbreviation[at]) ++at;
    }
    return at == abbreviation.size();
}

std::string withoutStateSuffix(std::string_view company) {
    // " - CA", "- NY", "-ME", " -IL": two capitals after a hyphen, blanks on either side or not.
    if (company.size() < 4) return std::string(company);
    const std::string code(company.substr(company.size() - 2));
    std::size_t end = company.size() - 2;
    if (end > 0 && company[end - 1] == ' ') --end;
    if (end == 0 || company[end - 1] != '-' || !isKnownStateCode(code)) return std::string(company);
    --end;
    while (end > 0 && company[end - 1] == ' ') --end;
    if (end == 0) return std::string(company);
    return std::string(company.substr(0, end));
}

namespace {

// NANPA splits big cities into zones and marks them at the end of the ten characters:
// CHICGOZN01, NRFOLKZON1, LSAN DA 01, WSNG236Z13, ASHTON236.
std::string withoutZone(const std::string& rateCenter) {
    std::string base = rateCenter;
    while (true) {
        std::size_t end = base.size();
        while (end > 0 && std::isdigit(static_cast<unsigned char>(base[end - 1]))) --end;
        if (end == base.size()) return base;
        std::string shorter = base.substr(0, end);
        while (!shorter.empty() && shorter.back() == ' ') shorter.pop_back();
        for (const std::string_view marker : {" DA", "ZON", "ZN", "Z"}) {
            if (shorter.size() > marker.size() &&
                shorter.compare(shorter.size() - marker.size(), marker.size(), marker) == 0) {
                shorter.resize(shorter.size() - marker.size());
                break;
            }
        }
        while (!shorter.empty() && shorter.back() == ' ') shorter.pop_back();
        if (nameLetters(shorter).size() < 2) return base;
        base = std::move(shorter);
    }
}

// NANPA's capitals in the style of the geocoder's names: "DELTA JCT" -> "Delta Jct",
// "O'FALLON" -> "O'Fallon", and with mcNames "MCGRATH" -> "McGrath".
std::string titleCase(const std::string& text, bool mcNames) {
    std::string out = text;
    bool wordStart = true;
    std::size_t wordLength = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (std::isalnum(c)) {
            // The geocoder writes every Mc name with a capital after it (McAllen, McKinney).
            const bool afterMc =
                mcNames && wordLength == 2 && out.compare(i - 2, 2, "Mc") == 0 && std::isalpha(c);
            out[i] = static_cast<char>(wordStart || afterMc ? std::toupper(c) : std::tolower(c));
            wordStart = false;
            ++wordLength;
        } else {
            // An apostrophe after one letter starts a name (O'Fallon), not a suffix (Mary's).
            wordStart = !(c == '\'' && wordLength != 1);
            if (c != '\'') wordLength = 0;
        }
    }
    return out;
}

// A name left as published that is probably still cut: the full ten characters, or a word
// without vowels (JCT, SPG, CTR).
bool looksCut(const std::string& rateCenter) {
    if (rateCenter.size() == 10) return true;
    std::size_t start = 0;
    while (start < rateCenter.size()) {
        const auto end = std::min(rateCenter.find(' ', start), rateCenter.size());
        const std::string_view word(rateCenter.data() + start, end - start);
        if (word.size() > 1 && word.find_first_of("AEIOUY0123456789") == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

enum class CityKind { Same, Expanded, Qualified, Left };

struct ResolvedCity {
    std::string city;
    CityKind kind;
    bool zoneDropped;
};

// NANPA's last-word abbreviations that a full name may leave out: the geocoder calls
// NWYRCYZN01 "New York" and ARMONK VLG "Armonk".
constexpr std::string_view kOptionalLastWords[] = {"CY", "CTY", "VLG"};

// The rate center's letters without such a word, when it is one: a word of its own
// (BIGBEAR CY), or run into the name where NANPA's ten characters are full (NWYRCYZN01),
// not the end of a name such as QUINCY.
std::string withoutOptionalWord(const std::string& rateCenter, const std::string& base) {
    const std::string letters = nameLetters(base);
    const auto space = base.rfind(' ');
    for (const std::string_view word : kOptionalLastWords) {
        const bool ownWord = space != std::string::npos && base.substr(space + 1) == word;
        const bool runIn = rateCenter.size() == 10 && letters.ends_with(word);
        if ((ownWord || runIn) && letters.size() >= word.size() + 2) {
            return letters.substr(0, letters.size() - word.size());
        }
    }
    return "";
}

using Name = std::pair<const std::string, long>;

// The geocoder name with the same letters as wanted, else the most common name whose letters
// hold wanted's in order, first letter first.
std::pair<const Name*, CityKind> bestName(const std::string& wanted,
                                          const std::map<std::string, long>& names) {
    const Name* same = nullptr;
    const Name* expansion = nullptr;
    for (const auto& entry : names) {  // in byte order, so ties go to the first name
        const std::string have = nameLetters(entry.first);
        if (have == wanted) {
            if (!same || entry.second > same->second) same = &entry;
        } else if (!wanted.empty() && !have.empty() && have[0] == wanted[0] &&
                   holdsInOrder(have, wanted)) {
            if (!expansion || entry.second > expansion->second) expansion = &entry;
        }
    }
    if (same) return {same, CityKind::Same};
    return {expansion, CityKind::Expanded};
}

// Words NANPA puts after an abbreviated city to part its rate centers: SNFC CNTRL,
// SCRM MAIN, SNJS WEST, ATLANTA NE.
constexpr std::string_view kQualifiers[] = {"MAIN", "CNTRL", "CNTL", "NORTH", "SOUTH", "EAST", "WEST",
                                            "NE", "NW", "SE", "SW", "SO", "N", "S", "E", "W"};

// A city written without its vowels (SNFC, OKLD, SNDG): whatever follows it names a part of it
// (OKLD FRTVL, SNDG MRMS).
bool withoutVowels(std::string_view word) {
    const std::string letters = nameLetters(word);
    return letters.size() == word.size() && letters.size() >= 3 &&
           letters.find_first_of("AEIOU", 1) == std::string::npos;
}

// An abbreviated city and a qualifier (SNFC CNTRL, SNDG SNDG, OKLD MN-PD), where the geocoder
// names one city for most of the codes it places and that city holds the abbreviation's
// letters in order, first letter first: that city. Otherwise nothing: a pair of towns
// (BLRP-WTVL) has no qualifier, and where most codes are the suburbs' (ATLANTA NE) no city
// has a majority.
const std::string* qualifiedCity(const std::string& base, const std::map<std::string, long>& names) {
    const auto space = base.rfind(' ');
    if (space == std::string::npos) return nullptr;
    const std::string city = base.substr(0, space);
    const std::string qualifier = base.substr(space + 1);
    if (city.find('-') != std::string::npos) return nullptr;
    const bool listed = std::find(std::begin(kQualifiers), std::end(kQualifiers), qualifier) !=
                        std::end(kQualifiers);
    if (!listed && qualifier != city && !withoutVowels(city)) return nullptr;

    long total = 0;
    const Name* most = nullptr;
    for (const auto& entry : names) {
        total += entry.second;
        if (!most || entry.second > most->second) most = &entry;
    }
    if (!most || most->second * 2 <= total) return nullptr;
    const std::string wanted = nameLetters(city);
    const std::string have = nameLetters(most->first);
    if (wanted.empty() || have.empty() || have[0] != wanted[0] || !holdsInOrder(have, wanted)) {
        return nullptr;
    }
    return &most->first;
}

// The city for one state and rate center, from the geocoder's names for the codes of all its
// zones (name -> codes): a name for its letters, else for them without an optional last word,
// else for an abbreviated city before a qualifier; else the rate center itself. A zone is part
// of the same place and never stays in the city.
ResolvedCity resolveCity(const std::string& rateCenter, const std::map<std::string, long>& names) {
    const std::string base = withoutZone(rateCenter);
    const bool zoned = base != rateCenter;
    const std::string wanted = nameLetters(base);
    if (const auto [name, kind] = bestName(wanted, names); name) return {name->first, kind, zoned};
    if (const std::string shorter = withoutOptionalWord(rateCenter, base); !shorter.empty()) {
        if (const auto [name, kind] = bestName(shorter, names); name) {
            return {name->first, CityKind::Expanded, zoned};
        }
    }
    if (const std::string* city = qualifiedCity(base, names)) return {*city, CityKind::Qualified, zoned};
    // A word that fills all ten characters may have lost the letter after its Mc
    // (MCUTCHANVL, McCutchanville).
    const bool filled = base.size() == 10 && base.find(' ') == std::string::npos;
    return {titleCase(base, !filled), CityKind::Left, zoned};
}

// Runs of white space inside a published company name made into one space.
std::string spelling(const std::string& company) {
    std::string out;
    for (const char c : company) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Spellings of one company differ in case, punctuation and spacing only:
// "VALLEY TEL. COOP., INC." and "VALLEY TEL COOP INC".
std::string companyKey(const std::string& company) {
    std::string key;
    for (const char c : company) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '&' || byte >= 0x80) {
            key += static_cast<char>(std::toupper(byte));
        } else if (!key.empty() && key.back() != ' ') {
            key += ' ';
        }
    }
    if (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

void add(TableCounts::Kind& kind, long codes) {
    kind.codes += codes;
    ++kind.rateCenters;
}

}  // namespace

Table buildTable(const GeocodedPlaces& geocoded, const Report& nanpa, const Report& cnac) {
    Table table;
    TableCounts& counts = table.counts;
    table.date = std::max(nanpa.isoDate, cnac.isoDate);
    std::map<int, TableRow> rows;
    for (const auto& [code, place] : geocoded) {
        rows[code] = TableRow{code / 1000, code % 1000, place.state, place.city, "", ""};
    }

    // One spelling per company: the one most codes carry. The state suffix names a state
    // entity's filing, not where the code is, so the entities of one company are one carrier.
    std::map<std::string, std::map<std::string, long>> spellings;  // key -> spelling -> codes
    std::set<std::string> published;       // spellings as published
    std::map<std::string, long> suffixed;  // of them, those with a suffix -> codes
    for (const Report* report : {&nanpa, &cnac}) {
        for (const auto& assignment : report->assigned) {
            const std::string asPublished = spelling(assignment.company);
            const std::string name = withoutStateSuffix(asPublished);
            published.insert(asPublished);
            if (name != asPublished) ++suffixed[asPublished];
            ++spellings[companyKey(name)][name];
        }
    }
    counts.carrierSpellings = static_cast<long>(published.size());
    counts.suffixedSpellings = static_cast<long>(suffixed.size());
    for (const auto& entry : suffixed) counts.suffixedCodes += entry.second;
    std::map<std::string, std::string> carrierByKey;
    for (const auto& [key, names] : spellings) {
        const std::pair<const std::string, long>* chosen = nullptr;
        for (const auto& entry : names) {
            if (!chosen || entry.second > chosen->second) chosen = &entry;
        }
        carrierByKey[key] = chosen->first;
        ++counts.carriers;
    }
    const auto carrierOf = [&](const Assignment& assignment) {
        return carrierByKey.at(companyKey(withoutStateSuffix(spelling(assignment.company))));
    };

    // NANPA: the rate centers of a state, with the geocoder's names for their codes.
    struct RateCenter {
        std::map<std::string, long> names;
        std::vector<int> codes;
    };
    std::map<std::pair<std::string, std::string>, RateCenter> rateCenters;
    for (const auto& assignment : nanpa.assigned) {
        const int code = assignment.npa * 1000 + assignment.nxx;
        const auto known = geocoded.find(code);
        std::string state = assignment.state;
        if (!isKnownStateCode(state) && known != geocoded.end() && !known->second.state.empty()) {
            state = known->second.state;
            ++counts.nanpaStateFromGeocoder;
        }
        RateCenter& rateCenter = rateCenters[{state, assignment.place}];
        if (known != geocoded.end() && known->second.state == state && !known->second.city.empty()) {
            ++rateCenter.names[known->second.city];
        }
        rateCenter.codes.push_back(code);
        rows[code] = TableRow{assignment.npa, assignment.nxx, state, "", carrierOf(assignment), ""};
        ++counts.fromNanpa;
    }
    // The zones of a rate center are one place: their codes' names are weighed together.
    std::map<std::pair<std::string, std::string>, std::map<std::string, long>> zonesNames;
    for (const auto& [where, rateCenter] : rateCenters) {
        auto& names = zonesNames[{where.first, withoutZone(where.second)}];
        for (const auto& [name, codes] : rateCenter.names) names[name] += codes;
    }
    for (const auto& [where, rateCenter] : rateCenters) {
        const ResolvedCity resolved =
            resolveCity(where.second, zonesNames.at({where.first, withoutZone(where.second)}));
        const long codes = static_cast<long>(rateCenter.codes.size());
        switch (resolved.kind) {
            case CityKind::Same: add(counts.sameAsGeocoder, codes); break;
            case CityKind::Expanded: add(counts.expanded, codes); break;
            case CityKind::Qualified: add(counts.qualified, codes); break;
            case CityKind::Left:
                add(counts.left, codes);
                if (looksCut(where.second)) add(counts.leftCut, codes);
                break;
        }
        if (resolved.zoneDropped) add(counts.zoneDropped, codes);
        for (const int code : rateCenter.codes) rows[code].city = resolved.city;
    }

    // CNAC's exchange areas are full names already.
    for (const auto& assignment : cnac.assigned) {
        const int code = assignment.npa * 1000 + assignment.nxx;
        rows[code] = TableRow{assignment.npa, assignment.nxx, assignment.state, assignment.place,
                              carrierOf(assignment), ""};
        ++counts.fromCnac;
    }

    table.rows.reserve(rows.size());
    for (auto& [code, row] : rows) {
        ++counts.rows;
        if (!row.city.empty()) ++counts.withCity;
        if (!row.carrier.empty()) ++counts.withCarrier;
        table.rows.push_back(std::move(row));
    }
    counts.geocoderOnly = counts.rows - counts.fromNanpa - counts.fromCnac;
    return table;
}

Table buildTable(const GeocodedPlaces& geocoded, const Report& nanpa, const Report& cnac,
                 const AreaCodeReport& areaCodes, const ZonePlaces& zonePlaces) {
    Table table = buildTable(geocoded, nanpa, cnac);
    assignTimeZones(table, areaCodes, zonePlaces);
    return table;
}

void assignTimeZones(Table& table, const AreaCodeReport& areaCodes, const ZonePlaces& zonePlaces) {
    const ZoneFinder finder(areaCodes, zonePlaces);
    TableCounts& counts = table.counts;
    counts.oneZone = counts.uncertainZone = counts.noZone = 0;
    counts.codesByZone.clear();
    // The rows of one state and city in one area code are one town.
    std::map<std::tuple<int, std::string, std::string>, std::string> known;
    for (auto& row : table.rows) {
        const auto key = std::make_tuple(row.npa, row.state, row.city);
        auto at = known.find(key);
        if (at == known.end()) at = known.emplace(key, finder.zoneOf(row.npa, row.state, row.city)).first;
        row.timeZone = at->second;
        if (row.timeZone.empty()) {
            ++counts.noZone;
        } else if (row.timeZone.find('|') != std::string::npos) {
            ++counts.uncertainZone;
        } else {
            ++counts.oneZone;
            ++counts.codesByZone[row.timeZone];
        }
    }
    table.timeZones = true;
}

std::string csvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void writeTable(std::ostream& out, const Table& table) {
    out << "npa,nxx,state,city,carrier";
    if (table.timeZones) out << ",time_zone";
    if (!table.date.empty()) out << ",as of " << table.date;
    out << '\n';
    for (const auto& row : table.rows) {
        out << row.npa << ',' << row.nxx << ',' << csvField(row.state) << ',' << csvField(row.city)
            << ',' << csvField(row.carrier);
        if (table.timeZones) out << ',' << row.timeZone;
        out << '\n';
    }
}

namespace {

// A zip given where a report's own text belongs: said before its layout is looked at.
void refuseZip(std::string_view bytes, std::string_view file, std::string_view expected) {
    if (looksLikeZip(bytes)) throw LayoutError(std::string(file) + "：这是 zip 文件，应为" + std::string(expected));
}

}  // namespace

Table tableFromReports(const GeocodedPlaces& geocoded, std::string_view nanpaBytes, std::string_view nanpaFile,
                       std::string_view cnacBytes, std::string_view cnacFile, std::string_view areaCodeBytes,
                       std::string_view areaCodeFile, const ZonePlaces& zonePlaces) {
    refuseZip(areaCodeBytes, areaCodeFile, std::string(" NANPA 的区号报告 ") + kAreaCodeFile);
    const AreaCodeReport areaCodes = readAreaCodeReport(areaCodeBytes, areaCodeFile);
    const Report nanpa = readNanpaReport(reportText(nanpaBytes, nanpaFile), nanpaFile);
    refuseZip(cnacBytes, cnacFile, std::string(" CNAC 的号码状态报告 ") + kCnacFile);
    const Report cnac = readCnacReport(cnacBytes, cnacFile);
    return buildTable(geocoded, nanpa, cnac, areaCodes, zonePlaces);
}

std::string tableText(const Table& table) {
    std::ostringstream out;
    writeTable(out, table);
    return std::move(out).str();
}
