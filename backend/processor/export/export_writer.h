#pragma once
// The TXT and CSV writers of export files.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "export_order.h"
#include "progress.h"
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

// writeRows for many files of the same results in a row, sharing one output buffer and the
// encoded per-entry fields.
class RowWriter {
 public:
  explicit RowWriter(const RetainedResults& results);
  ~RowWriter();
  // progress (may be null) counts the rows written; when it is cancelled the writing stops
  // with kErrCancelled, leaving the file as far as it got.
  MaybeError write(const std::string& path, std::span<const RowIndex> rows, std::string_view format,
                   Progress* progress = nullptr);

  class MiddleFields;

 private:
  const RetainedResults& results_;
  std::unique_ptr<char[]> buffer_;
  std::unique_ptr<MiddleFields> middle_;
};

}  // namespace tessaly
