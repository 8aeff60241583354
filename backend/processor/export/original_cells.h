#pragma once
// The input's own cells of exported rows, read back from the input file the run read: a
// batch of rows at a time, each stretch of the file read once for all the batch's rows in
// it, and each row's cells kept already written as the CSV fields after its seven columns.
// The run keeps only where each record begins, so the cells cost memory only while written.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export_order.h"
#include "input_file.h"
#include "result.h"
#include "retained_results.h"

namespace tessaly {

inline constexpr const char* kErrNoOriginalColumns = "处理时未保留原始列";
inline constexpr const char* kErrInputChanged = "输入文件在处理后已更改，请重新处理";

class OriginalCells {
 public:
  // Opens the input behind `results` again. Fails with kErrNoOriginalColumns when the run
  // kept no places, kErrInputChanged when the file is not the one the run read (size, time
  // of the last write or identity differ), or the system's text when it cannot be opened.
  static Result<std::unique_ptr<OriginalCells>> open(const RetainedResults& results);

  // The header fields after the seven: "," and a name for every column.
  const std::string& headerFields() const { return header_; }

  // Reads the cells of the rows of `pieces`, in that order (indices into the results, or
  // KeyedRow values when `keyed`), replacing the batch before. Fails with kErrInputChanged
  // when a record is no longer where the run found it, or the system's text of a failed read.
  MaybeError load(std::span<const std::span<const RowIndex>> pieces, bool keyed);

  // Row k of the loaded batch: "," before each cell, an empty one for each column the row
  // lacks, so that every record has as many fields as the header.
  std::string_view fieldsOf(size_t k) const {
    const Cells& c = cells_[k];
    return arenas_[c.arena].view(c.begin, c.length);
  }

 private:
  struct Cells {
    uint64_t begin;
    uint32_t length;
    uint32_t arena;
  };
  // Bytes written through a pointer into room made beforehand, not zeroed first.
  class Arena {
   public:
    char* room(size_t n);
    void setEnd(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    std::string_view view(uint64_t begin, uint32_t length) const { return {data_.get() + begin, length}; }

   private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
  };

  OriginalCells(const RetainedResults& results, std::unique_ptr<InputFile> file);
  // Reads the rows of windows [windowFirst, windowLast) into arena `arena`.
  MaybeError readWindows(size_t windowFirst, size_t windowLast, size_t arena);
  // Writes the fields of the batch's row at `position` into arena `arena`; false when the
  // record has more fields than the run saw in any.
  bool put(size_t position, const std::vector<std::string_view>& fields, size_t arena, std::string& scratch);

  const RetainedResults& results_;
  const RecordSource& source_;
  std::unique_ptr<InputFile> file_;
  std::string header_;
  std::vector<uint64_t> places_;       // of the batch's rows, in batch order
  std::vector<uint32_t> order_;        // batch positions by window
  std::vector<size_t> windowStarts_;   // into order_, one past the last window too
  std::vector<Cells> cells_;
  std::vector<Arena> arenas_;
};

}  // namespace tessaly
