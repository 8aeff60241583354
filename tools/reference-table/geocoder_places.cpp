// The geocoder's side of the table: where the offline geocoding data of libphonenumber
// places each block of the plan.

#include "geocoder_places.h"

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <cstdint>
#include <optional>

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

}  // namespace

GeocodedPlaces geocoderPlaces(GeocoderCounts& counts) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const PhoneNumberOfflineGeocoder geocoder;
    const icu::Locale english("en", "US");

    GeocodedPlaces places;
    for (int npa = kFirstCode; npa <= kLastCode; ++npa) {
        for (int nxx = kFirstCode; nxx <= kLastCode; ++nxx) {
            ++counts.blocks;
            const auto number = firstValidNumber(util, npa, nxx);
            if (!number) continue;
            ++counts.valid;
            const std::string description = geocoder.GetDescriptionForNumber(*number, english);
            auto place = placeFromDescription(description);
            if (!place) {
                ++counts.skipped[description];
                continue;
            }
            if (!place->city.empty()) ++counts.withCity;
            places.emplace(npa * 1000 + nxx, std::move(*place));
        }
    }
    return places;
}
