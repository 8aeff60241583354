#pragma once

#include <optional>
#include <string>

// Where a block of numbers is registered, in the terms of the reference table.
struct Place {
    std::string state;  // two-letter state, district, territory or province code
    std::string city;   // empty when the source names only the state
};

// Reads one English geocoder description of a +1 number. "City, ST" gives both parts;
// the name of a single state, territory or province gives its code and no city.
// Anything else (a country, several provinces at once, a bare place name we cannot
// place) gives nothing, so the block is left out of the table.
std::optional<Place> placeFromDescription(const std::string& description);

// True for the two-letter codes of the states, territories and provinces named above.
bool isKnownStateCode(const std::string& code);
