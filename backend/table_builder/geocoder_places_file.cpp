/*
 * Packs a sorted map of codes, each keyed as area code times 1000 plus exchange, into CSV lines
 * that cover runs of codes, and unpacks such lines into one map entry per code. Both directions
 * share one header text, which the reader compares exactly before it looks at a record.
 */
#include "geocoder_places_file.h"

#include <string>

#include "reports.h"

namespace {

constexpr std::string_view kHeader = "npa,first_nxx,last_nxx,state,city";

int code3(const std::string& text) { return isThreeDigits(text) ? std::stoi(text) : -1; }

}  // namespace

void writePlaces(std::ostream& out, const GeocodedPlaces& places) {
    out << kHeader << '\n';
    for (auto run = places.begin(); run != places.end();) {
        auto last = run;
        // The area code is compared as well as the key, because 201999 and 202000 are neighbours
        // as numbers but cannot share a line. Codes 907200 to 907202 with one place become
        // "907,200,202,…".
        for (auto next = std::next(run); next != places.end() && next->first == last->first + 1 &&
                                         next->first / 1000 == run->first / 1000 &&
                                         next->second.state == run->second.state && next->second.city == run->second.city;
             ++next) {
            last = next;
        }
        out << run->first / 1000 << ',' << run->first % 1000 << ',' << last->first % 1000 << ',' << run->second.state
            << ',' << csvField(run->second.city) << '\n';
        run = std::next(last);
    }
}

GeocodedPlaces readPlaces(std::string_view text, std::string_view file) {
    const auto records = parseCsvFile(text, file);
    if (headerOf(records) != kHeader) {
        throw LayoutError(std::string(file) + "：不是号码段地点表（表头应为 " + std::string(kHeader) + "）");
    }
    GeocodedPlaces places;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& r = records[i];
        const int npa = r.size() == 5 ? code3(r[0]) : -1;
        const int first = npa < 0 ? -1 : code3(r[1]);
        const int last = first < 0 ? -1 : code3(r[2]);
        if (last < first || r[3].empty()) {
            throw LayoutError(std::string(file) + " 第 " + std::to_string(i + 1) + " 条记录：应为 " +
                              std::string(kHeader));
        }
        // Both ends of a run are included. emplace keeps an entry already there, so where runs
        // overlap the earlier record wins.
        for (int nxx = first; nxx <= last; ++nxx) places.emplace(npa * 1000 + nxx, Place{r[3], r[4]});
    }
    return places;
}
