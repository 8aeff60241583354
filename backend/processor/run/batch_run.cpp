#include "batch_run.h"

#include <algorithm>

#include "block_counts.h"
#include "compact_results.h"
#include "csv_reader.h"
#include "input_columns.h"
#include "input_file.h"
#include "input_rows.h"
#include "number_column.h"
#include "number_set.h"
#include "parallel_parse.h"
#include "platform.h"
#include "preview_rows.h"
#include "record_window.h"
#include "reserved_array.h"
#include "row_outcome.h"
#include "statistics.h"
#include "unicode_text.h"
#include "work_pool.h"

namespace tessaly {
namespace {

// Rows a thread of de-duplication or counting takes at least.
constexpr uint64_t kParallelRows = 1u << 16;
// Groups from which the statistics feed cities on a second thread.
constexpr uint64_t kParallelGroups = 10000;
// Block counters: each worker's million counters are added up at the end, so more workers
// than this cost more in memory and merging than they save.
constexpr size_t kMostCountWorkers = 8;

// The data row each segment begins with.
std::vector<uint64_t> firstRowsOf(const std::vector<Segment>& segments) {
  std::vector<uint64_t> firstRows;
  for (size_t s = 0, row = 0; s < segments.size(); row += segments[s].size(), ++s) firstRows.push_back(row);
  return firstRows;
}

// One mark per data row, 1 on each repeat of an earlier row's number. `left` takes the memory
// of the number sets.
ReservedArray<uint8_t> findDuplicates(const std::vector<Segment>& segments, const KeyCounts& keys,
                                      uint64_t totalRows, WorkPool& pool, const std::shared_ptr<SpareMemory>& spare,
                                      ReservedArray<uint32_t>& left) {
  ReservedArray<uint8_t> marks;
  marks.assignZeros(totalRows, spare);
  DuplicateSets sets(keys, pool.threadsFor(totalRows, kParallelRows), spare);
  const size_t parts = sets.parts();
  ReservedArray<uint64_t> repeats;  // with several parts
  if (parts > 1) {
    repeats.assignZeros((totalRows + 63) / 64, spare);
    const std::vector<uint64_t> firstRows = firstRowsOf(segments);
    pool.run(segments.size(), [&](size_t s) { sets.noteOwners(segments[s], marks.data() + firstRows[s]); });
  }
  pool.run(parts, [&](size_t part) { sets.mark(segments, marks.data(), repeats.data(), static_cast<unsigned>(part)); });
  if (parts > 1) {
    pool.run(parts, [&](size_t part) {
      DuplicateSets::settle(marks.data(), repeats.data(), totalRows * part / parts, totalRows * (part + 1) / parts);
    });
  }
  left = sets.release();
  return marks;
}

// The data rows behind the first kept rows, for the preview's original columns.
std::vector<uint64_t> previewSourceRows(const uint8_t* duplicate, uint64_t totalRows) {
  std::vector<uint64_t> sources;
  for (uint64_t row = 0; row < totalRows && sources.size() < kPreviewRows; ++row) {
    if (!duplicate || !duplicate[row]) sources.push_back(row);
  }
  return sources;
}

// Drops the duplicates from the segments and counts the kept rows by block, one set of
// counts per worker.
// `lent` (may be empty): memory that the counters take before asking for more.
std::vector<BlockCounts> countBlocks(std::vector<Segment>& segments, const uint8_t* duplicate, uint64_t totalRows,
                                     bool trackFirst, WorkPool& pool, ReservedArray<uint32_t>& lent) {
  const std::vector<uint64_t> firstRows = firstRowsOf(segments);
  // Worker w takes segments w, w + workers, ...
  const size_t workers = std::max<size_t>(
      1, std::min({segments.size(), size_t{pool.threadsFor(totalRows, kParallelRows)}, kMostCountWorkers}));
  const bool dense = totalRows >= kDenseFromRows;
  const size_t lentWorkers = dense ? std::min(workers, lent.size() / kBlocks) : 0;
  std::vector<BlockCounts> counts;
  for (size_t w = 0; w < workers; ++w)
    counts.emplace_back(trackFirst, dense, w < lentWorkers ? lent.data() + w * kBlocks : nullptr);
  pool.run(workers, [&](size_t worker) {
    if (worker < lentWorkers) std::fill(counts[worker].blockRows, counts[worker].blockRows + kBlocks, 0u);
    for (size_t s = worker; s < segments.size(); s += workers)
      compactAndCount(segments[s], duplicate, firstRows[s], counts[worker]);
  });
  return counts;
}

// The summary's counts and the outcome groups, from the block counts and the table.
void groupOutcomes(std::vector<BlockCounts>& counts, const ReferenceTable& table, bool trackFirst, BatchOutput& out) {
  BatchSummary& summary = out.summary;
  uint64_t unknownFirst = UINT64_MAX;
  // Blocks of one entry make one group (the first row is the earliest of theirs), so the
  // statistics look up each state, city and carrier once per entry, not once per block.
  std::vector<uint32_t> groupOfEntry(table.entryCount(), UINT32_MAX);
  forEachBlock(counts, trackFirst, [&](size_t b, uint32_t rows, uint64_t first) {
    if (!trackFirst) first = 0;
    const uint32_t entry = table.findBlock(static_cast<uint32_t>(b));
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
  BlockCounts& all = counts[0];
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
}

// The input behind the kept rows, its columns named as the original columns name them: a
// header cell empty after trimming, and every column past the header, as "column_N".
std::shared_ptr<const RecordSource> recordSourceOf(const RunSetup& setup, const InputFile& file, const Row& header,
                                                   size_t widest) {
  auto source = std::make_shared<RecordSource>();
  source->path = setup.path;
  source->stamp = file.stamp();
  source->txt = setup.txt;
  const size_t width = setup.txt ? 1 : std::max(widest, header.size());
  for (size_t i = 0; i < width; ++i) {
    const bool named = i < header.size() && !trimSpace(header[i]).empty();
    source->columns.push_back(named ? std::string(header[i]) : "column_" + std::to_string(i + 1));
  }
  return source;
}

// The preview: the first kept rows, with their original cells when `cells` holds them.
std::vector<ProcessedRow> previewOf(const SharedResults& results, const Row& header, std::vector<RowCells> cells,
                                    size_t rows) {
  std::vector<ProcessedRow> preview;
  for (size_t i = 0; i < rows; ++i) {
    ProcessedRow row = toProcessedRow(results, results->row(i));
    if (i < cells.size()) {
      RowCells& taken = cells[i];
      if (taken.keptCell) taken.cells = Row{std::string()};
      for (auto& [name, cell] : mapOriginalColumns(header, std::move(taken.cells), true))
        row.OriginalColumns.emplace(name, taken.keptCell ? row.Raw : SharedText(std::move(cell)));
    }
    preview.push_back(std::move(row));
  }
  return preview;
}

}  // namespace

Result<BatchOutput> runBatch(const ProcessRequest& request, std::shared_ptr<const ReferenceTable> table,
                             WorkPool& pool, Progress* progress, std::shared_ptr<SpareMemory> spare) {
  using R = Result<BatchOutput>;
  auto opened = InputFile::open(request.InputPath);
  if (!opened) return R::fail(opened.error);
  const InputFile& file = **opened.value;

  const bool txt = isTxtPath(request.InputPath);
  RunSetup setup{&file, file.data(), txt ? '\t' : ',', txt, -1, progress, std::move(spare), request.InputPath,
                 request.KeepOriginalColumns, &pool};
  // Its window, as the parse's, is not kept between runs.
  auto columns = readInputColumns(file, setup.path, setup.txt, nullptr);
  if (!columns) return R::fail(columns.error);
  const InputColumns start = std::move(*columns.value);
  setup.position = resolveNumberColumn(start.header, request.NumberColumn);

  if (progress) progress->total.store(setup.data.size() - start.dataOffset, std::memory_order_relaxed);
  ParseCounts parse;
  auto parsed = parseAll(setup, start.dataOffset, start.dataLine, parse);
  if (!parsed) return R::fail(parsed.error);
  const uint64_t totalRows = parse.rows;
  const KeyCounts& keys = parse.keys;
  const std::vector<HugeRow>& huge = parse.huge;
  std::vector<Segment> segments = std::move(*parsed.value);
  if (progress && progress->cancelled()) return R::fail(kErrCancelled);

  ReservedArray<uint8_t> marks;
  ReservedArray<uint32_t> setsMemory;  // once de-duplication is done, the block counters'
  if (request.Deduplicate && totalRows > 0)
    marks = findDuplicates(segments, keys, totalRows, pool, setup.spare, setsMemory);
  const uint8_t* duplicate = marks.data();
  const std::vector<uint64_t> previewSources = previewSourceRows(duplicate, totalRows);

  // Two texts joined by "_" can equal another such pair only when one of them holds a "_";
  // without one, the statistics do not depend on the order in which groups are added.
  const bool trackFirst = table->namesHoldUnderscore();
  std::vector<BlockCounts> counts = countBlocks(segments, duplicate, totalRows, trackFirst, pool, setsMemory);
  marks = ReservedArray<uint8_t>();

  BatchOutput out;
  out.summary.TotalRows = static_cast<int64_t>(totalRows);
  groupOutcomes(counts, *table, trackFirst, out);
  counts.clear();
  setsMemory = ReservedArray<uint32_t>();

  std::shared_ptr<const RecordSource> source;
  if (setup.keepPlaces) source = recordSourceOf(setup, file, start.header, parse.widest);
  SharedResults results = std::make_shared<CompactResults>(table, std::move(segments), std::move(source));
  out.summary.ProcessedRows = static_cast<int64_t>(results->size());

  std::vector<RowCells> cells;
  if (request.KeepOriginalColumns && !previewSources.empty())
    cells = cellsOfRows(setup, start.dataOffset, start.dataLine, previewSources, huge);
  if (file.truncatedWhileRead()) return R::fail(truncatedWhileReadError(request.InputPath));
  // The mapped pages the cells were read from count as ours until the file is closed, and
  // a preview's cell can be hundreds of megabytes: closed before the preview is made.
  opened.value->reset();
  out.preview = previewOf(results, start.header, std::move(cells), previewSources.size());
  out.results = std::move(results);
  return R::ok(std::move(out));
}

void fillStatistics(const BatchOutput& output, const ReferenceTable& table, WorkPool& pool, ProcessResponse& response) {
  auto feed = [&](StatsBuilder& stats) {
    for (const OutcomeGroup& g : output.groups) {
      switch (g.kind) {
        case RowKind::Matched: {
          const NumberRecord r = table.entry(g.entry);
          stats.add(r.State, r.City, r.Carrier, kStatusMatched, g.rows, r.TimeZone);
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
  const bool zones = table.zoneCount() > 1;
  StatsBuilder others(StatsBuilder::kRegions | StatsBuilder::kCarriers | (zones ? StatsBuilder::kZones : 0u));
  if (pool.pays(output.groups.size(), kParallelGroups)) {
    pool.run(2, [&](size_t i) { feed(i == 0 ? others : cities); });
  } else {
    feed(others);
    feed(cities);
  }
  response.RegionStats = others.regionStats();
  response.CityStats = cities.cityStats();
  response.CarrierStats = others.carrierStats();
  if (zones) {
    response.TimeZoneRegionStats = others.zoneStats();
    // One add per entry's group: a few thousand, whatever the rows.
    std::vector<int64_t> rowsByZone(table.zoneCount(), 0);
    for (const OutcomeGroup& g : output.groups) {
      rowsByZone[g.kind == RowKind::Matched ? table.zoneOf(g.entry) : 0] += static_cast<int64_t>(g.rows);
    }
    response.TimeZoneStats = timeZoneStats(rowsByZone, table, output.summary.ProcessedRows);
  }
}

}  // namespace tessaly
