#pragma once
// Reading the NPA-NXX reference table from CSV text.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>


#include "reference_table.h"
#include "result.h"

namespace tessaly {

inline constexpr const char* kDatabaseFileDated = "api-interface-database-20260720.csv";
inline constexpr const char* kDatabaseFileSample = "api-interface-database-sample.csv";
// The table the user made from the administrators' reports, in the user's data folder.
inline constexpr const char* kUserTableFile = "reference-table.csv";

// The built-in table used when no reference file can be opened.
extern const std::string_view sampleDatabase;

// Each header cell, trimmed and lower-cased, to its position; a later cell of the same name wins.
std::unordered_map<std::string, size_t> headerIndex(const std::vector<std::string_view>& cells);

// A header cell "as of YYYY-MM-DD" dates the table's data. It is a column no row fills, so a
// reader that knows only the five names passes over it, and the date travels with the file.
inline constexpr std::string_view kDataDatePrefix = "as of ";

// The date of a header cell "as of YYYY-MM-DD" (case and surrounding blanks aside); empty
// for any other cell.
std::string dataDateOf(std::string_view cell);

// The date of a table's header ("" when it carries none), its rows not read.
std::string tableDataDate(std::string_view text);

// Fills `table` from CSV text; errors are the CSV reader's, "EOF" for text without a record.
// `dataDate` (may be null) gets the header's date, or stays empty when it has none.
MaybeError readReferenceTable(std::string_view text, ReferenceTable& table, std::string* dataDate = nullptr);

}  // namespace tessaly
