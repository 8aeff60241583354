#include "export_order.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "absl/container/flat_hash_map.h"
#include "row_outcome.h"
#include "work_pool.h"
#include "unicode_text.h"
#include "zone_names.h"

namespace tessaly {
namespace {

constexpr uint32_t kSkip = UINT32_MAX;

RowView entryView(uint32_t entry) { return RowView{{}, RowKind::Matched, 0, entry}; }
RowView kindView(RowKind kind) { return RowView{{}, kind, 0, ReferenceTable::kNoEntry}; }

// Sorting within a bucket: NPA-NXX and the standard number are both fixed-width renderings
// of the ten digits, so comparing the digits compares both texts; an invalid row has both
// texts empty and sorts first.
uint64_t digitsKey(const RowView& row) { return row.kind == RowKind::Invalid ? 0 : row.digits + 1; }

// Where each kind of row goes. Matched rows go by their reference entry, so everything
// text-based is worked out once per entry instead of once per row.
struct BucketMap {
  std::vector<uint32_t> byEntry;
  uint32_t unknown = kSkip;
  uint32_t invalid = kSkip;
  uint32_t count = 0;

  // The per-row look-up lands anywhere in the table: half the bytes when they suffice.
  void narrow() {
    if (count >= kNarrowSkip) return;
    narrow_.resize(byEntry.size());
    for (size_t e = 0; e < byEntry.size(); ++e) {
      narrow_[e] = byEntry[e] == kSkip ? kNarrowSkip : static_cast<uint16_t>(byEntry[e]);
    }
    byEntry = {};
  }

  uint32_t of(const RowView& row) const {
    switch (row.kind) {
      case RowKind::Invalid:
        return invalid;
      case RowKind::Unknown:
        return unknown;
      case RowKind::Matched:
        break;
    }
    if (!narrow_.empty()) {
      if (row.entry >= narrow_.size()) return kSkip;
      const uint16_t b = narrow_[row.entry];
      return b == kNarrowSkip ? kSkip : b;
    }
    return row.entry < byEntry.size() ? byEntry[row.entry] : kSkip;
  }

 private:
  static constexpr uint16_t kNarrowSkip = UINT16_MAX;
  std::vector<uint16_t> narrow_;
};

// Distinct texts in byte order, with the rank of every source of a text.
struct Ranked {
  std::vector<std::string_view> texts;
  std::vector<uint32_t> byEntry;
  uint32_t unknown = 0;
  uint32_t invalid = 0;
};

template <class TextOf>
Ranked rankTexts(const RetainedResults& results, TextOf textOf, const std::vector<uint32_t>& entries) {
  Ranked ranked;
  ranked.byEntry.resize(results.table().entryCount());
  absl::flat_hash_map<std::string_view, uint32_t> ids;
  auto idOf = [&](std::string_view text) {
    auto [it, added] = ids.try_emplace(text, static_cast<uint32_t>(ranked.texts.size()));
    if (added) ranked.texts.push_back(text);
    return it->second;
  };
  for (uint32_t e : entries) ranked.byEntry[e] = idOf(textOf(entryView(e)));
  ranked.unknown = idOf(textOf(kindView(RowKind::Unknown)));
  ranked.invalid = idOf(textOf(kindView(RowKind::Invalid)));

  std::vector<uint32_t> order(ranked.texts.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return ranked.texts[a] < ranked.texts[b]; });
  std::vector<uint32_t> rankOfId(order.size());
  std::vector<std::string_view> sorted(order.size());
  for (uint32_t r = 0; r < order.size(); ++r) {
    rankOfId[order[r]] = r;
    sorted[r] = ranked.texts[order[r]];
  }
  ranked.texts = std::move(sorted);
  for (uint32_t& id : ranked.byEntry) id = rankOfId[id];
  ranked.unknown = rankOfId[ranked.unknown];
  ranked.invalid = rankOfId[ranked.invalid];
  return ranked;
}

Ranked rankRegions(const RetainedResults& results, const std::vector<uint32_t>& entries) {
  return rankTexts(results, [&](const RowView& v) { return regionOf(results, v); }, entries);
}

std::string_view groupNameOf(const RetainedResults& results, const RowView& v, SliceBy by) {
  std::string_view name;
  const char* missing = kRegionUnknown;
  switch (by) {
    case SliceBy::City:
    case SliceBy::CityInRegion:
      name = cityOf(results, v);
      missing = kUnknownCity;
      break;
    case SliceBy::Carrier:
      name = carrierOf(results, v);
      missing = kUnknownCarrier;
      break;
    case SliceBy::TimeZone:
      if (v.kind == RowKind::Matched) name = results.table().zoneLabel(results.table().zoneOf(v.entry));
      missing = kNoZoneName;
      break;
    default:
      name = regionOf(results, v);
      break;
  }
  name = trimSpace(name);
  return name.empty() ? std::string_view(missing) : name;
}

struct Plan {
  BucketMap map;
  std::vector<std::string> sliceNames;  // per bucket
  bool oneSlice = false;                // every bucket goes into the same slice
};

std::vector<char> regionFilter(const Ranked& regions, const RegionSet* set) {
  std::vector<char> keep(regions.texts.size(), 1);
  if (set == nullptr) return keep;
  for (size_t r = 0; r < keep.size(); ++r) {
    keep[r] = std::binary_search(set->begin(), set->end(), regions.texts[r]);
  }
  return keep;
}

// Buckets are region ranks: the export order's first key.
// Only `entries` are looked at: the rows name no others.
Plan regionPlan(const RetainedResults& results, const RegionSet* set, bool oneSlice,
                const std::vector<uint32_t>& entries) {
  Ranked regions = rankRegions(results, entries);
  std::vector<char> keep = regionFilter(regions, set);
  Plan plan;
  plan.oneSlice = oneSlice;
  plan.map.count = static_cast<uint32_t>(regions.texts.size());
  plan.map.byEntry = std::move(regions.byEntry);
  for (uint32_t& b : plan.map.byEntry) {
    if (!keep[b]) b = kSkip;
  }
  plan.map.unknown = keep[regions.unknown] ? regions.unknown : kSkip;
  plan.map.invalid = keep[regions.invalid] ? regions.invalid : kSkip;
  if (!oneSlice) plan.sliceNames.assign(regions.texts.begin(), regions.texts.end());
  plan.map.narrow();
  return plan;
}

// Buckets are (group name, region) pairs in that order, so each group is a run of buckets
// already in export order.
Plan groupPlan(const RetainedResults& results, const RegionSet* set, SliceBy by, const std::vector<uint32_t>& entries) {
  Ranked regions = rankRegions(results, entries);
  std::vector<char> keep = regionFilter(regions, set);
  Ranked names = rankTexts(results, [&](const RowView& v) { return groupNameOf(results, v, by); }, entries);

  auto pairOf = [](uint32_t name, uint32_t region) { return (uint64_t{name} << 32) | region; };
  std::vector<uint64_t> pairs;
  for (uint32_t e : entries) {
    if (keep[regions.byEntry[e]]) pairs.push_back(pairOf(names.byEntry[e], regions.byEntry[e]));
  }
  if (keep[regions.unknown]) pairs.push_back(pairOf(names.unknown, regions.unknown));
  if (keep[regions.invalid]) pairs.push_back(pairOf(names.invalid, regions.invalid));
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  auto bucketOf = [&](uint32_t name, uint32_t region) {
    return static_cast<uint32_t>(std::lower_bound(pairs.begin(), pairs.end(), pairOf(name, region)) -
                                 pairs.begin());
  };

  Plan plan;
  plan.map.count = static_cast<uint32_t>(pairs.size());
  plan.map.byEntry.resize(regions.byEntry.size(), kSkip);
  for (uint32_t e : entries) {
    if (keep[regions.byEntry[e]]) plan.map.byEntry[e] = bucketOf(names.byEntry[e], regions.byEntry[e]);
  }
  if (keep[regions.unknown]) plan.map.unknown = bucketOf(names.unknown, regions.unknown);
  if (keep[regions.invalid]) plan.map.invalid = bucketOf(names.invalid, regions.invalid);
  plan.sliceNames.reserve(pairs.size());
  for (uint64_t p : pairs) {
    plan.sliceNames.emplace_back(names.texts[p >> 32]);
    // Every pair its own slice: the city, then its region.
    if (by == SliceBy::CityInRegion) plan.sliceNames.back().append("_").append(regions.texts[p & UINT32_MAX]);
  }
  plan.map.narrow();
  return plan;
}

// Counting sort into groups (stable), then each group by its digits key. The key packs
// the digits above the input position, so a plain sort of unique keys is stable.
constexpr int kPositionBits = kKeyedIndexBits;
constexpr uint64_t kPositionMask = kKeyedIndexMask;

// Keys of one group arrive in ascending position, so a stable sort on the digits alone
// (least significant radix) orders them by the whole key. The digits are taken less the
// group's smallest, and only as many passes made as their spread needs: two for a group of
// one NPA.
constexpr size_t kRadixFrom = 1024;
constexpr int kRadixBits = 12;

void sortByDigits(uint64_t* keys, size_t n, uint64_t* scratch) {
  if (n < kRadixFrom) {
    std::sort(keys, keys + n);
    return;
  }
  uint64_t lowest = UINT64_MAX;
  uint64_t highest = 0;
  for (size_t i = 0; i < n; ++i) {
    lowest = std::min(lowest, keys[i] >> kPositionBits);
    highest = std::max(highest, keys[i] >> kPositionBits);
  }
  uint64_t* from = keys;
  uint64_t* to = scratch;
  constexpr uint64_t mask = (uint64_t{1} << kRadixBits) - 1;
  std::vector<size_t> counts(mask + 1);
  for (int shift = 0; shift < 64 && ((highest - lowest) >> shift) != 0; shift += kRadixBits) {
    auto digitOf = [&](uint64_t key) { return (((key >> kPositionBits) - lowest) >> shift) & mask; };
    std::fill(counts.begin(), counts.end(), 0);
    for (size_t i = 0; i < n; ++i) ++counts[digitOf(from[i])];
    if (counts[digitOf(from[0])] == n) continue;  // all alike in these bits
    size_t sum = 0;
    for (size_t d = 0; d <= mask; ++d) {
      const size_t c = counts[d];
      counts[d] = sum;
      sum += c;
    }
    for (size_t i = 0; i < n; ++i) to[counts[digitOf(from[i])]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + n, keys);
}

// Rows a thread of the ordering takes at least.
constexpr size_t kParallelRows = size_t{1} << 16;
// Rows read from the results in one call.
constexpr size_t kViewBatch = 256;
// From this many rows on, a table of every block's group pays for itself.
constexpr size_t kBlockTableRows = size_t{1} << 17;
// NPA-NXX blocks: the first six of the ten digits; a thousand to an NPA.
constexpr uint32_t kBlockCount = 1000000;
constexpr uint32_t kBlocksPerNpa = 1000;

// Each bucket cut by NPA (the first three digits), its invalid rows first, as the groups
// the rows are counted into. A group's numbers differ only in their last seven digits, so
// sorting one takes two radix passes within the cache and scratch for a group, not for a
// bucket as large as a region.
struct BlockGroups {
  std::vector<uint32_t> ofBlock;   // each block's group, kSkip when left out
  std::vector<uint32_t> bucketOf;  // each group's bucket
  uint32_t invalid = kSkip;        // the invalid rows' group
};

BlockGroups groupBlocks(const ReferenceTable& table, const BucketMap& map) {
  BlockGroups groups;
  groups.ofBlock.resize(kBlockCount);
  // Blocks come in NPA order, so a bucket's next NPA is one it has not had yet.
  std::vector<uint32_t> lastNpa(map.count, UINT32_MAX);
  std::vector<uint32_t> next(map.count, 0);  // groups of each bucket, then its next group
  for (uint32_t block = 0; block < kBlockCount; ++block) {
    const uint32_t e = table.findBlock(block);
    const uint32_t b = e == ReferenceTable::kNoEntry ? map.unknown : map.of(entryView(e));
    groups.ofBlock[block] = b;
    if (b != kSkip && lastNpa[b] != block / kBlocksPerNpa) {
      lastNpa[b] = block / kBlocksPerNpa;
      ++next[b];
    }
  }
  if (map.invalid != kSkip) ++next[map.invalid];
  uint32_t total = 0;
  for (uint32_t b = 0; b < map.count; ++b) {
    const uint32_t n = next[b];
    next[b] = total;
    groups.bucketOf.insert(groups.bucketOf.end(), n, b);
    total += n;
  }
  if (map.invalid != kSkip) groups.invalid = next[map.invalid]++;
  std::fill(lastNpa.begin(), lastNpa.end(), UINT32_MAX);
  for (uint32_t block = 0; block < kBlockCount; ++block) {
    const uint32_t b = groups.ofBlock[block];
    if (b == kSkip) continue;
    if (lastNpa[b] != block / kBlocksPerNpa) {
      lastNpa[b] = block / kBlocksPerNpa;
      ++next[b];
    }
    groups.ofBlock[block] = next[b] - 1;
  }
  return groups;
}

// The rows one ordering reads: the selection's positions are the input list's entries, or
// every retained row. Rows are counted into groups, each in one bucket and in bucket order:
// the buckets themselves, or with many retained rows the buckets' block groups.
struct Selection {
  const RetainedResults& results;
  const RowList* input;
  const BucketMap& map;
  size_t count;
  WorkPool* pool;  // null: one thread
  size_t parts;    // threads of each pass
  bool packed;  // every position fits below the digits in a sort key
  // Many retained rows: only their digits are read, and each block's group, worked out once
  // here, stands in for the reference look-up and the bucket map of every row.
  BlockGroups blocks;
  uint32_t groupCount;

  Selection(const RetainedResults& results, const RowList* input, const BucketMap& map, WorkPool* pool)
      : results(results),
        input(input),
        map(map),
        count(input ? input->size() : results.size()),
        pool(pool),
        parts(pool ? pool->threadsFor(count, kParallelRows) : 1),
        packed(count <= kPositionMask + 1),
        groupCount(map.count) {
    if (!input && count >= kBlockTableRows) {
      blocks = groupBlocks(results.table(), map);
      groupCount = static_cast<uint32_t>(blocks.bucketOf.size());
    }
  }

  // Runs work(part, parts) for each part, each on a thread of its own.
  template <class Work>
  void inParts(Work work) const {
    if (parts == 1) {
      work(size_t{0}, size_t{1});
    } else {
      pool->run(parts, [&](size_t part) { work(part, parts); });
    }
  }

  uint32_t bucketOf(uint32_t group) const { return blocks.bucketOf.empty() ? group : blocks.bucketOf[group]; }

  RowIndex rowAt(size_t pos) const { return input ? (*input)[pos] : RowIndex{pos}; }
  // Part p of n holds positions [count * p / n, count * (p + 1) / n).
  size_t partBegin(size_t part, size_t parts) const { return count * part / parts; }

  // Calls see(pos, digits key, group) for every row of the part, in order.
  template <class See>
  void eachRow(size_t part, size_t parts, See see) const {
    const size_t end = partBegin(part + 1, parts);
    if (!blocks.ofBlock.empty()) {
      uint64_t digits[kViewBatch];
      for (size_t pos = partBegin(part, parts); pos < end; pos += kViewBatch) {
        const size_t n = std::min(kViewBatch, end - pos);
        results.digitsRange(pos, n, digits);
        for (size_t k = 0; k < n; ++k) {
          const uint64_t d = digits[k];
          see(pos + k, d ? d + 1 : 0, d ? blocks.ofBlock[blockOf(d)] : blocks.invalid);
        }
      }
      return;
    }
    RowView views[kViewBatch];
    for (size_t pos = partBegin(part, parts); pos < end; pos += kViewBatch) {
      const size_t n = std::min(kViewBatch, end - pos);
      if (input) {
        results.rows(std::span<const RowIndex>(input->data() + pos, n), views);
      } else {
        results.rowRange(pos, n, views);
      }
      for (size_t k = 0; k < n; ++k) see(pos + k, digitsKey(views[k]), map.of(views[k]));
    }
  }
};

// Where each group's rows go: start[g] to start[g + 1] in the sorted array, and for each
// part the next place of its rows in each group.
struct GroupPlaces {
  std::vector<size_t> start;
  std::vector<std::vector<size_t>> next;  // by part
};

// Two reads of every row, in order: one counts the groups (here), one puts each row's key
// in place. Reading twice is cheaper than an array of every row's group: fresh pages cost
// more than the second read. Each part has its own counts, and its rows of a group go
// after those of the parts before, so the scatter stays stable.
GroupPlaces countGroups(const Selection& sel) {
  const uint32_t count = sel.groupCount;
  GroupPlaces places;
  places.next.resize(sel.parts);
  sel.inParts([&](size_t part, size_t parts) {
    std::vector<size_t>& mine = places.next[part];
    mine.assign(count, 0);
    sel.eachRow(part, parts, [&](size_t, uint64_t, uint32_t g) {
      if (g != kSkip) ++mine[g];
    });
  });
  const size_t partCount = sel.parts;
  places.start.assign(size_t{count} + 1, 0);
  for (uint32_t g = 0; g < count; ++g) {
    size_t at = places.start[g];
    for (size_t part = 0; part < partCount; ++part) {
      const size_t n = places.next[part][g];
      places.next[part][g] = at;
      at += n;
    }
    places.start[g + 1] = at;
  }
  return places;
}

// The second read: each kept row's sort key (or position) into its group's place.
void placeRows(const Selection& sel, GroupPlaces& places, ReservedArray<RowIndex>& keys) {
  sel.inParts([&](size_t part, size_t parts) {
    std::vector<size_t>& next = places.next[part];
    sel.eachRow(part, parts, [&](size_t pos, uint64_t key, uint32_t g) {
      if (g != kSkip) keys[next[g]++] = sel.packed ? (key << kPositionBits) | pos : pos;
    });
  });
}

// Groups are sorted in a run of about as many rows a part, each run with scratch for its
// largest group.
void sortGroups(const Selection& sel, const std::vector<size_t>& start, ReservedArray<RowIndex>& keys,
                const std::shared_ptr<SpareMemory>& spare) {
  const uint32_t count = sel.groupCount;
  // Part p sorts groups [splits[p], splits[p + 1]).
  std::vector<uint32_t> splits{0};
  for (size_t part = 1; part < sel.parts; ++part) {
    uint32_t split = splits.back();
    while (split < count && start[split + 1] * sel.parts <= start[count] * part) ++split;
    splits.push_back(split);
  }
  splits.push_back(count);
  sel.inParts([&](size_t part, size_t) {
    const uint32_t first = splits[part];
    const uint32_t last = splits[part + 1];
    size_t largest = 0;
    for (uint32_t g = first; g < last; ++g) largest = std::max(largest, start[g + 1] - start[g]);
    ReservedArray<uint64_t> scratch;
    if (sel.packed && largest >= kRadixFrom) scratch.assignZeros(largest, spare);
    for (uint32_t g = first; g < last; ++g) {
      uint64_t* from = keys.data() + start[g];
      const size_t n = start[g + 1] - start[g];
      if (n < 2) continue;
      if (sel.packed) {
        sortByDigits(from, n, scratch.data());
      } else {
        std::stable_sort(from, from + n, [&](RowIndex x, RowIndex y) {
          return digitsKey(sel.results.row(sel.rowAt(x))) < digitsKey(sel.results.row(sel.rowAt(y)));
        });
      }
    }
  });
}

// Sort keys and positions back into the rows' indices.
void keysToRows(const Selection& sel, ReservedArray<RowIndex>& keys) {
  sel.inParts([&](size_t part, size_t parts) {
    const size_t end = keys.size() * (part + 1) / parts;
    for (size_t i = keys.size() * part / parts; i < end; ++i)
      keys[i] = sel.rowAt(sel.packed ? keys[i] & kPositionMask : keys[i]);
  });
}

// One slice per run of non-empty groups whose buckets have the same name (all of them
// when oneSlice).
std::vector<ExportSlices::Slice> cutSlices(const Plan& plan, const Selection& sel, const std::vector<size_t>& start) {
  std::vector<ExportSlices::Slice> slices;
  const std::string none;
  for (uint32_t g = 0; g < sel.groupCount; ++g) {
    if (start[g] == start[g + 1]) continue;
    const std::string& name = plan.oneSlice ? none : plan.sliceNames[sel.bucketOf(g)];
    if (!slices.empty() && (plan.oneSlice || slices.back().name == name)) {
      slices.back().end = start[g + 1];
    } else {
      slices.push_back({name, start[g], start[g + 1]});
    }
  }
  return slices;
}

ExportSlices sortIntoSlices(const RetainedResults& results, const RowList* input, const Plan& plan, bool keyed,
                            const std::shared_ptr<SpareMemory>& spare, WorkPool* pool) {
  const Selection sel(results, input, plan.map, pool);
  GroupPlaces places = countGroups(sel);
  ExportSlices out;
  // The sort keys are KeyedRow values already when positions are the rows' indices.
  out.keyed = keyed && sel.packed && !input;
  out.rows.assignZeros(places.start[sel.groupCount], spare);
  placeRows(sel, places, out.rows);
  sortGroups(sel, places.start, out.rows, spare);
  if (!out.keyed && (sel.packed || input)) keysToRows(sel, out.rows);
  out.slices = cutSlices(plan, sel, places.start);
  return out;
}

// How the rows of `results` (or of *input) go into slices.
Plan planFor(const RetainedResults& results, const RowList* input, const RegionSet* regions, SliceBy by) {
  // The reference entries the rows can name: all of them, or, when there are fewer rows than
  // entries, those of the rows, so a small export costs what it writes.
  const uint32_t entryCount = results.table().entryCount();
  const size_t count = input ? input->size() : results.size();
  std::vector<uint32_t> entries;
  if (count < entryCount) {
    for (size_t pos = 0; pos < count; ++pos) {
      const RowView row = results.row(input ? (*input)[pos] : pos);
      if (row.kind == RowKind::Matched) entries.push_back(row.entry);
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  } else {
    entries.resize(entryCount);
    for (uint32_t e = 0; e < entryCount; ++e) entries[e] = e;
  }
  return (by == SliceBy::Nothing || by == SliceBy::Region) ? regionPlan(results, regions, by == SliceBy::Nothing, entries)
                                                           : groupPlan(results, regions, by, entries);
}

}  // namespace

ExportSlices sliceForExport(const RetainedResults& results, const RowList* input,
                            const RegionSet* regions, SliceBy by, bool keyed, std::shared_ptr<SpareMemory> spare,
                            WorkPool* pool) {
  return sortIntoSlices(results, input, planFor(results, input, regions, by), keyed, spare, pool);
}

std::vector<ExportSlices::Slice> planSlices(const RetainedResults& results, const RegionSet* regions, SliceBy by) {
  const Plan plan = planFor(results, nullptr, regions, by);
  const Selection sel(results, nullptr, plan.map, nullptr);
  return cutSlices(plan, sel, countGroups(sel).start);
}

RowList sortRowsForExport(const RetainedResults& results, const RowList& rows) {
  const ExportSlices sliced = sliceForExport(results, &rows, nullptr, SliceBy::Nothing);
  return RowList(sliced.rows.data(), sliced.rows.data() + sliced.rows.size());
}

std::vector<exportGroup> groupRows(const RetainedResults& results, const RowList& rows,
                                   std::string_view key) {
  SliceBy by = key == "city" ? SliceBy::City : key == "carrier" ? SliceBy::Carrier : SliceBy::RegionName;
  ExportSlices sliced = sliceForExport(results, &rows, nullptr, by);
  std::vector<exportGroup> groups;
  groups.reserve(sliced.slices.size());
  for (const auto& slice : sliced.slices) {
    groups.push_back({slice.name, RowList(sliced.rows.data() + slice.begin, sliced.rows.data() + slice.end)});
  }
  return groups;
}

}  // namespace tessaly
