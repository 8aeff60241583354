#pragma once
// The TXT and CSV writers of export files.
#include <span>
#include <string>
#include <string_view>

#include "export_order.h"
#include "original_cells.h"
#include "progress.h"
#include "result.h"
#include "retained_results.h"
#include "work_pool.h"

namespace tessaly {

// The standard number trimmed, without its leading "+": "1" and ten digits, or empty.
std::string exportNumber(const RowView& row);

// One file of an export: its path and its rows in export order, as indices into the results
// or, for a keyed export, as KeyedRow values.
struct ExportFile {
  std::string path;
  std::span<const RowIndex> rows;
};

// Writes the files: "txt" as one number per line, anything else as the seven-column CSV, then
// the row's time zone when `withTimeZone`, then the input's own cells when `cells` is given. A
// new file gets 0666 less the umask; an existing one is emptied. Large exports are formatted and
// written on the threads of `pool` (given), several files at once; each file is written from
// its start to its end, so what is on the disk is always a prefix of it.
// progress (may be null) counts the rows written and hears of each file (Started, Written).
// A cancel stops the writing with kErrCancelled: the files being written are removed
// (Removed), those complete stay. On a failed write the first error is returned and whatever
// the system accepted stays.
MaybeError writeFiles(const RetainedResults& results, std::span<const ExportFile> files, std::string_view format,
                      Progress* progress = nullptr, bool keyed = false, OriginalCells* cells = nullptr,
                      WorkPool* pool = nullptr, bool withTimeZone = false);

// writeFiles of one file, without progress.
MaybeError writeRows(const std::string& path, const RetainedResults& results, std::span<const RowIndex> rows,
                     std::string_view format, OriginalCells* cells = nullptr);

}  // namespace tessaly
