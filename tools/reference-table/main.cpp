// Writes the NPA-NXX reference table (npa,nxx,state,city,carrier) from the numbering
// administrators' reports in sources/ and the offline geocoding data of libphonenumber.
//
//   reference-table [--sources DIR] [output.csv]
//
// Standard output when no path is given. A summary with the counts that data/README.md
// quotes goes to standard error.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "geocoder_places.h"
#include "reports.h"
#include "table_builder.h"

namespace {

void printKind(const char* label, const TableCounts::Kind& kind) {
    std::cerr << "  " << label << ": " << kind.codes << " codes, " << kind.rateCenters
              << " rate centers\n";
}

void printSummary(const Report& nanpa, const Report& cnac, const GeocoderCounts& geocoder,
                  const Table& table) {
    const TableCounts& counts = table.counts;
    std::cerr << "table as of " << table.date << "\n"
              << "NANPA report of " << nanpa.date << ": " << nanpa.rows << " codes, "
              << nanpa.assigned.size() << " named with a company and a rate center\n"
              << "CNAC report of " << cnac.date << ": " << cnac.rows << " codes, "
              << cnac.assigned.size() << " named with a company, an exchange area and a province\n"
              << "geocoder: " << geocoder.valid << " valid blocks of " << geocoder.blocks
              << ", " << geocoder.withCity << " placed in a city\n"
              << "rows: " << counts.rows << " (with a city: " << counts.withCity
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
              << counts.suffixedCodes << " codes)\n"
              << "valid blocks the geocoder places nowhere, by description:\n";
    for (const auto& [description, blocks] : geocoder.skipped) {
        std::cerr << "  " << blocks << "\t" << (description.empty() ? "(none)" : description)
                  << "\n";
    }
}

int usage(const char* program) {
    std::cerr << "usage: " << program << " [--sources DIR] [output.csv]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sources = TESSALY_REFERENCE_SOURCES;
    std::string target;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--sources" && i + 1 < argc) {
            sources = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && target.empty()) {
            target = argument;
        } else {
            return usage(argv[0]);
        }
    }

    Report nanpa, cnac;
    try {
        nanpa = readNanpaReport(readSource(sources + "/" + kNanpaFile));
        cnac = readCnacReport(readSource(sources + "/" + kCnacFile));
    } catch (const std::exception& error) {
        std::cerr << "reference-table: " << error.what() << "\n";
        return 1;
    }
    GeocoderCounts geocoderCounts;
    const Table table = buildTable(geocoderPlaces(geocoderCounts), nanpa, cnac);

    if (target.empty()) {
        writeTable(std::cout, table);
        std::cout.flush();
        if (!std::cout) return 1;
    } else {
        // Written beside the target first so that a failed run never leaves half a table.
        const std::string partial = target + ".partial";
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "cannot write " << partial << "\n";
            return 1;
        }
        writeTable(file, table);
        file.close();
        if (!file || std::rename(partial.c_str(), target.c_str()) != 0) {
            std::cerr << "cannot write " << target << "\n";
            std::remove(partial.c_str());
            return 1;
        }
    }
    printSummary(nanpa, cnac, geocoderCounts, table);
    return 0;
}
