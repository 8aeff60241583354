#pragma once

#include <map>
#include <string>

#include "table_builder.h"

struct GeocoderCounts {
    long blocks = 0;
    long valid = 0;
    long withCity = 0;
    std::map<std::string, long> skipped;  // description -> valid blocks left out
};

// Every block 200-999 / 200-999 that libphonenumber calls valid and its English geocoder
// places in a state, territory or province (see placeFromDescription).
GeocodedPlaces geocoderPlaces(GeocoderCounts& counts);
