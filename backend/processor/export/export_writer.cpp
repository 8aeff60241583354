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
// Threads of an export, at most: each holds its own encoded fields and buffer.
constexpr size_t kMostThreads = 16;
// Rows a thread takes at least.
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

struct Chunk {
  size_t file;
  size_t begin;  // rows [begin, end) of the file
  size_t end;
  size_t batch;      // of original cells
  size_t cellsFrom;  // its first row's place in that batch
};

// A file while the export writes it. Its chunks are consecutive and are written in order, so
// a file on the disk is always a whole prefix of what it will hold.
struct FileState {
  size_t firstChunk = 0;
  size_t endChunk = 0;
  size_t nextClaim = 0;  // the next of its chunks to format
  size_t nextWrite = 0;  // the next to write
  unsigned holders = 0;  // threads with one of its chunks, formatting or waiting to write it
  // Open from its first chunk's write to its last's; only the thread whose turn it is uses it.
  std::optional<platform::OutputFile> out;
};

constexpr size_t kNone = ~size_t{0};

// Every thread of an export formats a chunk into its own buffer and writes it at its file's
// turn, so several files grow at once. Without original cells the chunks are spread over
// files, each thread on a file of its own while there are files enough; with them they are
// taken in order, as their cells are read in batches in that order.
class ExportWriting {
 public:
  ExportWriting(const RetainedResults& results, std::span<const ExportFile> files, std::string_view format,
                Progress* progress, bool keyed, OriginalCells* cells, bool withTimeZone)
      : results_(results), files_(files), txt_(format == "txt"), keyed_(keyed), cells_(txt_ ? nullptr : cells),
        withZone_(withTimeZone), progress_(progress),
        headerMore_(cells_ ? std::string_view(cells_->headerFields()) : std::string_view()) {
    const size_t chunkRows = txt_ ? kTxtChunkRows : kCsvChunkRows;
    size_t batchRows = 0;
    states_ = std::vector<FileState>(files.size());
    for (size_t f = 0; f < files.size(); ++f) {
      const size_t n = files[f].rows.size();
      totalRows_ += n;
      states_[f].firstChunk = states_[f].nextClaim = states_[f].nextWrite = chunks_.size();
      size_t begin = 0;
      do {  // an empty file is one empty chunk: it is still made
        const size_t end = std::min(n, begin + chunkRows);
        if (batches_.empty() || batchRows + (end - begin) > kCellBatchRows) {
          batches_.push_back(chunks_.size());
          batchRows = 0;
        }
        chunks_.push_back({f, begin, end, batches_.size() - 1, batchRows});
        batchRows += end - begin;
        begin = end;
      } while (begin < n);
      states_[f].endChunk = chunks_.size();
    }
    batches_.push_back(chunks_.size());
    written_.assign(chunks_.size(), 0);
    loadedEnd_ = cells_ ? 0 : chunks_.size();
  }

  MaybeError run(WorkPool* pool) {
    if (chunks_.empty()) return std::nullopt;
    const size_t threads =
        pool && chunks_.size() > 1
            ? std::min<size_t>({pool->threadsFor(totalRows_, kParallelRows), chunks_.size(), kMostThreads})
            : 1;
    turns_ = std::vector<std::condition_variable>(threads);
    waiting_.assign(threads, Waiting{});
    if (cells_) loader_ = std::async(std::launch::async, [this] { loadBatches(); });
    try {
      if (threads > 1) {
        pool->run(threads, [this](size_t t) { work(t); });
      } else {
        work(0);
      }
    } catch (...) {
      stopLoader();
      closeUnfinished();
      throw;
    }
    stopLoader();
    if (loader_.valid()) loader_.get();  // passes on what the loader threw
    closeUnfinished();
    return error_;
  }

 private:
  void work(size_t t) {
    try {
      ChunkFormatter formatter(results_, txt_, headerMore_, withZone_);
      OutBuffer buffer;
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        size_t c = kNone;
        if (progress_ && progress_->cancelled()) return fail(kErrCancelled);
        while (!stop_ && (c = claim()) == kNone) {
          if (!cells_ || claimed_ == chunks_.size()) return;
          if (loadError_ && writtenBefore_ == loadedEnd_) return fail(*loadError_);
          changed_.wait(lock);  // for the next batch of cells
        }
        if (stop_) return;
        const Chunk& chunk = chunks_[c];
        FileState& file = states_[chunk.file];
        lock.unlock();
        formatter.format(files_[chunk.file].rows.subspan(chunk.begin, chunk.end - chunk.begin), keyed_,
                         !txt_ && chunk.begin == 0, buffer, cells_ ? &loaded_[chunk.batch % 2] : nullptr,
                         chunk.cellsFrom);
        lock.lock();
        if (file.nextWrite != c) {
          // Written by the thread that writes the chunk before, which goes on with this one.
          // Its bytes stay until the writer is done with them, stop or not.
          waiting_[t] = {c, &buffer, false, false};
          while (!waiting_[t].done && (!stop_ || waiting_[t].taken)) turns_[t].wait(lock);
          waiting_[t] = {};
          if (stop_) return;
          continue;
        }
        if (!writeOn(c, buffer, lock)) return;
      }
    } catch (...) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stopAll();
      }
      throw;
    }
  }

  // Under the mutex, at chunk c's turn: writes it, then each next chunk of the file that is
  // formatted already, for the thread waiting with it, so that no write waits on a thread
  // waking up. False when the export stops.
  bool writeOn(size_t c, const OutBuffer& mine, std::unique_lock<std::mutex>& lock) {
    const OutBuffer* bytes = &mine;
    size_t owner = kNone;  // the waiting thread whose chunk this is, if not this one's
    // Gives a taken chunk back to its thread, written or not; also when something throws.
    auto release = [&] {
      if (owner == kNone) return;
      if (!lock.owns_lock()) lock.lock();
      waiting_[owner].done = true;
      turns_[owner].notify_one();
      owner = kNone;
    };
    struct OnUnwind {
      decltype(release)& then;
      ~OnUnwind() { then(); }
    } onUnwind{release};
    FileState& file = states_[chunks_[c].file];
    const ExportFile& target = files_[chunks_[c].file];
    for (;;) {
      // Before a file is made: nothing to take back.
      if (progress_ && progress_->cancelled()) {
        fail(kErrCancelled);
        release();
        return false;
      }
      if (c == file.firstChunk && progress_ && progress_->onFile) {
        progress_->onFile(FileStep::Started, target.path, static_cast<int64_t>(target.rows.size()));
      }
      const bool last = c + 1 == file.endChunk;
      lock.unlock();
      MaybeError error;
      if (c == file.firstChunk) error = open(file, target.path);
      if (!error && progress_ && progress_->cancelled()) error = kErrCancelled;
      if (!error && bytes->size() > 0) {
        if (const int errnum = file.out->write(bytes->data(), bytes->size()))
          error = systemError("write", target.path, errnum);
      }
      if (!error && last) file.out.reset();
      lock.lock();
      if (error) {
        fail(*error);
        release();
        return false;
      }
      const Chunk& chunk = chunks_[c];
      if (progress_) progress_->add(chunk.end - chunk.begin, chunk.end - chunk.begin);
      if (last && progress_ && progress_->onFile) {
        progress_->onFile(FileStep::Written, target.path, static_cast<int64_t>(target.rows.size()));
      }
      ++file.nextWrite;
      --file.holders;
      markWritten(c);
      release();
      if (last) return true;
      for (size_t other = 0; other < waiting_.size(); ++other) {
        if (waiting_[other].chunk == c + 1 && !waiting_[other].taken) owner = other;
      }
      if (owner == kNone) return true;  // its thread writes it once formatted
      ++c;
      bytes = waiting_[owner].buffer;
      waiting_[owner].taken = true;
    }
  }

  // Under the mutex: the chunk this thread formats next, or kNone.
  size_t claim() {
    size_t f = kNone;
    if (cells_) {
      if (claimed_ >= loadedEnd_) return kNone;
      f = chunks_[claimed_].file;
      ++claimed_;
    } else {
      // A started file nobody is on, else a new file, else the one with the fewest on it.
      size_t fewest = kNone;
      for (size_t a : active_) {
        if (states_[a].holders == 0) {
          f = a;
          break;
        }
        if (fewest == kNone || states_[a].holders < states_[fewest].holders) fewest = a;
      }
      if (f == kNone && nextFile_ < states_.size()) {
        f = nextFile_++;
        active_.push_back(f);
      }
      if (f == kNone) f = fewest;
      if (f == kNone) return kNone;
    }
    FileState& file = states_[f];
    const size_t c = file.nextClaim++;
    ++file.holders;
    if (file.nextClaim == file.endChunk) active_.erase(std::remove(active_.begin(), active_.end(), f), active_.end());
    return c;
  }

  MaybeError open(FileState& file, const std::string& path) {
    file.out.emplace();
    // A NUL would cut the name short and write somewhere else (the system layer also refuses
    // to follow a symlink planted under the file's name).
    const int errnum = path.find('\0') != std::string::npos ? EINVAL : file.out->open(path);
    return errnum ? MaybeError(systemError("open", path, errnum)) : std::nullopt;
  }

  // Under the mutex. The loader reuses a batch's memory once every chunk before it is written.
  void markWritten(size_t c) {
    written_[c] = 1;
    const size_t before = writtenBefore_;
    while (writtenBefore_ < written_.size() && written_[writtenBefore_]) ++writtenBefore_;
    if (cells_ && writtenBefore_ != before) changed_.notify_all();
  }

  // Under the mutex: the first failure is the export's.
  void fail(std::string error) {
    if (!error_) error_ = std::move(error);
    stopAll();
  }
  void stopAll() {
    stop_ = true;
    changed_.notify_all();
    for (std::condition_variable& turn : turns_) turn.notify_all();
  }

  // Batch b of cells is read into loaded_[b % 2] while the batch before it is written, once
  // the batch two before is written.
  void loadBatches() {
    try {
      std::unique_lock<std::mutex> lock(mutex_);
      for (size_t b = 0; b + 1 < batches_.size(); ++b) {
        changed_.wait(lock, [&] { return stop_ || b < 2 || writtenBefore_ >= batches_[b - 1]; });
        if (stop_) return;
        lock.unlock();
        MaybeError error = progress_ && progress_->cancelled() ? MaybeError(kErrCancelled) : loadBatch(b);
        lock.lock();
        if (error) {
          loadError_ = std::move(error);
        } else {
          loadedEnd_ = batches_[b + 1];
        }
        changed_.notify_all();
        if (loadError_) return;
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      stopAll();
      throw;
    }
  }
  MaybeError loadBatch(size_t b) {
    std::vector<std::span<const RowIndex>> pieces;
    for (size_t c = batches_[b]; c < batches_[b + 1]; ++c) {
      const Chunk& chunk = chunks_[c];
      pieces.push_back(files_[chunk.file].rows.subspan(chunk.begin, chunk.end - chunk.begin));
    }
    return cells_->load(loaded_[b % 2], pieces, keyed_);
  }
  void stopLoader() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopAll();
    }
    if (loader_.valid()) loader_.wait();
  }

  // Once every thread is done: files begun and not finished are closed, and removed when the
  // export was cancelled; a file the system took part of stays after any other failure.
  void closeUnfinished() {
    const bool cancelled = error_ == kErrCancelled;
    for (size_t f = 0; f < states_.size(); ++f) {
      FileState& file = states_[f];
      if (!file.out) continue;
      file.out.reset();  // closed first: an open file can not be removed everywhere
      if (cancelled && platform::removeFile(files_[f].path) == 0 && progress_ && progress_->onFile) {
        progress_->onFile(FileStep::Removed, files_[f].path, 0);
      }
    }
  }

  const RetainedResults& results_;
  const std::span<const ExportFile> files_;
  const bool txt_;
  const bool keyed_;
  OriginalCells* const cells_;
  const bool withZone_;
  Progress* const progress_;
  const std::string_view headerMore_;
  std::vector<Chunk> chunks_;
  std::vector<size_t> batches_;  // with original cells: the chunks where batches begin, and the end
  size_t totalRows_ = 0;
  OriginalCells::Batch loaded_[2];
  std::future<void> loader_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;               // a batch loaded, chunks written, or a stop
  // A thread whose chunk was formatted before its turn: the chunk and its bytes, whether the
  // thread writing the chunk before has taken them to write, and whether it is done with them.
  struct Waiting {
    size_t chunk = kNone;
    const OutBuffer* buffer = nullptr;
    bool taken = false;
    bool done = false;
  };
  std::vector<std::condition_variable> turns_;  // thread t's: its chunk is written, or a stop
  std::vector<Waiting> waiting_;
  std::vector<FileState> states_;
  std::vector<size_t> active_;  // started files with chunks left to claim
  size_t nextFile_ = 0;         // the first file not started
  size_t claimed_ = 0;          // with cells: chunks claimed, in order
  size_t loadedEnd_ = 0;        // chunks whose cells are loaded
  std::vector<char> written_;
  size_t writtenBefore_ = 0;    // every chunk before it is written
  MaybeError loadError_;
  MaybeError error_;
  bool stop_ = false;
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
  ExportWriting writing(results, files, format, progress, keyed, cells, withTimeZone);
  return writing.run(pool);
}

MaybeError writeRows(const std::string& path, const RetainedResults& results, std::span<const RowIndex> rows,
                     std::string_view format, OriginalCells* cells) {
  const ExportFile file{path, rows};
  return writeFiles(results, std::span<const ExportFile>(&file, 1), format, nullptr, false, cells, nullptr);
}

}  // namespace tessaly
