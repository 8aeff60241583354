// Writes the NPA-NXX reference table (npa,nxx,state,city,carrier,time_zone) from the numbering
// administrators' reports in sources/, the geocoder's places, which data/geocoder-places.csv
// holds as taken from the offline geocoding data of libphonenumber, and the places' time zones
// in data/zone-places.csv, taken from GeoNames.
//
//   reference-table [--sources DIR] [--places FILE | --from-geocoder] [--zone-places FILE] [output.csv]
//   reference-table --write-places output.csv
//   reference-table --write-zone-places output.csv
//   reference-table --zones
//
// Standard output when no path is given. A summary with the counts that data/README.md
// quotes goes to standard error. --write-places writes the places file itself from
// libphonenumber; --from-geocoder builds the table from libphonenumber directly;
// --write-zone-places writes the zone places from GeoNames' file in sources/; --zones lists
// every zone the table can name, whose files scripts/copy-zoneinfo copies into data/zoneinfo/.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "geocoder_places.h"
#include "geocoder_places_file.h"
#include "reports.h"
#include "table_builder.h"
#include "time_zones.h"

namespace {

// GeoNames' places of 500 people or more in the NANP countries, as committed in sources/.
constexpr const char* kGeoNamesFile = "cities500-NANP.tsv";

// The label is printed after a two-space indent, so a label that itself begins with two spaces,
// such as "  of those, ...", stands one step deeper and reads as a part of the line above it.
void printKind(const char* label, const TableCounts::Kind& kind) {
    std::cerr << "  " << label << ": " << kind.codes << " codes, " << kind.rateCenters
              << " rate centers\n";
}

// All of it goes to standard error, because standard output may be carrying the table itself. The
// geocoder argument is null when the places were read from a file: no library run has counted
// anything then, and both passages about the geocoder are left out.
void printSummary(const Report& nanpa, const Report& cnac, const GeocoderCounts* geocoder,
                  const Table& table) {
    const TableCounts& counts = table.counts;
    std::cerr << "time zones: " << counts.oneZone << " codes with one zone, " << counts.uncertainZone
              << " uncertain, " << counts.noZone << " none\n";
    for (const auto& [zone, codes] : counts.codesByZone) std::cerr << "  " << codes << "\t" << zone << "\n";
    std::cerr << "table as of " << table.date << "\n"
              << "NANPA report of " << nanpa.date << ": " << nanpa.rows << " codes, "
              << nanpa.assigned.size() << " named with a company and a rate center\n"
              << "CNAC report of " << cnac.date << ": " << cnac.rows << " codes, "
              << cnac.assigned.size() << " named with a company, an exchange area and a province\n";
    if (geocoder) {
        std::cerr << "geocoder: " << geocoder->valid << " valid blocks of " << geocoder->blocks << ", "
                  << geocoder->withCity << " placed in a city\n";
    }
    std::cerr << "rows: " << counts.rows << " (with a city: " << counts.withCity
              << ", with a carrier: " << counts.withCarrier << ")\n"
              << "  from NANPA: " << counts.fromNanpa << " (state taken from the geocoder for "
              << counts.nanpaStateFromGeocoder << ")\n"
              << "  from CNAC: " << counts.fromCnac << "\n"
              << "  from the geocoder alone: " << counts.geocoderOnly << "\n"
              << "NANPA rate centers as cities:\n";
    printKind("same letters as the geocoder's name", counts.sameAsGeocoder);
    printKind("abbreviations expanded", counts.expanded);
    printKind("abbreviated city and qualifier named by the geocoder's city", counts.qualified);
    printKind("left as published (title case)", counts.left);
    printKind("  of those, ten characters or a word without vowels", counts.leftCut);
    printKind("zone suffix dropped", counts.zoneDropped);
    std::cerr << "carriers: " << counts.carriers << " companies from " << counts.carrierSpellings
              << " published spellings, " << counts.suffixedSpellings << " of them with a state suffix ("
              << counts.suffixedCodes << " codes)\n";
    // The list of skipped descriptions has to stay last, since a run without geocoder counts ends
    // here.
    if (!geocoder) return;
    std::cerr << "valid blocks the geocoder places nowhere, by description:\n";
    // The map is ordered by description, so the list comes out the same way for the same data. A
    // block without any description has the empty string as its key and is shown as "(none)".
    for (const auto& [description, blocks] : geocoder->skipped) {
        std::cerr << "  " << blocks << "\t" << (description.empty() ? "(none)" : description)
                  << "\n";
    }
}

// Returns the exit status so that main can return the call directly: 2 stands for a wrong command
// line, 1 for a run that failed.
int usage(const char* program) {
    std::cerr << "usage: " << program
              << " [--sources DIR] [--places FILE | --from-geocoder] [--zone-places FILE] [output.csv]\n"
              << "       " << program << " --write-places output.csv\n"
              << "       " << program << " --write-zone-places output.csv\n"
              << "       " << program << " --zones\n";
    return 2;
}

// Written beside the target first so that a failed run never leaves half a file.
int writeFile(const std::string& target, const std::string& text) {
    // Same directory as the target, so the rename below does not have to cross file systems.
    const std::string partial = target + ".partial";
    // Binary mode keeps line ends exactly as the text has them, and truncation discards what an
    // interrupted run may have left under this name.
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) {
        std::cerr << "cannot write " << partial << "\n";
        return 1;
    }
    file << text;
    // Closing comes before the check because buffered text may be written only now; a full disk
    // would otherwise go unnoticed and the rename would publish a cut file.
    file.close();
    // The rename is tried only when the stream is still good, so after a failed write the existing
    // target keeps its old content. Either failure removes the partial file.
    if (!file || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::cerr << "cannot write " << target << "\n";
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sources = TESSALY_REFERENCE_SOURCES;
    std::string placesFile = TESSALY_PLACES_FILE;
    std::string zonePlacesFile = TESSALY_ZONE_PLACES_FILE;
    std::string target;
    // Several modes may be given together; the order of the checks after the loop decides. --zones
    // comes first, then --write-zone-places, then --write-places, and the table is built only when
    // none of them is set.
    bool fromGeocoder = false, writePlacesFile = false, writeZonePlacesFile = false, listZones = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that needs a value but stands last fails the i + 1 test, matches no later
        // branch because of its dash, and ends in usage. When a value is there it is taken as it
        // stands, even if it begins with a dash.
        if (argument == "--sources" && i + 1 < argc) {
            sources = argv[++i];
        } else if (argument == "--places" && i + 1 < argc) {
            placesFile = argv[++i];
        } else if (argument == "--zone-places" && i + 1 < argc) {
            zonePlacesFile = argv[++i];
        } else if (argument == "--zones") {
            listZones = true;
        } else if (argument == "--write-zone-places") {
            writeZonePlacesFile = true;
        } else if (argument == "--from-geocoder") {
            fromGeocoder = true;
        } else if (argument == "--write-places") {
            writePlacesFile = true;
        } else if (!argument.empty() && argument[0] != '-' && target.empty()) {
            // Only the first bare path is accepted. A second one, an empty argument or an unknown
            // option falls to the usage branch.
            target = argument;
        } else {
            return usage(argv[0]);
        }
    }
    // Unlike the table, these two outputs have no fallback to standard output, so a missing path
    // is refused before any work is done.
    if ((writePlacesFile || writeZonePlacesFile) && target.empty()) return usage(argv[0]);
    if (listZones) {
        try {
            for (const auto& zone : assignableZones(readZonePlaces(readSource(zonePlacesFile), zonePlacesFile))) {
                std::cout << zone << "\n";
            }
            return std::cout ? 0 : 1;
        } catch (const std::exception& error) {
            std::cerr << "reference-table: " << error.what() << "\n";
            return 1;
        }
    }
    if (writeZonePlacesFile) {
        try {
            // The input here is the GeoNames file under the sources directory; --zone-places has
            // no effect in this mode, and the result goes to the target path.
            const std::string geoNames = sources + "/" + kGeoNamesFile;
            const ZonePlaces zonePlaces = zonePlacesFromGeoNames(readSource(geoNames), kGeoNamesFile);
            // Formatted in memory first, so that writeFile is reached only with the complete text.
            std::ostringstream text;
            writeZonePlaces(text, zonePlaces);
            if (writeFile(target, text.str()) != 0) return 1;
            std::cerr << zonePlaces.size() << " places with their time zone\n";
            return 0;
        } catch (const std::exception& error) {
            std::cerr << "reference-table: " << error.what() << "\n";
            return 1;
        }
    }

    // Stays all zero when the places are read from a file, which is why printSummary is given a
    // null pointer in that case.
    GeocoderCounts geocoderCounts;
    GeocodedPlaces places;
    try {
        // Either flag makes the library the source, and a --places file is then not read.
        if (writePlacesFile || fromGeocoder) {
            places = geocoderPlaces(geocoderCounts);
        } else {
            places = readPlaces(readSource(placesFile), placesFile);
        }
    } catch (const std::exception& error) {
        std::cerr << "reference-table: " << error.what() << "\n";
        return 1;
    }
    // Finishes before the administrators' reports are opened, so this mode does not need them.
    if (writePlacesFile) {
        std::ostringstream text;
        writePlaces(text, places);
        if (writeFile(target, text.str()) != 0) return 1;
        // The two numbers differ by the valid blocks that geocoderPlaces counted under skipped,
        // those whose description gave no place.
        std::cerr << places.size() << " blocks placed, of " << geocoderCounts.valid << " valid\n";
        return 0;
    }

    // Declared outside the try block because the output and the summary below still use them.
    Report nanpa, cnac;
    Table table;
    try {
        const std::string nanpaPath = sources + "/" + kNanpaFile, cnacPath = sources + "/" + kCnacFile;
        nanpa = readNanpaReport(readSource(nanpaPath), kNanpaFile);
        cnac = readCnacReport(readSource(cnacPath), kCnacFile);
        const AreaCodeReport areaCodes = readAreaCodeReport(readSource(sources + "/" + kAreaCodeFile), kAreaCodeFile);
        const ZonePlaces zonePlaces = readZonePlaces(readSource(zonePlacesFile), zonePlacesFile);
        // Output starts only after this call has returned, so a source that cannot be read or is
        // refused leaves an existing target as it was.
        table = buildTable(places, nanpa, cnac, areaCodes, zonePlaces);
    } catch (const std::exception& error) {
        std::cerr << "reference-table: " << error.what() << "\n";
        return 1;
    }

    if (target.empty()) {
        writeTable(std::cout, table);
        // Flushing brings a failed write to light in the stream's state before the summary reports
        // a finished table.
        std::cout.flush();
        if (!std::cout) return 1;
    } else if (writeFile(target, tableText(table)) != 0) {
        return 1;
    }
    printSummary(nanpa, cnac, fromGeocoder ? &geocoderCounts : nullptr, table);
    return 0;
}
