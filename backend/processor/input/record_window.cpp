#include "record_window.h"

#include <algorithm>
#include <cstring>

#include "input_rows.h"
#include "platform.h"

namespace tessaly {

RecordWindow::RecordWindow(const InputFile& file, std::string path, char delimiter,
                           std::shared_ptr<SpareMemory> spare, size_t windowBytes)
    : file_(file),
      path_(std::move(path)),
      delimiter_(delimiter),
      spare_(std::move(spare)),
      windowBytes_(std::max<size_t>(windowBytes, 1)),
      firstWindowBytes_(windowBytes_),
      reader_({}, delimiter),
      size_(file.data().size()) {}

void RecordWindow::seek(size_t offset, int64_t line, size_t limit) {
  base_ = offset;
  line_ = line;
  limit_ = limit;
  loaded_ = false;
  reader_ = CsvReader({}, delimiter_);
}

std::optional<size_t> RecordWindow::fileOffsetOf(std::string_view field) const {
  const char* begin = buffer_.data();
  if (!loaded_ || !begin || field.data() < begin || field.data() + field.size() > begin + viewEnd_)
    return std::nullopt;
  return base_ + static_cast<size_t>(field.data() - begin);
}

void RecordWindow::letGo() {
  seek(offset(), line(), limit_);
  buffer_ = ReservedArray<char>();
  windowBytes_ = firstWindowBytes_;  // grown for the record let go
}

bool RecordWindow::load() {
  for (;;) {
    const size_t n = std::min(windowBytes_, size_ - base_);
    if (buffer_.size() < n) {
      // A window grown for one long record goes back to the system when done with, not to
      // the spare pages: kept, each doubling would stay resident on top of the next.
      const bool grown = windowBytes_ > firstWindowBytes_;
      buffer_.assignZeros(std::max(n, std::min(windowBytes_, size_)), grown ? nullptr : spare_);
      // Filled whole by one read: huge pages take far fewer faults to fill.
      if (grown) platform::adviseHugePages(buffer_.data(), buffer_.size());
    }
    auto got = file_.readAt(base_, buffer_.data(), n);
    if (!got) {
      error_ = "read " + path_ + ": " + got.error;
      return false;
    }
    if (*got.value < n) {
      error_ = truncatedWhileReadError(path_);
      return false;
    }
    atEnd_ = base_ + n == size_;
    viewEnd_ = n;
    if (!atEnd_) {
      // The reader sees whole lines; what follows the last line feed comes with the next window.
      const char* data = buffer_.data();
      size_t end = n;
      while (end > 0 && data[end - 1] != '\n') --end;
      if (end == 0) {  // one line longer than the window
        windowBytes_ *= 2;
        continue;
      }
      viewEnd_ = end;
    }
    reader_ = CsvReader(std::string_view(buffer_.data(), viewEnd_), delimiter_);
    reader_.seek(0, line_);
    loaded_ = true;
    return true;
  }
}

CsvReader::Status RecordWindow::next() {
  for (;;) {
    if (base_ >= size_ || base_ >= limit_) return CsvReader::Status::End;
    if (!loaded_ && !load()) return CsvReader::Status::Error;
    const size_t before = reader_.offset();
    const int64_t lineBefore = reader_.line();
    const size_t limit = limit_ == SIZE_MAX ? SIZE_MAX : limit_ - base_;
    const CsvReader::Status status = reader_.next(limit);
    if (status == CsvReader::Status::Record) return status;
    if (status == CsvReader::Status::End) {
      if (atEnd_ || reader_.offset() < viewEnd_) return status;  // the end, or the limit
      base_ += reader_.offset();  // the window is used up
      line_ = reader_.line();
      loaded_ = false;
      continue;
    }
    // A quoted field that runs past the window's last line is cut there, not ill-formed:
    // read the record again in a window that starts with it (twice as large if it did).
    if (!atEnd_ && reader_.offset() == viewEnd_) {
      if (before == 0) windowBytes_ *= 2;
      base_ += before;
      line_ = lineBefore;
      loaded_ = false;
      continue;
    }
    error_ = reader_.error();
    return status;
  }
}

}  // namespace tessaly
