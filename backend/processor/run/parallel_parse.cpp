#include "parallel_parse.h"

#include <algorithm>
#include <cstring>

#include "csv_reader.h"
#include "input_rows.h"
#include "number_column.h"
#include "platform.h"
#include "record_window.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

// Raw bytes of one segment are addressed with 31-bit offsets.
constexpr size_t kMaxSegmentRaw = 0x7FFFFFFF;
// Input bytes a thread of the parse takes at least.
constexpr size_t kParallelBytes = size_t{1} << 20;
// The window of a part when there are many: all of them together take about two of the
// usual size, the pages they hold come on top of the rows.
constexpr size_t kLeastPartWindow = size_t{1} << 20;
// Input bytes of a part from which its arrays take huge pages whatever the part count.
constexpr size_t kHugePagePartBytes = size_t{256} << 20;
// Input bytes between two reports of progress (and looks at a cancel).
constexpr size_t kProgressStep = size_t{1} << 20;

struct ChunkParse {
  size_t begin = 0;
  size_t limit = SIZE_MAX;
  int64_t firstLine = 1;
  size_t end = 0;
  std::vector<Segment> segments;
  std::vector<HugeRow> huge;  // row indices counted from the chunk's first
  uint64_t rows = 0;
  size_t widest = 0;
  KeyCounts keys;
  // What this chunk has added to the progress, taken back when it is parsed again.
  uint64_t reportedBytes = 0;
  uint64_t reportedRows = 0;
};

void report(Progress& progress, ChunkParse& chunk, size_t offset) {
  const uint64_t bytes = offset - chunk.begin;
  progress.add(bytes - chunk.reportedBytes, chunk.rows - chunk.reportedRows);
  chunk.reportedBytes = bytes;
  chunk.reportedRows = chunk.rows;
}

// A segment for the rows of `bytes` bytes of input; a part's rows past it, and a number cell
// past 2 GiB, go on in a segment of their own.
// `hugePages`: the arrays sit in huge pages, which are read faster, when the parts are few or
// large enough that the unused tail of each array's last one is a small share of it.
Segment newSegment(const RunSetup& setup, size_t bytes, bool hugePages) {
  const std::shared_ptr<SpareMemory>& spare = setup.spare;
  Segment s;
  // A kept row takes at least one visible byte and a line end (the file's last one may have
  // none).
  const size_t rows = bytes / 2 + 2;
  s.low.reserve(rows, spare);
  s.ends.reserve(rows, spare);
  if (setup.keepPlaces) s.places.reserve(rows, bytes, spare);
  s.raw.reserve(std::min(bytes, kMaxSegmentRaw) + 1, spare);
  if (hugePages) {
    platform::adviseHugePages(s.low.data(), s.low.capacity() * sizeof(uint32_t));
    platform::adviseHugePages(s.ends.data(), s.ends.capacity() * sizeof(uint32_t));
    platform::adviseHugePages(s.raw.data(), s.raw.capacity());
  }
  return s;
}

// Appends `size` bytes of the file from `offset` to `raw`, a block at a time.
MaybeError appendFromFile(const RunSetup& setup, size_t offset, size_t size, ReservedArray<char>& raw) {
  std::string block(std::min(size, size_t{1} << 20), '\0');
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(block.size(), size - done);
    const auto got = setup.file->readAt(offset + done, block.data(), n);
    if (!got) return "read " + setup.path + ": " + got.error;
    if (*got.value < n) return truncatedWhileReadError(setup.path);
    raw.append(block.data(), n);
    done += n;
  }
  return std::nullopt;
}

MaybeError parseChunk(const RunSetup& setup, ChunkParse& chunk, size_t windowBytes, bool hugePages) {
  // The windows are not kept between runs: given back before the run's larger arrays are
  // made, they would be taken for those, and the arrays they were kept for would find none.
  RecordWindow reader(*setup.file, setup.path, setup.delimiter, nullptr, windowBytes);
  reader.seek(chunk.begin, chunk.firstLine, chunk.limit);
  chunk.segments.clear();
  if (setup.progress && (chunk.reportedBytes || chunk.reportedRows)) {
    setup.progress->done.fetch_sub(chunk.reportedBytes, std::memory_order_relaxed);
    setup.progress->rows.fetch_sub(chunk.reportedRows, std::memory_order_relaxed);
  }
  chunk.reportedBytes = 0;
  chunk.reportedRows = 0;
  chunk.rows = 0;
  chunk.widest = 0;
  chunk.huge.clear();
  chunk.keys = KeyCounts();
  // Sized for the part alone, so that every part asks for ranges like those of the run
  // before and takes them again.
  // (A part read again from where the one before it stopped may begin past its own end.)
  const size_t end = std::min(chunk.limit, setup.data.size());
  chunk.segments.push_back(newSegment(setup, end > chunk.begin ? end - chunk.begin : 0, hugePages));
  Segment* seg = &chunk.segments.back();
  std::string scratch;
  // One comparison a row decides whether progress is to be reported.
  auto nextStepAfter = [&](size_t offset) { return setup.progress ? offset + kProgressStep : SIZE_MAX; };
  size_t nextStep = nextStepAfter(chunk.begin);
  CsvReader::Status status;
  // A record begins at or after where the one before it ended (blank lines are skipped).
  for (size_t start = reader.offset(); (status = reader.next()) == CsvReader::Status::Record; start = reader.offset()) {
    const auto& fields = reader.fields();
    if (isBlankRecord(fields)) continue;
    chunk.widest = std::max(chunk.widest, fields.size());
    PhoneCandidate candidate;
    if (setup.txt) {
      candidate.text = trimSpace(txtCell(fields, scratch));
      candidate.check = checkPhone(candidate.text);
    } else {
      candidate = pickPhone(fields, setup.position);
    }
    // The last record of a part may run past its end, and a part read again from further on
    // ends elsewhere.
    if (seg->raw.size() + candidate.text.size() >= seg->raw.capacity() || seg->size() + 1 >= seg->low.capacity()) {
      if (candidate.text.size() > kMaxSegmentRaw) throw std::bad_alloc();  // one cell beyond 2 GiB
      Segment more = newSegment(setup, setup.data.size() - start, hugePages);
      if (seg->size() == 0) {
        *seg = std::move(more);
      } else {
        chunk.segments.push_back(std::move(more));
        seg = &chunk.segments.back();
      }
    }
    if (setup.keepPlaces) seg->places.push(start);
    uint64_t digits = 0;
    if (candidate.check.check == PhoneCheck::Ok) {
      digits = candidate.check.digits;
      ++chunk.keys.n[bucketOf(lowBits(digits))][highBit(digits)];
    }
    const std::optional<size_t> at =
        candidate.text.size() >= kReadAgainBytes ? reader.fileOffsetOf(candidate.text) : std::nullopt;
    if (at) {
      const size_t size = candidate.text.size();
      const bool onlyTheCell = fields.size() == 1 && fields[0].data() == candidate.text.data() && fields[0].size() == size;
      reader.letGo();
      if (MaybeError error = appendFromFile(setup, *at, size, seg->raw)) {
        chunk.end = reader.offset();
        return error;
      }
      seg->endRow(digits);
      chunk.huge.push_back({chunk.rows, reader.offset(), reader.line(), onlyTheCell});
    } else {
      seg->push(candidate.text, digits);
    }
    ++chunk.rows;
    if (reader.offset() >= nextStep) {
      const size_t offset = reader.offset();
      report(*setup.progress, chunk, offset);
      if (setup.progress->cancelled()) {
        chunk.end = offset;
        return kErrCancelled;
      }
      nextStep = nextStepAfter(offset);
    }
  }
  chunk.end = reader.offset();
  if (setup.progress) report(*setup.progress, chunk, chunk.end);
  if (status == CsvReader::Status::Error) return reader.error();
  return std::nullopt;
}

// Just past the first line feed at or after `from`, or `size` when there is none (or it cannot
// be read: the parse then reads and reports it). Found with reads: a search through the mapping
// would leave every page it passed counted as ours, half the file when it is one line.
size_t lineStartFrom(const InputFile& file, size_t from, size_t size) {
  std::string block(size_t{1} << 16, '\0');
  for (size_t at = from; at < size;) {
    const auto got = file.readAt(at, block.data(), std::min(block.size(), size - at));
    if (!got || *got.value == 0) return size;
    if (const void* newline = std::memchr(block.data(), '\n', *got.value))
      return at + static_cast<size_t>(static_cast<const char*>(newline) - block.data()) + 1;
    at += *got.value;
  }
  return size;
}

int64_t lineAt(std::string_view data, size_t offset) {
  return 1 + std::count(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
}

}  // namespace

// Splits [dataStart, end) at line starts into a part a thread and parses them all at once.
// A part that does not begin where the one before it really stopped (a quoted field ran
// across the split) is parsed again from there.
Result<std::vector<Segment>> parseAll(const RunSetup& setup, size_t dataStart, int64_t dataLine, ParseCounts& counts) {
  using R = Result<std::vector<Segment>>;
  std::vector<ChunkParse> chunks(1);
  chunks[0].begin = dataStart;
  chunks[0].firstLine = dataLine;
  const size_t size = setup.data.size();
  const unsigned parts = setup.pool ? setup.pool->threadsFor(size - dataStart, kParallelBytes) : 1;
  for (unsigned k = 1; k < parts; ++k) {
    const size_t from = dataStart + static_cast<size_t>((static_cast<unsigned __int128>(size - dataStart) * k) / parts);
    const size_t split = lineStartFrom(*setup.file, std::max(from, chunks.back().begin + 1), size);
    if (split >= size) break;
    chunks.back().limit = split;
    chunks.emplace_back();
    chunks.back().begin = split;
  }
  const bool hugePages = chunks.size() <= 2 || (size - dataStart) / chunks.size() >= kHugePagePartBytes;
  const size_t window =
      chunks.size() <= 2 ? RecordWindow::kWindowBytes : std::max(kLeastPartWindow, 2 * RecordWindow::kWindowBytes / chunks.size());

  std::vector<MaybeError> errors(chunks.size());
  auto parseOne = [&](size_t k) { errors[k] = parseChunk(setup, chunks[k], window, hugePages); };
  if (setup.pool) {
    setup.pool->run(chunks.size(), parseOne);
  } else {
    for (size_t k = 0; k < chunks.size(); ++k) parseOne(k);
  }

  std::vector<Segment> segments;
  counts = ParseCounts();
  for (size_t k = 0; k < chunks.size(); ++k) {
    ChunkParse& chunk = chunks[k];
    if (k > 0 && chunks[k - 1].end != chunk.begin) {
      chunk.begin = chunks[k - 1].end;
      chunk.firstLine = lineAt(setup.data, chunk.begin);
      errors[k] = parseChunk(setup, chunk, window, hugePages);
    }
    if (errors[k]) {
      if (k > 0) {
        // Its line numbers counted from the split; read it again knowing where it starts.
        chunk.firstLine = lineAt(setup.data, chunk.begin);
        if (MaybeError again = parseChunk(setup, chunk, window, hugePages)) errors[k] = std::move(again);
      }
      return R::fail(*errors[k]);
    }
    for (HugeRow h : chunk.huge) {
      h.row += counts.rows;
      counts.huge.push_back(h);
    }
    counts.rows += chunk.rows;
    counts.widest = std::max(counts.widest, chunk.widest);
    counts.keys.add(chunk.keys);
    for (auto& s : chunk.segments) segments.push_back(std::move(s));
  }
  return R::ok(std::move(segments));
}

}  // namespace tessaly
