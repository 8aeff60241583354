#pragma once
// The kept rows of one run in compact form. Immutable once built; a run or a clear
// replaces the whole object, an export shares it (a shared_ptr copy is the "copy").
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "input_file.h"
#include "records.h"
#include "reference_table.h"

namespace tessaly {

enum class RowKind : uint8_t { Invalid, Unknown, Matched };

// One kept row as the export and the statistics read it. Kind and entry follow from the
// digits and the table (rowOfNumber), so a reader that knows the digits needs only the text.
struct RowView {
  std::string_view raw;   // the number cell as read, trimmed; original bytes
  RowKind kind;
  uint64_t digits;        // the ten digits as an integer; 0 when invalid
  uint32_t entry;         // reference entry index when matched, else ReferenceTable::kNoEntry
};

// The row of a cell and its digits (0: invalid) over `table`.
inline RowView rowOfNumber(const ReferenceTable& table, std::string_view raw, uint64_t digits) {
  RowView view{raw, RowKind::Invalid, 0, ReferenceTable::kNoEntry};
  if (digits != 0) {
    view.digits = digits;
    view.entry = table.findBlock(blockOf(digits));
    view.kind = view.entry == ReferenceTable::kNoEntry ? RowKind::Unknown : RowKind::Matched;
  }
  return view;
}

// The input file behind a run's rows, for an export that writes their own cells: the file
// as it was read, whether it is TXT (a line a cell, fields cut at tabs) or CSV, and the run's
// names for every column of its widest row.
struct RecordSource {
  std::string path;
  FileStamp stamp;
  bool txt = false;
  std::vector<std::string> columns;
  char delimiter() const { return txt ? '\t' : ','; }
};

class RetainedResults {
 public:
  virtual ~RetainedResults() = default;
  virtual size_t size() const = 0;
  virtual RowView row(size_t i) const = 0;
  // row(indices[k]) into out[k]. Readers that go through many rows take them a batch at a
  // time: one call instead of one a row, and a store can overlap the batch's cache misses.
  virtual void rows(std::span<const uint64_t> indices, RowView* out) const;
  // row(first + k) into out[k] for k < count: a sequential read, cheaper than by index.
  virtual void rowRange(size_t first, size_t count, RowView* out) const;
  // The digits of rows [first, first + count), 0 for an invalid row: less to read for a
  // caller that needs no more.
  virtual void digitsRange(size_t first, size_t count, uint64_t* out) const;
  // Only the cells of rows(indices): less to read for a caller that knows the digits.
  virtual void raws(std::span<const uint64_t> indices, std::string_view* out) const;
  // Hints that rows(indices), or raws(indices), will be asked for soon, so their memory can
  // be fetched meanwhile.
  virtual void prefetch(std::span<const uint64_t>) const {}
  virtual void prefetchRaws(std::span<const uint64_t> indices) const { prefetch(indices); }
  // The table the entry indexes point into; kept alive by these results.
  virtual const ReferenceTable& table() const = 0;
  // The input behind the rows when the run kept where their records are; else null.
  virtual const RecordSource* source() const { return nullptr; }
  // Offsets in the input at which the records of rows(indices) begin (a line start at or
  // before the record); only where source() is not null.
  virtual void places(std::span<const uint64_t> indices, uint64_t* out) const;
};

using SharedResults = std::shared_ptr<const RetainedResults>;

// Field values of a row, as the bridge records and the export files show them.
std::string_view regionOf(const RetainedResults&, const RowView&);   // state, "未识别" or "无效"
std::string_view cityOf(const RetainedResults&, const RowView&);     // empty unless matched
std::string_view carrierOf(const RetainedResults&, const RowView&);  // empty unless matched
std::string_view statusOf(const RowView&);  // "识别成功", "未识别" or "无效号码"
// Writes the ten digits of `digits` into out[0..9].
void writeDigits(uint64_t digits, char* out);
std::string standardOf(const RowView&);     // "+1" + ten digits, or empty
std::string npaNxxOf(const RowView&);       // "NPA-NXX", or empty
// Without original columns; its Raw refers to the cell in `results`, which it keeps alive.
ProcessedRow toProcessedRow(const SharedResults& results, const RowView&);

}  // namespace tessaly
