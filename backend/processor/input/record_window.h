#pragma once
// The CSV records of an input file read through a window: bytes are copied in with reads
// into one buffer that is used again, never touched page by page through a mapping (which
// costs several times more per byte here, and leaves the file's pages counted as ours).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv_reader.h"
#include "input_file.h"
#include "reserved_array.h"
#include "spare_memory.h"

namespace tessaly {

class RecordWindow {
 public:
  // Bytes a window holds at first; it doubles for a record that does not fit.
  static constexpr size_t kWindowBytes = size_t{4} << 20;

  // `path` names the file in error texts. `spare` (may be null) lends the buffer.
  RecordWindow(const InputFile& file, std::string path, char delimiter, std::shared_ptr<SpareMemory> spare,
               size_t windowBytes = kWindowBytes);

  // Continues at `offset`, the start of line `line`; a record that would start at or after
  // `limit` is not read.
  void seek(size_t offset, int64_t line, size_t limit = SIZE_MAX);

  // As CsvReader::next over the whole file. Error also covers a failed read and a file
  // cut short while read (truncatedWhileReadError).
  CsvReader::Status next();

  const std::vector<std::string_view>& fields() const { return reader_.fields(); }
  // Offset in the file just past the last record.
  size_t offset() const { return loaded_ ? base_ + reader_.offset() : base_; }
  // Line number just past the last record.
  int64_t line() const { return loaded_ ? reader_.line() : line_; }
  const std::string& error() const { return error_; }

  // Where in the file a field of the last record starts, when it is the file's bytes as they
  // are (not a quoted field rebuilt by the reader).
  std::optional<size_t> fileOffsetOf(std::string_view field) const;
  // Gives the buffer back; reading goes on after the last record, whose fields are gone.
  void letGo();

 private:
  bool load();

  const InputFile& file_;
  std::string path_;
  char delimiter_;
  std::shared_ptr<SpareMemory> spare_;
  size_t windowBytes_;
  const size_t firstWindowBytes_;
  ReservedArray<char> buffer_;
  CsvReader reader_;
  size_t size_;                // of the file when opened
  size_t base_ = 0;            // file offset of the window's first byte
  int64_t line_ = 1;           // line number at base_
  size_t limit_ = SIZE_MAX;
  size_t viewEnd_ = 0;         // bytes of the window the reader sees: whole lines only
  bool loaded_ = false;
  bool atEnd_ = false;         // the window reaches the end of the file
  std::string error_;
};

}  // namespace tessaly
