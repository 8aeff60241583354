#include "original_cells.h"

#include <algorithm>

#include "csv_field.h"
#include "csv_reader.h"
#include "input_rows.h"
#include "record_window.h"
#include "two_threads.h"

namespace tessaly {
namespace {

// The file is read in windows of this size (plus a little, for the last records of a window
// to end in it): each window once per batch, for all of the batch's rows that begin in it.
constexpr int kWindowShift = 22;
constexpr size_t kWindowBytes = size_t{1} << kWindowShift;
constexpr size_t kWindowSlack = size_t{64} << 10;
// A window with fewer rows than this has its records read one at a time, in reads this
// large at first: a small state's rows are spread thin over a large file.
constexpr size_t kFewRows = 32;
constexpr size_t kAloneBytes = size_t{16} << 10;
// Batches with fewer rows are read on one thread.
constexpr size_t kParallelRows = size_t{1} << 14;
// Places are asked for this many rows at a time.
constexpr size_t kPlaceStep = 4096;

}  // namespace

char* OriginalCells::Arena::room(size_t n) {
  if (capacity_ - size_ < n) {
    const size_t capacity = std::max({size_ + n, 2 * capacity_, size_t{1} << 20});
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

OriginalCells::OriginalCells(const RetainedResults& results, std::unique_ptr<InputFile> file)
    : results_(results), source_(*results.source()), file_(std::move(file)), arenas_(2) {
  for (const std::string& name : source_.columns) {
    std::string field(fieldRoom(name), '\0');
    field.resize(static_cast<size_t>(putField(field.data(), name) - field.data()));
    header_ += ',';
    header_ += field;
  }
}

Result<std::unique_ptr<OriginalCells>> OriginalCells::open(const RetainedResults& results) {
  using R = Result<std::unique_ptr<OriginalCells>>;
  const RecordSource* source = results.source();
  if (!source) return R::fail(kErrNoOriginalColumns);
  auto opened = InputFile::open(source->path);
  if (!opened) return R::fail(opened.error);
  if (!((*opened.value)->stamp() == source->stamp)) return R::fail(kErrInputChanged);
  return R::ok(std::unique_ptr<OriginalCells>(new OriginalCells(results, std::move(*opened.value))));
}

bool OriginalCells::put(size_t position, const std::vector<std::string_view>& fields, size_t arenaIndex,
                        std::string& scratch) {
  Arena& arena = arenas_[arenaIndex];
  const size_t begin = arena.size();
  if (source_.txt) {
    const std::string_view cell = txtCell(fields, scratch);
    char* p = arena.room(fieldRoom(cell) + 1);
    *p++ = ',';
    arena.setEnd(putField(p, cell));
  } else {
    const size_t width = source_.columns.size();
    if (fields.size() > width) return false;
    size_t room = width;
    for (const std::string_view field : fields) room += fieldRoom(field);
    char* p = arena.room(room);
    for (const std::string_view field : fields) {
      *p++ = ',';
      p = putField(p, field);
    }
    for (size_t i = fields.size(); i < width; ++i) *p++ = ',';
    arena.setEnd(p);
  }
  cells_[position] = {begin, static_cast<uint32_t>(arena.size() - begin), static_cast<uint32_t>(arenaIndex)};
  return true;
}

MaybeError OriginalCells::readWindows(size_t windowFirst, size_t windowLast, size_t arenaIndex) {
  arenas_[arenaIndex].clear();
  const size_t size = file_->data().size();
  // Read, not touched through the mapping: its pages would stay counted as ours.
  RecordWindow alone(*file_, source_.path, source_.delimiter, nullptr, kAloneBytes);
  std::string buffer;
  std::string scratch;
  CsvReader reader({}, source_.delimiter);
  // The record at `place` read by itself, for a window of few rows or one that ends inside it.
  auto readAlone = [&](size_t position, uint64_t place) -> MaybeError {
    alone.seek(place, 1);
    if (alone.next() != CsvReader::Status::Record) {
      // A read that failed says so; a record that no longer parses means another file.
      const std::string& error = alone.error();
      return error.rfind("read ", 0) == 0 ? error : std::string(kErrInputChanged);
    }
    if (!put(position, alone.fields(), arenaIndex, scratch)) return kErrInputChanged;
    return std::nullopt;
  };

  for (size_t w = windowFirst; w < windowLast; ++w) {
    const size_t first = windowStarts_[w];
    const size_t last = windowStarts_[w + 1];
    if (first == last) continue;
    const size_t windowBase = w << kWindowShift;
    std::string_view view;
    if (last - first >= kFewRows) {
      const size_t n = std::min(size - windowBase, kWindowBytes + kWindowSlack);
      if (buffer.size() < n) buffer.resize(n);
      const auto got = file_->readAt(windowBase, buffer.data(), n);
      if (!got) return "read " + source_.path + ": " + got.error;
      if (*got.value < n) return kErrInputChanged;
      size_t end = n;
      // Whole lines only, but at the end of the file: a record cut at the window's end is read alone.
      if (windowBase + n < size) {
        while (end > 0 && buffer[end - 1] != '\n') --end;
      }
      view = std::string_view(buffer.data(), end);
      reader = CsvReader(view, source_.delimiter);
    }
    for (size_t k = first; k < last; ++k) {
      const uint32_t position = order_[k];
      const uint64_t place = places_[position];
      if (place - windowBase < view.size()) {
        reader.seek(place - windowBase, 1);
        if (reader.next() == CsvReader::Status::Record) {
          if (!put(position, reader.fields(), arenaIndex, scratch)) return kErrInputChanged;
          continue;
        }
      }
      if (MaybeError error = readAlone(position, place)) return error;
    }
  }
  return std::nullopt;
}

MaybeError OriginalCells::load(std::span<const std::span<const RowIndex>> pieces, bool keyed) {
  size_t n = 0;
  for (const auto& piece : pieces) n += piece.size();
  places_.resize(n);
  cells_.resize(n);
  size_t at = 0;
  RowIndex indices[kPlaceStep];
  for (const auto& piece : pieces) {
    for (size_t base = 0; base < piece.size(); base += kPlaceStep) {
      const size_t m = std::min(kPlaceStep, piece.size() - base);
      std::span<const RowIndex> rows = piece.subspan(base, m);
      if (keyed) {
        for (size_t j = 0; j < m; ++j) indices[j] = indexOfKeyed(rows[j]);
        rows = std::span<const RowIndex>(indices, m);
      }
      results_.places(rows, places_.data() + at);
      at += m;
    }
  }

  // The batch's rows by the window their record begins in: a counting sort.
  const size_t size = file_->data().size();
  const size_t windows = (size >> kWindowShift) + 1;
  windowStarts_.assign(windows + 1, 0);
  for (const uint64_t place : places_) {
    if (place >= size) return kErrInputChanged;
    ++windowStarts_[(place >> kWindowShift) + 1];
  }
  for (size_t w = 0; w < windows; ++w) windowStarts_[w + 1] += windowStarts_[w];
  std::vector<size_t> fill(windowStarts_.begin(), windowStarts_.end() - 1);
  order_.resize(n);
  for (size_t p = 0; p < n; ++p) order_[fill[places_[p] >> kWindowShift]++] = static_cast<uint32_t>(p);

  // Two workers, each a run of windows holding about half the rows.
  const size_t middle = static_cast<size_t>(
      std::lower_bound(windowStarts_.begin(), windowStarts_.end(), n / 2) - windowStarts_.begin());
  const size_t split = std::min(middle, windows);
  MaybeError errors[2];
  forBoth(2, secondThreadPays(n, kParallelRows), [&](size_t part) {
    errors[part] = part == 0 ? readWindows(0, split, 0) : readWindows(split, windows, 1);
  });
  if (errors[0]) return errors[0];
  return errors[1];
}

}  // namespace tessaly
