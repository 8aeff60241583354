#pragma once

#include <ostream>
#include <string_view>

#include "table_builder.h"

// The geocoder's places as the program ships them, so that a table can be built where
// libphonenumber is not installed. Runs of consecutive codes of one area code with one place:
//   npa,first_nxx,last_nxx,state,city
inline constexpr const char* kPlacesFile = "geocoder-places.csv";

void writePlaces(std::ostream& out, const GeocodedPlaces& places);

// Throws LayoutError naming `file` when the text is not such a list.
GeocodedPlaces readPlaces(std::string_view text, std::string_view file = kPlacesFile);
