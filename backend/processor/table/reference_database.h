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

// The built-in table used when no reference file can be opened.
extern const std::string_view sampleDatabase;

// Each header cell, trimmed and lower-cased, to its position; a later cell of the same name wins.
std::unordered_map<std::string, size_t> headerIndex(const std::vector<std::string_view>& cells);

// Fills `table` from CSV text; errors are the CSV reader's, "EOF" for text without a record.
MaybeError readReferenceTable(std::string_view text, ReferenceTable& table);

}  // namespace tessaly
