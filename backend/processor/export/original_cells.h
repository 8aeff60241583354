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
#include "reserved_array.h"
#include "spare_memory.h"
#include "result.h"
#include "retained_results.h"
#include "work_pool.h"

namespace tessaly {

inline constexpr const char* kErrNoOriginalColumns = "处理时未保留原始列";
inline constexpr const char* kErrInputChanged = "输入文件在处理后已更改，请重新处理";
// Rows whose own cells are read back and held at once: a few dozen megabytes.
inline constexpr size_t kCellBatchRows = size_t{1} << 20;

class OriginalCells {
 public:
  // The cells of one batch of rows, each row's already written as the fields that follow its
  // seven columns.
  class Batch {
   public:
    // Row k of the batch: "," before each cell, an empty one for each column the row lacks,
    // so that every record has as many fields as the header.
    std::string_view fieldsOf(size_t k) const { return {cells_[k].data, cells_[k].length}; }
    // Rows are written in batch order and their fields lie in file order: asked for a few
    // rows ahead, the misses overlap the writing.
    void prefetch(size_t k) const {
      if (k >= cells_.size()) return;
      __builtin_prefetch(cells_[k].data);
    }

   private:
    friend class OriginalCells;
    struct Cells {
      const char* data;
      size_t length;
    };
    // A row with where its record begins: a window's rows are then read in one sequential
    // pass, not with a cache miss each.
    struct Placed {
      uint64_t place;
      uint64_t position;  // in the batch
    };

    ReservedArray<Cells> cells_;              // in batch order
    std::vector<ReservedArray<char>> arenas_;  // one per worker, reserved for its worst case
  };

  // Opens the input behind `results` again. Fails with kErrNoOriginalColumns when the run
  // kept no places, kErrInputChanged when the file is not the one the run read (size, time
  // of the last write or identity differ), or the system's text when it cannot be opened.
  // Large arrays come from `spare` when given. A batch is read on up to `threads` threads
  // (0: the cores this process may run on).
  static Result<std::unique_ptr<OriginalCells>> open(const RetainedResults& results,
                                                      std::shared_ptr<SpareMemory> spare = nullptr,
                                                      unsigned threads = 0);

  // The header fields after the seven: "," and a name for every column.
  const std::string& headerFields() const { return header_; }

  // Reads the cells of the rows of `pieces`, in that order (indices into the results, or
  // KeyedRow values when `keyed`), into `batch`, replacing what it held. Fails with
  // kErrInputChanged when a record is no longer where the run found it, or the system's
  // text of a failed read. Batches may be loaded while others are read.
  MaybeError load(Batch& batch, std::span<const std::span<const RowIndex>> pieces, bool keyed) const;

 private:
  OriginalCells(const RetainedResults& results, std::unique_ptr<InputFile> file, std::shared_ptr<SpareMemory> spare,
                unsigned threads);
  // Reads `rows`, which lie in windows from `windowFirst` on, into `arena`, with the window
  // buffer of worker `part`.
  MaybeError readWindows(Batch& batch, std::span<const Batch::Placed> rows, size_t windowFirst,
                         ReservedArray<char>& arena, size_t part) const;
  // Writes the fields of the batch's row at `position` into `arena`; false when the record
  // has more fields than the run saw in any.
  bool put(Batch& batch, size_t position, const std::vector<std::string_view>& fields, ReservedArray<char>& arena,
           std::string& scratch) const;

  const RetainedResults& results_;
  const RecordSource& source_;
  std::unique_ptr<InputFile> file_;
  std::shared_ptr<SpareMemory> spare_;
  // The batch's readers, on the thread that loads it (one batch is loaded at a time).
  mutable WorkPool pool_;
  std::string header_;
  // Each worker's window, kept from one batch to the next (one batch is read at a time).
  mutable std::vector<std::string> windowBuffers_;
};

}  // namespace tessaly
