#include "batch_run.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "compact_results.h"
#include "csv_reader.h"
#include "input_file.h"
#include "input_rows.h"
#include "number_column.h"
#include "record_window.h"
#include "platform.h"
#include "reserved_array.h"
#include "row_outcome.h"
#include "statistics.h"
#include "two_threads.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

// Raw bytes of one segment are addressed with 31-bit offsets.
constexpr size_t kMaxSegmentRaw = 0x7FFFFFFF;
// Inputs smaller than this are read by one thread.
constexpr size_t kParallelBytes = size_t{1} << 20;
// Runs with fewer rows de-duplicate and count on one thread.
constexpr uint64_t kParallelRows = 1u << 16;
// Input bytes between two reports of progress (and looks at a cancel).
constexpr size_t kProgressStep = size_t{1} << 20;

// A valid number less kLowestNumber is below 2^33: its top bit picks one of two tables and
// the low 32 bits are the key, so a slot takes four bytes.
uint32_t lowBits(uint64_t digits) { return static_cast<uint32_t>(digits - kLowestNumber); }
unsigned highBit(uint64_t digits) { return static_cast<unsigned>((digits - kLowestNumber) >> 32); }
// Which of two de-duplicating workers owns a number.
unsigned partOf(uint32_t low) { return (low * 0x85EBCA6Bu) >> 31; }

// Valid rows by worker part and top bit, counted while reading, to size the sets exactly.
struct KeyCounts {
  uint64_t n[2][2] = {{0, 0}, {0, 0}};
  void add(const KeyCounts& o) {
    for (int p = 0; p < 2; ++p)
      for (int h = 0; h < 2; ++h) n[p][h] += o.n[p][h];
  }
};

struct RunSetup {
  const InputFile* file;
  std::string_view data;
  char delimiter;
  bool txt;
  int position;
  Progress* progress;  // may be null
  std::shared_ptr<SpareMemory> spare;  // may be null
  std::string path;
};

struct ChunkParse {
  size_t begin = 0;
  size_t limit = SIZE_MAX;
  int64_t firstLine = 1;
  size_t end = 0;
  std::vector<Segment> segments;
  uint64_t rows = 0;
  KeyCounts keys;
  bool failed = false;
  std::string error;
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

Segment newSegment(size_t remainingBytes, const std::shared_ptr<SpareMemory>& spare) {
  Segment s;
  // A kept row takes at least one visible byte and a line end.
  const size_t rows = remainingBytes / 2 + 2;
  s.low.reserve(rows, spare);
  s.ends.reserve(rows, spare);
  s.raw.reserve(std::min(remainingBytes, kMaxSegmentRaw) + 1, spare);
  return s;
}

void parseChunk(const RunSetup& setup, ChunkParse& chunk) {
  RecordWindow reader(*setup.file, setup.path, setup.delimiter, setup.spare);
  reader.seek(chunk.begin, chunk.firstLine, chunk.limit);
  chunk.segments.clear();
  if (setup.progress && (chunk.reportedBytes || chunk.reportedRows)) {
    setup.progress->done.fetch_sub(chunk.reportedBytes, std::memory_order_relaxed);
    setup.progress->rows.fetch_sub(chunk.reportedRows, std::memory_order_relaxed);
  }
  chunk.reportedBytes = 0;
  chunk.reportedRows = 0;
  chunk.rows = 0;
  chunk.keys = KeyCounts();
  chunk.segments.push_back(newSegment(setup.data.size() - chunk.begin, setup.spare));
  Segment* seg = &chunk.segments.back();
  std::string scratch;
  // One comparison a row decides whether progress is to be reported.
  auto nextStepAfter = [&](size_t offset) { return setup.progress ? offset + kProgressStep : SIZE_MAX; };
  size_t nextStep = nextStepAfter(chunk.begin);
  CsvReader::Status status;
  while ((status = reader.next()) == CsvReader::Status::Record) {
    const auto& fields = reader.fields();
    if (isBlankRecord(fields)) continue;
    PhoneCandidate candidate;
    if (setup.txt) {
      candidate.text = trimSpace(txtCell(fields, scratch));
      candidate.check = checkPhone(candidate.text);
    } else {
      candidate = pickPhone(fields, setup.position);
    }
    if (seg->raw.size() + candidate.text.size() > kMaxSegmentRaw) {
      if (seg->size() == 0) throw std::bad_alloc();  // one cell beyond 4 GiB
      chunk.segments.push_back(newSegment(setup.data.size() - reader.offset() + candidate.text.size(), setup.spare));
      seg = &chunk.segments.back();
    }
    if (candidate.check.check == PhoneCheck::Ok) {
      const uint64_t digits = candidate.check.digits;
      ++chunk.keys.n[partOf(lowBits(digits))][highBit(digits)];
      seg->push(candidate.text, digits);
    } else {
      seg->push(candidate.text, 0);
    }
    ++chunk.rows;
    if (reader.offset() >= nextStep) {
      const size_t offset = reader.offset();
      report(*setup.progress, chunk, offset);
      if (setup.progress->cancelled()) {
        chunk.end = offset;
        chunk.failed = true;
        chunk.error = kErrCancelled;
        return;
      }
      nextStep = nextStepAfter(offset);
    }
  }
  chunk.end = reader.offset();
  if (setup.progress) report(*setup.progress, chunk, chunk.end);
  if (status == CsvReader::Status::Error) {
    chunk.failed = true;
    chunk.error = reader.error();
  }
}

int64_t lineAt(std::string_view data, size_t offset) {
  return 1 + std::count(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
}

// Splits [dataStart, end) in two at a line start and parses both halves at once. A half
// that does not begin where the first one really stopped (a quoted field ran across the
// split) is parsed again from there.
Result<std::vector<Segment>> parseAll(const RunSetup& setup, size_t dataStart, int64_t dataLine, uint64_t& rows,
                                      KeyCounts& keys) {
  using R = Result<std::vector<Segment>>;
  std::vector<ChunkParse> chunks(1);
  chunks[0].begin = dataStart;
  chunks[0].firstLine = dataLine;
  const size_t size = setup.data.size();
  if (size - dataStart >= kParallelBytes && std::thread::hardware_concurrency() > 1) {
    const size_t middle = dataStart + (size - dataStart) / 2;
    const void* newline = std::memchr(setup.data.data() + middle, '\n', size - middle);
    if (newline) {
      const size_t split = static_cast<size_t>(static_cast<const char*>(newline) - setup.data.data()) + 1;
      if (split < size) {
        chunks[0].limit = split;
        chunks.emplace_back();
        chunks[1].begin = split;
      }
    }
  }

  forBoth(chunks.size(), true, [&](size_t k) { parseChunk(setup, chunks[k]); });

  std::vector<Segment> segments;
  rows = 0;
  for (size_t k = 0; k < chunks.size(); ++k) {
    ChunkParse& chunk = chunks[k];
    if (k > 0 && chunks[k - 1].end != chunk.begin) {
      chunk.begin = chunks[k - 1].end;
      chunk.firstLine = lineAt(setup.data, chunk.begin);
      chunk.failed = false;
      parseChunk(setup, chunk);
    }
    if (chunk.failed) {
      if (k > 0) {
        // Its line numbers counted from the split; read it again knowing where it starts.
        chunk.firstLine = lineAt(setup.data, chunk.begin);
        parseChunk(setup, chunk);
      }
      return R::fail(chunk.error);
    }
    rows += chunk.rows;
    keys.add(chunk.keys);
    for (auto& s : chunk.segments) segments.push_back(std::move(s));
  }
  return R::ok(std::move(segments));
}


// Open addressing with linear probing, sized once for a known number of keys.
class NumberSet {
 public:
  NumberSet(size_t keys, const std::shared_ptr<SpareMemory>& spare) : capacity_(keys + keys / 2 + 16) {
    slots_.assignZeros(capacity_, spare);
  }

  size_t slotOf(uint32_t key) const {
    return static_cast<size_t>((static_cast<uint64_t>(key * 0x9E3779B1u) * capacity_) >> 32);
  }
  void prefetch(size_t slot) const { __builtin_prefetch(slots_.data() + slot); }

  // True when the key was not there yet.
  bool insert(uint32_t key, size_t slot) {
    if (key == UINT32_MAX) {  // the one key whose stored form would be the free mark
      const bool fresh = !hasMax_;
      hasMax_ = true;
      return fresh;
    }
    const uint32_t stored = key + 1;  // 0 marks a free slot; the reserved range reads as zeros
    uint32_t* slots = slots_.data();
    for (;;) {
      if (slots[slot] == stored) return false;
      if (slots[slot] == 0) {
        slots[slot] = stored;
        return true;
      }
      if (++slot == capacity_) slot = 0;
    }
  }

 private:
  size_t capacity_;
  ReservedArray<uint32_t> slots_;
  bool hasMax_ = false;
};

// Marks in `duplicate` every row whose number an earlier row already had. Each of `parts`
// workers owns the numbers whose hash falls in its part, so no number is seen by two.
void markDuplicates(const std::vector<Segment>& segments, const KeyCounts& counts, uint8_t* duplicate, unsigned part,
                    unsigned parts, const std::shared_ptr<SpareMemory>& spare) {
  auto mine = [&](uint64_t key) { return key != 0 && (parts == 1 || partOf(lowBits(key)) == part); };
  size_t keys[2];
  for (unsigned h = 0; h < 2; ++h)
    keys[h] = parts == 1 ? counts.n[0][h] + counts.n[1][h] : counts.n[part][h];
  NumberSet sets[2] = {NumberSet(keys[0], spare), NumberSet(keys[1], spare)};

  constexpr size_t kAhead = 16;
  struct Pending {
    size_t row;
    uint32_t key;
    unsigned table;
    size_t slot;
  } ring[kAhead];
  size_t head = 0, pending = 0;
  auto settle = [&] {
    const Pending& p = ring[head];
    if (!sets[p.table].insert(p.key, p.slot)) duplicate[p.row] = 1;
    head = (head + 1) % kAhead;
    --pending;
  };
  size_t row = 0;
  for (const Segment& seg : segments) {
    for (size_t j = 0, n = seg.size(); j < n; ++j, ++row) {
      const uint64_t number = seg.digitsAt(j);
      if (!mine(number)) continue;  // invalid rows are never duplicates
      if (pending == kAhead) settle();
      const unsigned table = highBit(number);
      const uint32_t key = lowBits(number);
      const size_t slot = sets[table].slotOf(key);
      sets[table].prefetch(slot);
      ring[(head + pending) % kAhead] = {row, key, table, slot};
      ++pending;
    }
  }
  while (pending) settle();
}

constexpr size_t kBlocks = 1000000;

// Runs with fewer rows count their blocks by sorting them: the million-slot arrays would
// cost more than the rows.
constexpr uint64_t kDenseFromRows = 1u << 16;
constexpr int kRowBits = 40;

// Kept rows per NPA-NXX block, counted before knowing which blocks the table lists, so each
// row costs one array update (or, in a small run, one list entry: block above row index).
// First rows are tracked only when the statistics need them.
struct Counts {
  ReservedArray<uint32_t> blockRows;
  std::vector<uint64_t> blockFirst;  // empty unless tracked
  std::vector<uint64_t> sparse;      // used instead of the arrays when !dense
  bool dense;
  int64_t invalid = 0, duplicates = 0;
  uint64_t invalidFirst = UINT64_MAX;

  Counts(bool trackFirst, bool dense, const std::shared_ptr<SpareMemory>& spare) : dense(dense) {
    if (!dense) return;
    blockRows.assignZeros(kBlocks, spare);
    if (trackFirst) blockFirst.assign(kBlocks, UINT64_MAX);
  }
};

// Calls visit(block, rows, firstRow) for every block with kept rows, in ascending block order,
// over the counts of all workers (merged into the first).
template <class Visit>
void forEachBlock(std::vector<Counts>& counts, bool trackFirst, Visit visit) {
  Counts& all = counts[0];
  if (!all.dense) {
    for (size_t w = 1; w < counts.size(); ++w)
      all.sparse.insert(all.sparse.end(), counts[w].sparse.begin(), counts[w].sparse.end());
    std::sort(all.sparse.begin(), all.sparse.end());
    for (size_t i = 0; i < all.sparse.size();) {
      const uint64_t block = all.sparse[i] >> kRowBits;
      size_t j = i + 1;
      while (j < all.sparse.size() && (all.sparse[j] >> kRowBits) == block) ++j;
      visit(static_cast<size_t>(block), static_cast<uint32_t>(j - i), all.sparse[i] & ((uint64_t{1} << kRowBits) - 1));
      i = j;
    }
    return;
  }
  for (size_t w = 1; w < counts.size(); ++w) {
    const Counts& more = counts[w];
    for (size_t b = 0; b < kBlocks; ++b) all.blockRows[b] += more.blockRows[b];
    if (trackFirst)
      for (size_t b = 0; b < kBlocks; ++b) all.blockFirst[b] = std::min(all.blockFirst[b], more.blockFirst[b]);
  }
  for (size_t b = 0; b < kBlocks; ++b) {
    if (all.blockRows[b] != 0) visit(b, all.blockRows[b], trackFirst ? all.blockFirst[b] : 0);
  }
}

// Drops the marked rows of a segment in place and counts the others.
void compactAndCount(Segment& seg, const uint8_t* duplicate, uint64_t firstRow, Counts& counts) {
  uint32_t* low = seg.low.data();
  uint32_t* ends = seg.ends.data();
  char* raw = seg.raw.data();
  uint32_t* blockRows = counts.dense ? counts.blockRows.data() : nullptr;
  uint64_t* blockFirst = counts.blockFirst.empty() ? nullptr : counts.blockFirst.data();
  constexpr size_t kAhead = 16;
  size_t kept = 0;
  uint32_t rawEnd = 0;
  uint32_t begin = 0;
  const size_t n = seg.size();
  for (size_t j = 0; j < n; ++j) {
    if (blockRows && j + kAhead < n) __builtin_prefetch(&blockRows[seg.digitsAt(j + kAhead) / 10000], 1);
    const uint32_t end = seg.endAt(j);
    const uint64_t key = seg.digitsAt(j);
    const uint64_t rowIndex = firstRow + j;
    if (duplicate && duplicate[rowIndex]) {
      ++counts.duplicates;
      begin = end;
      continue;
    }
    if (kept != j) {
      std::memmove(raw + rawEnd, raw + begin, end - begin);
      low[kept] = low[j];
    }
    rawEnd += end - begin;
    ends[kept] = rawEnd | (ends[j] & Segment::kTopBit);
    ++kept;
    begin = end;
    if (key == 0) {
      if (counts.invalid++ == 0) counts.invalidFirst = rowIndex;
      continue;
    }
    const size_t block = static_cast<size_t>(key / 10000);
    if (!blockRows) {
      counts.sparse.push_back(uint64_t{block} << kRowBits | rowIndex);
    } else if (blockRows[block]++ == 0 && blockFirst) {
      blockFirst[block] = rowIndex;
    }
  }
  seg.low.resize(kept);
  seg.ends.resize(kept);
  seg.raw.resize(rawEnd);
}

// The cells of the data rows at the given indices (ascending), read again from the file.
std::vector<Row> cellsOfRows(const RunSetup& setup, size_t dataStart, int64_t dataLine,
                             const std::vector<uint64_t>& wanted) {
  std::vector<Row> out;
  CsvReader reader(setup.data, setup.delimiter);
  reader.seek(dataStart, dataLine);
  std::string scratch;
  uint64_t index = 0;
  size_t next = 0;
  while (next < wanted.size() && reader.next() == CsvReader::Status::Record) {
    const auto& fields = reader.fields();
    if (isBlankRecord(fields)) continue;
    if (index++ != wanted[next]) continue;
    ++next;
    if (setup.txt) {
      out.push_back(Row{std::string(txtCell(fields, scratch))});
    } else {
      out.emplace_back(fields.begin(), fields.end());
    }
  }
  return out;
}

}  // namespace

Result<BatchOutput> runBatch(const ProcessRequest& request, std::shared_ptr<const ReferenceTable> table,
                             Progress* progress, std::shared_ptr<SpareMemory> spare) {
  using R = Result<BatchOutput>;
  auto opened = InputFile::open(request.InputPath);
  if (!opened) return R::fail(opened.error);
  const InputFile& file = **opened.value;

  RunSetup setup{&file, file.data(), ',', isTxtPath(request.InputPath), -1, progress, std::move(spare), request.InputPath};
  Row header;
  size_t dataStart = 0;
  int64_t dataLine = 1;
  if (setup.txt) {
    setup.delimiter = '\t';
    header = Row{"phone"};
  } else {
    CsvReader reader(setup.data, ',');
    const CsvReader::Status status = reader.next();
    if (status == CsvReader::Status::Error) return R::fail(reader.error());
    if (status == CsvReader::Status::End) return R::fail(kErrEmptyInput);
    const Row first(reader.fields().begin(), reader.fields().end());
    Row cleaned = cleanHeaderRow(first);
    if (looksLikeHeader(cleaned)) {
      header = std::move(cleaned);
      dataStart = reader.offset();
      dataLine = reader.line();
    } else {
      header = generatedHeaders(first.size());
    }
    setup.position = resolveNumberColumn(header, request.NumberColumn);
  }

  uint64_t totalRows = 0;
  KeyCounts keys;
  if (progress) progress->total.store(setup.data.size() - dataStart, std::memory_order_relaxed);
  auto parsed = parseAll(setup, dataStart, dataLine, totalRows, keys);
  if (!parsed) return R::fail(parsed.error);
  std::vector<Segment> segments = std::move(*parsed.value);
  if (progress && progress->cancelled()) return R::fail(kErrCancelled);
  const bool parallel = totalRows >= kParallelRows && std::thread::hardware_concurrency() > 1;

  ReservedArray<uint8_t> duplicate;
  if (request.Deduplicate && totalRows > 0) {
    duplicate.assignZeros(totalRows, setup.spare);
    const unsigned parts = parallel ? 2 : 1;
    forBoth(parts, parallel, [&](size_t part) {
      markDuplicates(segments, keys, duplicate.data(), static_cast<unsigned>(part), parts, setup.spare);
    });
  }

  // The data rows behind the first kept rows, for the preview's original columns.
  std::vector<uint64_t> previewSources;
  for (uint64_t row = 0; row < totalRows && previewSources.size() < kPreviewRows; ++row) {
    if (!duplicate.data() || !duplicate[row]) previewSources.push_back(row);
  }

  std::vector<uint64_t> firstRows;
  for (size_t s = 0, row = 0; s < segments.size(); row += segments[s].size(), ++s) firstRows.push_back(row);
  // Two texts joined by "_" can equal another such pair only when one of them holds a "_";
  // without one, the statistics do not depend on the order in which groups are added.
  const bool trackFirst = table->namesHoldUnderscore();
  // Two workers at most; worker w takes segments w, w + 2, ...
  const size_t workers = std::min<size_t>(segments.size(), 2);
  std::vector<Counts> counts;
  for (size_t w = 0; w < std::max<size_t>(workers, 1); ++w) counts.emplace_back(trackFirst, totalRows >= kDenseFromRows, setup.spare);
  forBoth(workers, parallel, [&](size_t worker) {
    for (size_t s = worker; s < segments.size(); s += 2)
      compactAndCount(segments[s], duplicate.data(), firstRows[s], counts[worker]);
  });
  duplicate = ReservedArray<uint8_t>();

  BatchOutput out;
  BatchSummary& summary = out.summary;
  summary.TotalRows = static_cast<int64_t>(totalRows);
  uint64_t unknownFirst = UINT64_MAX;
  // Blocks of one entry make one group (the first row is the earliest of theirs), so the
  // statistics look up each state, city and carrier once per entry, not once per block.
  std::vector<uint32_t> groupOfEntry(table->entryCount(), UINT32_MAX);
  forEachBlock(counts, trackFirst, [&](size_t b, uint32_t rows, uint64_t first) {
    if (!trackFirst) first = 0;
    const uint32_t entry = table->findBlock(static_cast<uint32_t>(b));
    if (entry == ReferenceTable::kNoEntry) {
      summary.Unknown += rows;
      unknownFirst = std::min(unknownFirst, first);
      return;
    }
    summary.Success += rows;
    uint32_t& group = groupOfEntry[entry];
    if (group == UINT32_MAX) {
      group = static_cast<uint32_t>(out.groups.size());
      out.groups.push_back({first, RowKind::Matched, entry, rows});
    } else {
      out.groups[group].rows += rows;
      out.groups[group].firstRow = std::min(out.groups[group].firstRow, first);
    }
  });
  Counts& all = counts[0];
  for (size_t w = 1; w < counts.size(); ++w) {
    all.invalid += counts[w].invalid;
    all.duplicates += counts[w].duplicates;
    all.invalidFirst = std::min(all.invalidFirst, counts[w].invalidFirst);
  }
  summary.Invalid = all.invalid;
  summary.DuplicatesRemoved = all.duplicates;
  if (summary.Unknown)
    out.groups.push_back({unknownFirst, RowKind::Unknown, ReferenceTable::kNoEntry, summary.Unknown});
  if (summary.Invalid)
    out.groups.push_back({trackFirst ? all.invalidFirst : 0, RowKind::Invalid, ReferenceTable::kNoEntry,
                          summary.Invalid});
  if (trackFirst) {
    std::sort(out.groups.begin(), out.groups.end(),
              [](const OutcomeGroup& x, const OutcomeGroup& y) { return x.firstRow < y.firstRow; });
  }
  counts.clear();

  auto results = std::make_shared<CompactResults>(table, std::move(segments));
  summary.ProcessedRows = static_cast<int64_t>(results->size());

  std::vector<Row> cells;
  if (request.KeepOriginalColumns && !previewSources.empty())
    cells = cellsOfRows(setup, dataStart, dataLine, previewSources);
  if (file.truncatedWhileRead()) return R::fail(truncatedWhileReadError(request.InputPath));
  // The mapped pages the cells were read from count as ours until the file is closed, and
  // a preview's cell can be hundreds of megabytes: closed before the preview copies rows.
  opened.value->reset();
  for (size_t i = 0; i < previewSources.size(); ++i) {
    ProcessedRow row = toProcessedRow(*results, results->row(i));
    if (i < cells.size()) row.OriginalColumns = mapOriginalColumns(header, std::move(cells[i]), true);
    out.preview.push_back(std::move(row));
  }
  out.results = std::move(results);
  return R::ok(std::move(out));
}

void fillStatistics(const BatchOutput& output, const ReferenceTable& table, ProcessResponse& response) {
  auto feed = [&](StatsBuilder& stats) {
    for (const OutcomeGroup& g : output.groups) {
      switch (g.kind) {
        case RowKind::Matched: {
          const NumberRecord r = table.entry(g.entry);
          stats.add(r.State, r.City, r.Carrier, kStatusMatched, g.rows);
          break;
        }
        case RowKind::Unknown:
          stats.add(kRegionUnknown, {}, {}, kStatusUnknown, g.rows);
          break;
        case RowKind::Invalid:
          stats.add(kRegionInvalid, {}, {}, kStatusInvalid, g.rows);
          break;
      }
    }
  };
  // Cities on a second thread when there are many groups; regions and carriers here.
  StatsBuilder cities(StatsBuilder::kCities);
  StatsBuilder others(StatsBuilder::kRegions | StatsBuilder::kCarriers);
  forBoth(2, output.groups.size() >= 10000 && std::thread::hardware_concurrency() > 1,
          [&](size_t i) { feed(i == 0 ? others : cities); });
  response.RegionStats = others.regionStats();
  response.CityStats = cities.cityStats();
  response.CarrierStats = others.carrierStats();
}

}  // namespace tessaly
