// Writes the NPA-NXX reference table (npa,nxx,state,city,carrier) from the offline
// geocoding data that ships with libphonenumber. Usage: reference-table [output.csv]
// (standard output when no path is given). A summary goes to standard error.

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "region_names.h"

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr int kFirstCode = 200;
constexpr int kLastCode = 999;

// Line numbers tried for each block, in order; the block counts as valid when any of them
// is, and the first valid one is described. For the United States and Canada the library's
// validity rules and its geocoding data look no further than the sixth digit, so any line
// number stands for its block; a few other countries of the plan (Barbados, Jamaica) also
// judge the seventh, which is why the first digit of the probes varies.
constexpr int kProbeLines[] = {1234, 5678, 9012, 3456, 7890, 2345, 6789, 123, 4567, 8901};

struct Counts {
    long blocks = 0;
    long valid = 0;
    long written = 0;
    long withCity = 0;
    std::map<std::string, long> skipped;  // description -> blocks left out
};

std::optional<PhoneNumber> firstValidNumber(const PhoneNumberUtil& util, int npa, int nxx) {
    for (const int line : kProbeLines) {
        PhoneNumber number;
        number.set_country_code(1);
        number.set_national_number(static_cast<std::uint64_t>(npa) * 10000000ULL +
                                   static_cast<std::uint64_t>(nxx) * 10000ULL +
                                   static_cast<std::uint64_t>(line));
        if (util.IsValidNumber(number)) return number;
    }
    return std::nullopt;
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

void writeTable(std::ostream& out, Counts& counts) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const PhoneNumberOfflineGeocoder geocoder;
    const icu::Locale english("en", "US");

    out << "npa,nxx,state,city,carrier\n";
    for (int npa = kFirstCode; npa <= kLastCode; ++npa) {
        for (int nxx = kFirstCode; nxx <= kLastCode; ++nxx) {
            ++counts.blocks;
            const auto number = firstValidNumber(util, npa, nxx);
            if (!number) continue;
            ++counts.valid;
            const std::string description = geocoder.GetDescriptionForNumber(*number, english);
            const auto place = placeFromDescription(description);
            if (!place) {
                ++counts.skipped[description];
                continue;
            }
            out << npa << ',' << nxx << ',' << csvField(place->state) << ','
                << csvField(place->city) << ",\n";
            ++counts.written;
            if (!place->city.empty()) ++counts.withCity;
        }
    }
}

void printSummary(const Counts& counts) {
    std::cerr << "blocks enumerated: " << counts.blocks << "\n"
              << "valid blocks: " << counts.valid << "\n"
              << "rows written: " << counts.written << " (with a city: " << counts.withCity
              << ")\n"
              << "valid blocks left out, by description:\n";
    for (const auto& [description, blocks] : counts.skipped) {
        std::cerr << "  " << blocks << "\t" << (description.empty() ? "(none)" : description)
                  << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: " << argv[0] << " [output.csv]\n";
        return 2;
    }
    Counts counts;
    if (argc == 2) {
        // Written beside the target first so that a failed run never leaves half a table.
        const std::string target = argv[1];
        const std::string partial = target + ".partial";
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "cannot write " << partial << "\n";
            return 1;
        }
        writeTable(file, counts);
        file.close();
        if (!file || std::rename(partial.c_str(), target.c_str()) != 0) {
            std::cerr << "cannot write " << target << "\n";
            std::remove(partial.c_str());
            return 1;
        }
    } else {
        writeTable(std::cout, counts);
        std::cout.flush();
        if (!std::cout) return 1;
    }
    printSummary(counts);
    return 0;
}
