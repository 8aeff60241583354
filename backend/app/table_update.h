#pragma once
// A new reference table from the numbering administrators' reports, written into the user's
// data folder in the place of the one there, or nothing written at all.
#include <string>

#include "records.h"
#include "result.h"

namespace tessaly {

struct TableUpdate {
  std::string path;  // of the table written
  std::string date;  // of its data
};

// Reads the reports (the area-code report that came with the program when the request names
// none, and the geocoder's and the zones' places that came with it), builds the table
// and writes it as userTablePath(userFolder): beside it first, then renamed over it, so a
// failure half way leaves the table there untouched. `dateInUse` is the date of the table in
// use ("" when it carries none): reports older than it are refused, both dates named.
Result<TableUpdate> writeUserTable(const ReferenceUpdateRequest& request, const std::string& userFolder,
                                   const std::string& dateInUse);

}  // namespace tessaly
