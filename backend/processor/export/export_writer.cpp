#include "export_writer.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "csv_field.h"
#include "export_paths.h"
#include "original_cells.h"
#include "platform.h"
#include "work_pool.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

constexpr std::string_view kCsvHeader = "原始号码,标准号码,州/地区,号码登记城市,运营商,识别状态,NPA-NXX\n";
constexpr std::string_view kZoneHeader = ",time_zone";

// Rows formatted as one piece: a few hundred kilobytes, one write each, and the step at
// which progress is counted and a cancel is looked at.
constexpr size_t kTxtChunkRows = 32768;
constexpr size_t kCsvChunkRows = 8192;
// Formatted chunks waiting to be written, at most (three more than the formatting threads, if
// that is more); their buffers serve the whole export.
constexpr size_t kSlots = 6;
// Formatting threads, at most: past this the one writer is what the export waits for, and
// each thread holds its own encoded fields and adds a slot.
constexpr size_t kMostFormatters = 8;
// Rows a formatting thread takes at least.
constexpr size_t kParallelRows = size_t{1} << 16;

// Bytes of one chunk. Room is made once a row, then the row is written through a pointer.
class OutBuffer {
 public:
  char* room(size_t n) {
    if (capacity_ - size_ < n) grow(size_ + n);
    return data_.get() + size_;
  }
  void setEnd(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void clear() { size_ = 0; }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  void grow(size_t need) {
    const size_t capacity = std::max({need, 2 * capacity_, size_t{64} << 10});
    std::unique_ptr<char[]> bigger(new char[capacity]);
    if (size_) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Columns 3 to 6 of a record depend only on the row's reference entry (or on its kind), so
// each is encoded once per export and thread, not once per row.
class MiddleFields {
 public:
  explicit MiddleFields(const RetainedResults& results)
      : results_(results), slots_(size_t{results.table().entryCount()} + 2) {}

  std::string_view of(const RowView& row) {
    const size_t entries = slots_.size() - 2;
    const size_t slot = row.kind == RowKind::Unknown ? entries : row.kind == RowKind::Invalid ? entries + 1 : row.entry;
    Slot& s = slots_[slot];
    if (s.length == 0) {
      const std::string_view fields[] = {regionOf(results_, row), cityOf(results_, row), carrierOf(results_, row),
                                         statusOf(row)};
      size_t room = 0;
      for (std::string_view f : fields) room += fieldRoom(f) + 1;
      const size_t begin = text_.size();
      text_.resize(begin + room);
      char* p = text_.data() + begin;
      for (std::string_view f : fields) {
        p = putField(p, f);
        *p++ = ',';
      }
      s.begin = static_cast<uint32_t>(begin);
      s.length = static_cast<uint32_t>(p - (text_.data() + begin));
      text_.resize(begin + s.length);
    }
    return std::string_view(text_).substr(s.begin, s.length);
  }

 private:
  // One for every reference entry, so kept small; a table's texts are far below 4 GiB.
  struct Slot {
    uint32_t begin = 0;
    uint32_t length = 0;  // at least the four commas once encoded
  };
  const RetainedResults& results_;
  std::vector<Slot> slots_;
  std::string text_;
};

// Turns rows into the bytes of a file; one per thread.
class ChunkFormatter {
 public:
  // `headerMore`: the header fields after the seven, when rows carry their own cells.
  ChunkFormatter(const RetainedResults& results, bool txt, std::string_view headerMore = {}, bool withZone = false)
      : results_(results), txt_(txt), withZone_(withZone && !txt), headerMore_(headerMore) {
    if (!txt) middle_.emplace(results);
  }

  // rows: indices, or KeyedRow values when `keyed`. With `cells`, row j's own cells are
  // row `cellsFrom + j` of its loaded batch.
  void format(std::span<const RowIndex> rows, bool keyed, bool header, OutBuffer& out,
              const OriginalCells::Batch* cells = nullptr, size_t cellsFrom = 0) {
    out.clear();
    own_ = cells;
    ownFrom_ = cellsFrom;
    if (header) {
      // The seven names, the zone's, then those of the rows' own cells (none without them).
      const std::string_view seven = kCsvHeader.substr(0, kCsvHeader.size() - 1);
      const std::string_view zone = withZone_ ? kZoneHeader : std::string_view();
      char* p = putBytes(putBytes(putBytes(out.room(seven.size() + zone.size() + headerMore_.size() + 1), seven), zone),
                         headerMore_);
      *p++ = '\n';
      out.setEnd(p);
    }
    if (keyed && txt_) {
      formatKeyedLines(rows, out);
    } else if (keyed) {
      // The key holds the digits, and kind and entry follow from them: only the cells are read.
      RowIndex indices[kBatch];
      auto indicesAt = [&](size_t base, size_t n) {
        for (size_t j = 0; j < n; ++j) indices[j] = indexOfKeyed(rows[base + j]);
        return std::span<const RowIndex>(indices, n);
      };
      pipeline(
          rows.size(), cells_, [&](size_t base, size_t n) { results_.prefetchRaws(indicesAt(base, n)); },
          [&](size_t base, size_t n, std::string_view* cells) {
            results_.raws(indicesAt(base, n), cells);
            for (size_t j = 0; j < n; ++j) __builtin_prefetch(cells[j].data());
          },
          [&](size_t base, size_t n, const std::string_view* cells) {
            for (size_t j = 0; j < n; ++j) {
              const uint64_t key = digitsKeyOfKeyed(rows[base + j]);
              putRecord(out, rowOfNumber(results_.table(), cells[j], key ? key - 1 : 0), base + j);
            }
          });
    } else {
      pipeline(
          rows.size(), views_, [&](size_t base, size_t n) { results_.prefetch(rows.subspan(base, n)); },
          [&](size_t base, size_t n, RowView* views) {
            results_.rows(rows.subspan(base, n), views);
            for (size_t j = 0; j < n; ++j) {
              if (!txt_ || views[j].kind == RowKind::Invalid) __builtin_prefetch(views[j].raw.data());
            }
          },
          [&](size_t base, size_t n, const RowView* views) {
            for (size_t j = 0; j < n; ++j) {
              if (txt_) {
                putLine(out, views[j]);
              } else {
                putRecord(out, views[j], base + j);
              }
            }
          });
    }
  }

 private:
  static constexpr size_t kBatch = 32;
  static constexpr size_t kOwnAhead = 16;

  // Rows come in export order, scattered over memory. A pipeline of three batches: the rows
  // two batches ahead are asked for, the next batch is looked up and its texts asked for,
  // while this one is written, so the misses overlap the writing.
  template <class Item, class Ask, class LookUp, class Put>
  static void pipeline(size_t count, Item (&items)[2][kBatch], Ask ask, LookUp lookUp, Put put) {
    auto sizeAt = [count](size_t base) { return base < count ? std::min(kBatch, count - base) : 0; };
    ask(0, sizeAt(0));
    ask(kBatch, sizeAt(kBatch));
    lookUp(0, sizeAt(0), items[0]);
    for (size_t base = 0, k = 0; base < count; base += kBatch, k ^= 1) {
      ask(base + 2 * kBatch, sizeAt(base + 2 * kBatch));
      lookUp(base + kBatch, sizeAt(base + kBatch), items[k ^ 1]);
      put(base, sizeAt(base), items[k]);
    }
  }

  // A valid row's line needs only its digits, which the key holds; only the invalid rows,
  // a few, are read for their text.
  void formatKeyedLines(std::span<const RowIndex> rows, OutBuffer& out) {
    RowIndex invalid[kBatch];
    RowView* views = views_[0];
    for (size_t base = 0; base < rows.size(); base += kBatch) {
      const size_t n = std::min(kBatch, rows.size() - base);
      size_t invalidCount = 0;
      for (size_t j = 0; j < n; ++j) {
        if (digitsKeyOfKeyed(rows[base + j]) == 0) invalid[invalidCount++] = indexOfKeyed(rows[base + j]);
      }
      if (invalidCount) results_.rows(std::span<const RowIndex>(invalid, invalidCount), views);
      const RowView* nextInvalid = views;
      char* p = out.room(12 * n);
      for (size_t j = 0; j < n; ++j) {
        const uint64_t key = digitsKeyOfKeyed(rows[base + j]);
        if (key == 0) {
          out.setEnd(p);
          putLine(out, *nextInvalid++);
          p = out.room(12 * (n - j));
          continue;
        }
        p[0] = '1';
        writeDigits(key - 1, p + 1);
        p[11] = '\n';
        p += 12;
      }
      out.setEnd(p);
    }
  }

  // A valid row's number is "1" and the ten digits; an invalid row is written as read.
  static void putLine(OutBuffer& out, const RowView& row) {
    if (row.kind == RowKind::Invalid) {
      char* p = putBytes(out.room(row.raw.size() + 1), row.raw);
      *p++ = '\n';
      out.setEnd(p);
      return;
    }
    char* p = out.room(12);
    p[0] = '1';
    writeDigits(row.digits, p + 1);
    p[11] = '\n';
    out.setEnd(p + 12);
  }

  // The record of the chunk's row j: the seven columns, its zone and its own cells when asked for.
  void putRecord(OutBuffer& out, const RowView& row, size_t j) {
    putSeven(out, row);
    if (withZone_) putZone(out, row);
    if (!own_) return;
    own_->prefetch(ownFrom_ + j + kOwnAhead);
    const std::string_view more = own_->fieldsOf(ownFrom_ + j);
    // Over the line feed the seven columns end with.
    char* p = putBytes(out.room(more.size() + 1) - 1, more);
    *p++ = '\n';
    out.setEnd(p);
  }

  // Zone names need no quotes: letters, "/", "_", "-", "+" and the "|" between candidates.
  void putZone(OutBuffer& out, const RowView& row) {
    const ReferenceTable& table = results_.table();
    const std::string_view zone =
        row.kind == RowKind::Matched ? table.zoneName(table.zoneOf(row.entry)) : std::string_view();
    // Over the line feed the columns before end with.
    char* p = out.room(zone.size() + 2) - 1;
    *p++ = ',';
    p = putBytes(p, zone);
    *p++ = '\n';
    out.setEnd(p);
  }

  // Invalid rows have an empty number and NPA-NXX; a valid row's "1" and ten digits and its
  // "ddd-ddd" need no quotes.
  void putSeven(OutBuffer& out, const RowView& row) {
    const std::string_view middle = middle_->of(row);
    char* p = putField(out.room(fieldRoom(row.raw) + middle.size() + 21), row.raw);
    *p++ = ',';
    if (row.kind == RowKind::Invalid) {
      *p++ = ',';
      p = putBytes(p, middle);
      *p++ = '\n';
      out.setEnd(p);
      return;
    }
    *p++ = '1';
    const char* d = p;
    writeDigits(row.digits, p);
    p += 10;
    *p++ = ',';
    p = putBytes(p, middle);
    const char block[8] = {d[0], d[1], d[2], '-', d[3], d[4], d[5], '\n'};
    out.setEnd(putBytes(p, std::string_view(block, sizeof block)));
  }

  const RetainedResults& results_;
  const bool txt_;
  const bool withZone_;
  const std::string_view headerMore_;
  std::optional<MiddleFields> middle_;
  const OriginalCells::Batch* own_ = nullptr;  // the input's own cells, when written
  size_t ownFrom_ = 0;
  RowView views_[2][kBatch];
  std::string_view cells_[2][kBatch];
};

// The file being written and what the caller hears of it.
class FileSink {
 public:
  explicit FileSink(Progress* progress) : progress_(progress) {}

  // Before the first bytes of a file.
  MaybeError open(const std::string& path, int64_t rows) {
    // Before the file is made: nothing to take back.
    if (progress_ && progress_->cancelled()) return kErrCancelled;
    path_ = &path;
    if (progress_ && progress_->onFile) progress_->onFile(FileStep::Started, path, rows);
    file_.emplace();
    // A NUL would cut the name short and write somewhere else (the system layer also refuses
    // to follow a symlink planted under the file's name).
    const int errnum = path.find('\0') != std::string::npos ? EINVAL : file_->open(path);
    return errnum ? MaybeError(systemError("open", path, errnum)) : std::nullopt;
  }
  MaybeError write(const OutBuffer& bytes, size_t rows) {
    if (progress_ && progress_->cancelled()) return kErrCancelled;
    if (bytes.size() > 0) {
      if (const int errnum = file_->write(bytes.data(), bytes.size())) return systemError("write", *path_, errnum);
    }
    if (progress_) progress_->add(rows, rows);
    return std::nullopt;
  }
  void close(int64_t rows) {
    file_.reset();
    if (progress_ && progress_->onFile) progress_->onFile(FileStep::Written, *path_, rows);
    path_ = nullptr;
  }
  // What the writing ends with after `error`: a cancel removes the unfinished file.
  std::string fail(std::string error) {
    file_.reset();  // closed first: an open file can not be removed everywhere
    if (!progress_ || !progress_->cancelled()) return error;
    if (path_ && platform::removeFile(*path_) == 0 && progress_->onFile) {
      progress_->onFile(FileStep::Removed, *path_, 0);
    }
    return kErrCancelled;
  }

 private:
  Progress* progress_;
  const std::string* path_ = nullptr;
  std::optional<platform::OutputFile> file_;
};

struct Chunk {
  size_t file;
  size_t begin;  // rows [begin, end) of the file
  size_t end;
  size_t batch;      // of original cells
  size_t cellsFrom;  // its first row's place in that batch
};

}  // namespace

std::string exportNumber(const RowView& row) {
  std::string standard = standardOf(row);
  std::string_view number = trimSpace(standard);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  return std::string(number);
}

MaybeError writeFiles(const RetainedResults& results, std::span<const ExportFile> files, std::string_view format,
                      Progress* progress, bool keyed, OriginalCells* cells, WorkPool* pool, bool withTimeZone) {
  const bool txt = format == "txt";
  if (txt) cells = nullptr;
  const size_t chunkRows = txt ? kTxtChunkRows : kCsvChunkRows;
  std::vector<Chunk> chunks;
  // With the input's own cells: the chunks where batches of cells begin, and the last end.
  std::vector<size_t> batches;
  size_t batchRows = 0;
  size_t totalRows = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    const size_t n = files[f].rows.size();
    totalRows += n;
    size_t begin = 0;
    do {  // an empty file is one empty chunk: it is still made
      const size_t end = std::min(n, begin + chunkRows);
      if (batches.empty() || batchRows + (end - begin) > kCellBatchRows) {
        batches.push_back(chunks.size());
        batchRows = 0;
      }
      chunks.push_back({f, begin, end, batches.size() - 1, batchRows});
      batchRows += end - begin;
      begin = end;
    } while (begin < n);
  }
  if (chunks.empty()) return std::nullopt;
  batches.push_back(chunks.size());

  // Threads that format besides the one that writes.
  const size_t helpers =
      pool && chunks.size() > 1
          ? std::min<size_t>({pool->threadsFor(totalRows, kParallelRows), chunks.size(), kMostFormatters}) - 1
          : 0;
  // Chunk c is formatted into slot c % slots by whichever thread claims it and written by
  // the writing thread in order; a slot is claimed again once its chunk is written.
  std::vector<OutBuffer> buffers(std::min(std::max(kSlots, helpers + 3), chunks.size()));
  const size_t slots = buffers.size();
  std::vector<char> ready(slots, 0);  // under mutex
  std::mutex mutex;
  std::condition_variable changed;
  size_t claimed = 0;                 // under mutex
  size_t written = 0;                 // under mutex; only this thread changes it
  bool stop = false;                  // under mutex
  const std::string_view headerMore = cells ? std::string_view(cells->headerFields()) : std::string_view();
  // With original cells: batch b is read into loaded[b % 2] while the batch before it is
  // written, once the batch two before is written; chunks can be claimed up to loadedEnd.
  OriginalCells::Batch loaded[2];
  size_t loadedEnd = cells ? 0 : chunks.size();  // under mutex
  MaybeError loadError;                          // under mutex
  auto claimable = [&] { return claimed < loadedEnd && claimed < written + slots; };
  auto formatChunk = [&](size_t c, ChunkFormatter& formatter) {
    const Chunk& chunk = chunks[c];
    formatter.format(files[chunk.file].rows.subspan(chunk.begin, chunk.end - chunk.begin), keyed,
                     !txt && chunk.begin == 0, buffers[c % slots], cells ? &loaded[chunk.batch % 2] : nullptr,
                     chunk.cellsFrom);
  };
  auto loadBatch = [&](size_t b) -> MaybeError {
    std::vector<std::span<const RowIndex>> pieces;
    for (size_t c = batches[b]; c < batches[b + 1]; ++c)
      pieces.push_back(files[chunks[c].file].rows.subspan(chunks[c].begin, chunks[c].end - chunks[c].begin));
    return cells->load(loaded[b % 2], pieces, keyed);
  };

  std::future<void> loader;
  // Runs first on every way out, so no thread is left waiting on what goes away.
  struct StopLoader {
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    std::future<void>& loader;
    ~StopLoader() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      changed.notify_all();
      if (loader.valid()) loader.wait();
    }
  } stopLoader{mutex, changed, stop, loader};
  // A thread that is done or failed stops the others; what one threw is passed on at the end.
  auto stopAll = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
  };
  if (cells) {
    loader = std::async(std::launch::async, [&] {
      try {
        std::unique_lock<std::mutex> lock(mutex);
        for (size_t b = 0; b + 1 < batches.size(); ++b) {
          changed.wait(lock, [&] { return stop || b < 2 || written >= batches[b - 1]; });
          if (stop) return;
          lock.unlock();
          MaybeError error = progress && progress->cancelled() ? MaybeError(kErrCancelled) : loadBatch(b);
          lock.lock();
          if (error) {
            loadError = std::move(error);
          } else {
            loadedEnd = batches[b + 1];
          }
          changed.notify_all();
          if (loadError) return;
        }
      } catch (...) {
        stopAll();
        throw;
      }
    });
  }

  auto formatLoop = [&] {
    try {
      ChunkFormatter formatter(results, txt, headerMore, withTimeZone);
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        changed.wait(lock, [&] { return stop || claimable(); });
        if (stop) return;
        const size_t c = claimed++;
        lock.unlock();
        formatChunk(c, formatter);
        lock.lock();
        ready[c % slots] = 1;
        changed.notify_all();
      }
    } catch (...) {
      stopAll();
      throw;
    }
  };

  // Writes the chunks in order. With one other formatting thread at most it formats too; with
  // more, writing keeps it busy, and a chunk it formatted would hold back those ready.
  const bool formatsToo = helpers < 2;
  auto writeLoop = [&]() -> MaybeError {
    FileSink sink(progress);
    ChunkFormatter formatter(results, txt, headerMore, withTimeZone);
    std::unique_lock<std::mutex> lock(mutex);
    while (written < chunks.size()) {
      const size_t slot = written % slots;
      if (loadError && written == loadedEnd) {
        std::string error = *loadError;
        lock.unlock();
        return sink.fail(std::move(error));
      }
      if (ready[slot]) {
        lock.unlock();
        const Chunk& chunk = chunks[written];
        const ExportFile& file = files[chunk.file];
        MaybeError error;
        if (chunk.begin == 0) error = sink.open(file.path, static_cast<int64_t>(file.rows.size()));
        if (!error) error = sink.write(buffers[slot], chunk.end - chunk.begin);
        if (error) return sink.fail(*error);
        if (chunk.end == file.rows.size()) sink.close(static_cast<int64_t>(file.rows.size()));
        lock.lock();
        ready[slot] = 0;
        ++written;
        changed.notify_all();
      } else if (formatsToo && claimable()) {
        const size_t c = claimed++;
        lock.unlock();
        formatChunk(c, formatter);
        lock.lock();
        ready[c % slots] = 1;
      } else if (stop) {
        break;  // a formatting thread failed
      } else {
        changed.wait(lock);
      }
    }
    return std::nullopt;
  };

  MaybeError outcome;
  auto role = [&](size_t i) {
    if (i > 0) return formatLoop();
    try {
      outcome = writeLoop();
    } catch (...) {
      stopAll();
      throw;
    }
    stopAll();
  };
  // Thread i of the pool takes role i, so every role has a thread of its own.
  if (helpers > 0) {
    pool->run(helpers + 1, role);
  } else {
    role(0);
  }
  if (outcome) return outcome;
  if (loader.valid()) loader.get();  // passes on what the loader threw
  return std::nullopt;
}

MaybeError writeRows(const std::string& path, const RetainedResults& results, std::span<const RowIndex> rows,
                     std::string_view format, OriginalCells* cells) {
  const ExportFile file{path, rows};
  return writeFiles(results, std::span<const ExportFile>(&file, 1), format, nullptr, false, cells, nullptr);
}

}  // namespace tessaly
