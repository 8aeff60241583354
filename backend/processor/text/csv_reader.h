#pragma once
// A strict CSV reader over a buffer held in memory: RFC 4180 quoting, a choosable delimiter,
// any number of fields per record, empty lines skipped, leading blanks kept. Its error texts
// name the line and the byte column of the fault.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

inline constexpr const char* kErrBareQuote = "bare \" in non-quoted-field";
inline constexpr const char* kErrQuote = "extraneous or missing \" in quoted-field";

class CsvReader {
 public:
  enum class Status { Record, End, Error };

  CsvReader(std::string_view data, char delimiter) : data_(data), delimiter_(delimiter) {}

  // Continues at `offset`, which must be the start of a line, whose number is `line`.
  void seek(size_t offset, int64_t line) {
    pos_ = offset;
    line_ = line;
  }

  // Reads the next record, skipping empty lines. With a limit, a record that would start at
  // or after `limit` is not read: End is returned and the reader stays before it.
  Status next(size_t limit = SIZE_MAX);

  // The fields of the last record; valid until the next call.
  const std::vector<std::string_view>& fields() const { return fields_; }
  // Offset just past the last record and its line end.
  size_t offset() const { return pos_; }
  // Number of the line the reader is on (counted from 1).
  int64_t line() const { return line_; }
  // Line on which the last record began.
  int64_t recordLine() const { return recordLine_; }
  const std::string& error() const { return error_; }

 private:
  struct Unescaped {  // a field whose text was rebuilt in scratch_
    size_t field;
    size_t begin;
    size_t length;
  };

  Status fail(int64_t line, int64_t column, const char* what);
  bool atEnd(size_t p) const { return p >= data_.size(); }
  // True when the bytes at p end the line: "\n", "\r\n", the end, or a final "\r".
  bool atLineEnd(size_t p) const;
  // Moves past the line end at p.
  void skipLineEnd(size_t& p);

  std::string_view data_;
  char delimiter_;
  size_t pos_ = 0;
  int64_t line_ = 1;
  int64_t recordLine_ = 0;
  std::vector<Unescaped> unescaped_;
  std::vector<std::string_view> fields_;
  std::string scratch_;
  std::string error_;
};

}  // namespace tessaly
