#include "original_cells.h"

#include <algorithm>
#include <utility>

#include "csv_field.h"
#include "csv_reader.h"
#include "input_rows.h"
#include "platform.h"
#include "record_window.h"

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
// Threads that read a batch, at most (the export's threads mostly wait for the batch meanwhile).
constexpr size_t kMostWorkers = 16;
// Places are asked for this many rows at a time.
constexpr size_t kPlaceStep = 4096;

}  // namespace

OriginalCells::OriginalCells(const RetainedResults& results, std::unique_ptr<InputFile> file,
                             std::shared_ptr<SpareMemory> spare, unsigned threads)
    : results_(results),
      source_(*results.source()),
      file_(std::move(file)),
      spare_(std::move(spare)),
      pool_(std::min<unsigned>(threads ? threads : platform::usableCores(), kMostWorkers)) {
  for (const std::string& name : source_.columns) {
    std::string field(fieldRoom(name), '\0');
    field.resize(static_cast<size_t>(putField(field.data(), name) - field.data()));
    header_ += ',';
    header_ += field;
  }
}

Result<std::unique_ptr<OriginalCells>> OriginalCells::open(const RetainedResults& results,
                                                           std::shared_ptr<SpareMemory> spare, unsigned threads) {
  using R = Result<std::unique_ptr<OriginalCells>>;
  const RecordSource* source = results.source();
  if (!source) return R::fail(kErrNoOriginalColumns);
  auto opened = InputFile::open(source->path);
  if (!opened) return R::fail(opened.error);
  if (!((*opened.value)->stamp() == source->stamp)) return R::fail(kErrInputChanged);
  return R::ok(std::unique_ptr<OriginalCells>(new OriginalCells(results, std::move(*opened.value), std::move(spare), threads)));
}

bool OriginalCells::put(Batch& batch, size_t position, const std::vector<std::string_view>& fields,
                        ReservedArray<char>& arena, std::string& scratch) const {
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
  batch.cells_[position] = {arena.data() + begin, arena.size() - begin};
  return true;
}

MaybeError OriginalCells::readWindows(Batch& batch, std::span<const Batch::Placed> rows, size_t windowFirst,
                                      ReservedArray<char>& arena, size_t part) const {
  const size_t size = file_->data().size();
  // Read, not touched through the mapping: its pages would stay counted as ours.
  RecordWindow alone(*file_, source_.path, source_.delimiter(), nullptr, kAloneBytes);
  std::string& buffer = windowBuffers_[part];
  std::string scratch;
  CsvReader reader({}, source_.delimiter());
  // The record at `place` read by itself, for a window of few rows or one that ends inside it.
  auto readAlone = [&](size_t position, uint64_t place) -> MaybeError {
    alone.seek(place, 1);
    if (alone.next() != CsvReader::Status::Record) {
      // A read that failed says so; a record that no longer parses means another file.
      const std::string& error = alone.error();
      return error.rfind("read ", 0) == 0 ? error : std::string(kErrInputChanged);
    }
    if (!put(batch, position, alone.fields(), arena, scratch)) return kErrInputChanged;
    return std::nullopt;
  };

  for (size_t first = 0, w = windowFirst; first < rows.size(); ++w) {
    size_t last = first;
    while (last < rows.size() && rows[last].place >> kWindowShift == w) ++last;
    if (last == first) continue;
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
      reader = CsvReader(view, source_.delimiter());
    }
    for (size_t k = first; k < last; ++k) {
      const auto [place, position] = rows[k];
      if (place - windowBase < view.size()) {
        reader.seek(place - windowBase, 1);
        if (reader.next() == CsvReader::Status::Record) {
          if (!put(batch, position, reader.fields(), arena, scratch)) return kErrInputChanged;
          continue;
        }
      }
      if (MaybeError error = readAlone(position, place)) return error;
    }
    first = last;
  }
  return std::nullopt;
}

MaybeError OriginalCells::load(Batch& batch, std::span<const std::span<const RowIndex>> pieces, bool keyed) const {
  size_t n = 0;
  for (const auto& piece : pieces) n += piece.size();
  const size_t size = file_->data().size();
  const size_t windows = (size >> kWindowShift) + 1;
  const size_t parts = n < kParallelRows ? 1 : pool_.threads();

  // The batch's rows by the window their record begins in: a counting sort, each part
  // counting and placing its own rows, so that the order is the one a single pass gives.
  ReservedArray<Batch::Placed> order;
  std::vector<size_t> starts(windows + 1, 0);
  {
    ReservedArray<uint64_t> places;
    places.assignZeros(n, spare_);
    std::vector<std::vector<size_t>> counts(parts, std::vector<size_t>(windows, 0));
    std::vector<char> outside(parts, 0);
    // Rows come in export order, so each place is looked up on its own: the lookups are
    // shared out, part p taking the batch's rows [n * p / parts, n * (p + 1) / parts).
    auto rangeOf = [&](size_t part) { return std::pair{n * part / parts, n * (part + 1) / parts}; };
    pool_.run(parts, [&](size_t part) {
      const auto [from, to] = rangeOf(part);
      RowIndex indices[kPlaceStep];
      size_t at = 0;  // the batch position of the piece's first row
      for (const auto& piece : pieces) {
        const size_t lo = std::max(from, at), hi = std::min(to, at + piece.size());
        for (size_t base = lo; base < hi; base += kPlaceStep) {
          const size_t m = std::min(kPlaceStep, hi - base);
          std::span<const RowIndex> rows = piece.subspan(base - at, m);
          if (keyed) {
            for (size_t j = 0; j < m; ++j) indices[j] = indexOfKeyed(rows[j]);
            rows = std::span<const RowIndex>(indices, m);
          }
          results_.places(rows, places.data() + base);
        }
        at += piece.size();
      }
      std::vector<size_t>& count = counts[part];
      for (size_t p = from; p < to; ++p) {
        if (places[p] >= size) {
          outside[part] = 1;
          return;
        }
        ++count[places[p] >> kWindowShift];
      }
    });
    for (const char o : outside) {
      if (o) return kErrInputChanged;
    }
    // Part p's rows of window w go after those of every window before w, and after the
    // earlier parts' rows of w.
    size_t next = 0;
    for (size_t w = 0; w < windows; ++w) {
      starts[w] = next;
      for (size_t part = 0; part < parts; ++part) next += std::exchange(counts[part][w], next);
    }
    starts[windows] = next;
    order.assignZeros(n, spare_);
    pool_.run(parts, [&](size_t part) {
      const auto [from, to] = rangeOf(part);
      std::vector<size_t>& fill = counts[part];
      for (size_t p = from; p < to; ++p) order[fill[places[p] >> kWindowShift]++] = {places[p], p};
    });
  }
  batch.cells_.assignZeros(n, spare_);

  // Workers each take a run of windows holding about as many rows; every window is read by
  // one of them, and only once.
  std::vector<size_t> splits{0};
  for (size_t k = 1; k < parts; ++k) {
    const size_t at = static_cast<size_t>(
        std::lower_bound(starts.begin(), starts.end(), n * k / parts) - starts.begin());
    splits.push_back(std::clamp(at, splits.back(), windows));
  }
  splits.push_back(windows);
  if (batch.arenas_.size() < parts) batch.arenas_.resize(parts);
  if (windowBuffers_.size() < parts) windowBuffers_.resize(parts);
  for (size_t part = 0; part < parts; ++part) {
    // Each row's record is its own stretch of the file; written out, its bytes at most
    // double, and each column adds a comma and two quotes.
    // Reserved for a batch of the usual size at once, so that later batches write over the
    // pages of the first rather than into fresh ones.
    const size_t rows = std::max(n, kCellBatchRows);
    const size_t worst = 2 * size + rows * (3 * source_.columns.size() + 3) + 64;
    ReservedArray<char>& arena = batch.arenas_[part];
    if (arena.capacity() < worst) arena.reserve(worst);  // resident pages come with use only
    arena.setEnd(arena.data());
  }

  std::vector<MaybeError> errors(parts);
  pool_.run(parts, [&](size_t part) {
    const size_t first = starts[splits[part]];
    errors[part] = readWindows(batch, std::span<const Batch::Placed>(order.data() + first, starts[splits[part + 1]] - first),
                               splits[part], batch.arenas_[part], part);
  });
  for (MaybeError& error : errors) {
    if (error) return error;
  }
  return std::nullopt;
}

}  // namespace tessaly
