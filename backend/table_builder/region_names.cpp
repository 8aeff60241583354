/*
 * Reads a geocoder description as a place by trying exact names first and the "City, ST" form
 * last. The two name tables and the set of codes are function-local statics, each built on first
 * use and unchanged afterwards. The codes accepted after a comma are taken from the state table
 * itself, so a state added there is known everywhere at once.
 */
#include "region_names.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// English names as the geocoder writes them, with the usual alternatives.
const std::unordered_map<std::string_view, std::string_view>& stateCodesByName() {
    // Keys and values are views of string literals, which live as long as the program, so nothing
    // is copied. Lookups compare bytes, so case and accents count; a spelling variant needs its
    // own entry, as "Quebec" and "Québec" have.
    static const std::unordered_map<std::string_view, std::string_view> names = {
        // United States
        {"Alabama", "AL"}, {"Alaska", "AK"}, {"Arizona", "AZ"}, {"Arkansas", "AR"},
        {"California", "CA"}, {"Colorado", "CO"}, {"Connecticut", "CT"}, {"Delaware", "DE"},
        {"Florida", "FL"}, {"Georgia", "GA"}, {"Hawaii", "HI"}, {"Idaho", "ID"},
        {"Illinois", "IL"}, {"Indiana", "IN"}, {"Iowa", "IA"}, {"Kansas", "KS"},
        {"Kentucky", "KY"}, {"Louisiana", "LA"}, {"Maine", "ME"}, {"Maryland", "MD"},
        {"Massachusetts", "MA"}, {"Michigan", "MI"}, {"Minnesota", "MN"}, {"Mississippi", "MS"},
        {"Missouri", "MO"}, {"Montana", "MT"}, {"Nebraska", "NE"}, {"Nevada", "NV"},
        {"New Hampshire", "NH"}, {"New Jersey", "NJ"}, {"New Mexico", "NM"}, {"New York", "NY"},
        {"North Carolina", "NC"}, {"North Dakota", "ND"}, {"Ohio", "OH"}, {"Oklahoma", "OK"},
        {"Oregon", "OR"}, {"Pennsylvania", "PA"}, {"Rhode Island", "RI"},
        {"South Carolina", "SC"}, {"South Dakota", "SD"}, {"Tennessee", "TN"}, {"Texas", "TX"},
        {"Utah", "UT"}, {"Vermont", "VT"}, {"Virginia", "VA"},
        {"Washington State", "WA"}, {"West Virginia", "WV"}, {"Wisconsin", "WI"},
        {"Wyoming", "WY"}, {"District of Columbia", "DC"},
        // Territories inside the +1 plan
        {"Puerto Rico", "PR"}, {"U.S. Virgin Islands", "VI"}, {"US Virgin Islands", "VI"},
        {"Guam", "GU"}, {"American Samoa", "AS"}, {"Northern Mariana Islands", "MP"},
        // Canada
        {"Alberta", "AB"}, {"British Columbia", "BC"}, {"Manitoba", "MB"},
        {"New Brunswick", "NB"}, {"Newfoundland and Labrador", "NL"},
        {"Newfoundland & Labrador", "NL"}, {"Nova Scotia", "NS"}, {"Ontario", "ON"},
        {"Prince Edward Island", "PE"}, {"Quebec", "QC"}, {"Québec", "QC"},
        {"Saskatchewan", "SK"}, {"Northwest Territories", "NT"}, {"Nunavut", "NU"},
        {"Yukon", "YT"},
    };
    return names;
}

// Area codes the geocoder describes by their city rather than their state.
const std::unordered_map<std::string_view, Place>& citiesByAreaName() {
    // The key differs from both parts of the result, so the whole Place is stored. "Washington
    // D.C." has no comma and would otherwise give nothing.
    static const std::unordered_map<std::string_view, Place> cities = {
        {"Washington D.C.", {"DC", "Washington"}},
        {"Philadelphia", {"PA", "Philadelphia"}},
    };
    return cities;
}

// Names that share a code, such as the two spellings for NL, leave a single element in the set.
const std::unordered_set<std::string_view>& knownStateCodes() {
    static const std::unordered_set<std::string_view> codes = [] {
        std::unordered_set<std::string_view> all;
        for (const auto& entry : stateCodesByName()) all.insert(entry.second);
        return all;
    }();
    return codes;
}

// The result is a view into the argument and is valid only as long as that text. Only blanks are
// removed, not tabs or line ends.
std::string_view trimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<Place> placeFromDescription(const std::string& description) {
    const std::string_view text = trimSpaces(description);
    if (text.empty()) return std::nullopt;

    if (const auto city = citiesByAreaName().find(text); city != citiesByAreaName().end()) {
        return city->second;
    }
    if (const auto state = stateCodesByName().find(text); state != stateCodesByName().end()) {
        return Place{std::string(state->second), ""};
    }

    // "City, ST": the code after the last comma must be one we know, so that a
    // description like "Abaco, Bahamas" or "X, Canada" never passes for a state.
    const auto comma = text.rfind(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The cut is at the last comma, so a city may contain commas itself: "A, B, TX" gives the city
    // "A, B" and the code "TX".
    const std::string_view city = trimSpaces(text.substr(0, comma));
    const std::string_view code = trimSpaces(text.substr(comma + 1));
    // A code without a city, as in ", TX", is refused too, so an empty city in a result always
    // means that a state's name alone was matched.
    if (city.empty() || knownStateCodes().count(code) == 0) return std::nullopt;
    return Place{std::string(code), std::string(city)};
}

// The test is exact: "ca" and " CA" are unknown. withoutStateSuffix relies on this to tell a state
// suffix from other endings of a company name, and buildTable to decide whether a published state
// can be used.
bool isKnownStateCode(const std::string& code) { return knownStateCodes().count(code) != 0; }
