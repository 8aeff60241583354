#pragma once
// The TXT and CSV writers of export files.
#include <span>
#include <string>
#include <string_view>

#include "export_order.h"
#include "result.h"
#include "retained_results.h"

namespace tessaly {

// The standard number trimmed, without its leading "+": "1" and ten digits, or empty.
std::string exportNumber(const RowView& row);

// Writes rows (indices into results) to path: "txt" as one number per line, anything else
// as the seven-column CSV. A new file gets 0666 less the umask; an existing one is emptied.
// On a failed write the error is returned and whatever the system accepted stays.
MaybeError writeRows(const std::string& path, const RetainedResults& results,
                     std::span<const RowIndex> rows, std::string_view format);

}  // namespace tessaly
