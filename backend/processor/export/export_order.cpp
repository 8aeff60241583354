#include "export_order.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "absl/container/flat_hash_map.h"
#include "row_outcome.h"
#include "two_threads.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

constexpr uint32_t kSkip = UINT32_MAX;
constexpr const char* kUnnamed = "未命名";
constexpr size_t kMaxPartCodePoints = 80;
constexpr size_t kMaxFileNameBytes = 255;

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
      name = cityOf(results, v);
      missing = kUnknownCity;
      break;
    case SliceBy::Carrier:
      name = carrierOf(results, v);
      missing = kUnknownCarrier;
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
  for (uint64_t p : pairs) plan.sliceNames.emplace_back(names.texts[p >> 32]);
  plan.map.narrow();
  return plan;
}

// Counting sort into buckets (stable), then each bucket by its digits key. The key packs
// the digits above the input position, so a plain sort of unique keys is stable.
constexpr int kPositionBits = kKeyedIndexBits;
constexpr uint64_t kPositionMask = kKeyedIndexMask;

// Keys of one bucket arrive in ascending position, so a stable sort on the digits bits alone
// (least significant radix, three passes) orders them by the whole key.
constexpr size_t kRadixFrom = 1024;

void sortByDigits(uint64_t* keys, size_t n, uint64_t* scratch) {
  if (n < kRadixFrom) {
    std::sort(keys, keys + n);
    return;
  }
  uint64_t* from = keys;
  uint64_t* to = scratch;
  constexpr struct {
    int shift;
    int bits;
  } passes[] = {{kPositionBits, 12}, {kPositionBits + 12, 11}, {kPositionBits + 23, 11}};
  std::vector<size_t> counts(size_t{1} << 12);
  for (const auto& pass : passes) {
    const uint64_t mask = (uint64_t{1} << pass.bits) - 1;
    std::fill(counts.begin(), counts.end(), 0);
    for (size_t i = 0; i < n; ++i) ++counts[(from[i] >> pass.shift) & mask];
    if (counts[(from[0] >> pass.shift) & mask] == n) continue;  // all alike in these bits
    size_t sum = 0;
    for (size_t d = 0; d <= mask; ++d) {
      const size_t c = counts[d];
      counts[d] = sum;
      sum += c;
    }
    for (size_t i = 0; i < n; ++i) to[counts[(from[i] >> pass.shift) & mask]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + n, keys);
}

// Runs work(part, parts) for each part: parts 0 and 1 on two threads when `both`, else the
// one part 0 of 1 here.
template <class Work>
void inParts(bool both, Work work) {
  const size_t parts = both ? 2 : 1;
  forBoth(parts, both, [&](size_t part) { work(part, parts); });
}

// Selections smaller than this are ordered on one thread.
constexpr size_t kParallelRows = size_t{1} << 16;
// Rows read from the results in one call.
constexpr size_t kViewBatch = 256;
// From this many rows on, a table of every block's bucket pays for itself.
constexpr size_t kBlockTableRows = size_t{1} << 17;
// NPA-NXX blocks: the first six of the ten digits.
constexpr uint32_t kBlockCount = 1000000;

// Rows are the selection's positions: the input list's entries, or every retained row.
ExportSlices sortIntoSlices(const RetainedResults& results, const RowList* input, const Plan& plan, bool keyed,
                            const std::shared_ptr<SpareMemory>& spare) {
  const size_t count = input ? input->size() : results.size();
  auto rowAt = [input](size_t pos) { return input ? (*input)[pos] : RowIndex{pos}; };
  const BucketMap& map = plan.map;
  const bool both = secondThreadPays(count, kParallelRows);
  // Part p of n holds positions [count * p / n, count * (p + 1) / n).
  auto partBegin = [count](size_t part, size_t parts) { return count * part / parts; };

  // Two reads of every row, in order: one counts the buckets, one puts each row's key in
  // place. Reading twice is cheaper than an array of every row's bucket: fresh pages cost
  // more than the second read. Each part has its own counts, and its rows of a bucket go
  // after those of the parts before, so the scatter stays stable.
  const bool packed = count <= kPositionMask + 1;
  // Many retained rows: only their digits are read, and each block's bucket, worked out once
  // here, stands in for the reference look-up and the bucket map of every row.
  std::vector<uint32_t> blockBucket;
  if (!input && count >= kBlockTableRows) {
    blockBucket.resize(kBlockCount);
    const ReferenceTable& table = results.table();
    for (uint32_t block = 0; block < kBlockCount; ++block) {
      const uint32_t e = table.findBlock(block);
      blockBucket[block] = e == ReferenceTable::kNoEntry ? map.unknown : map.of(entryView(e));
    }
  }
  // Calls see(pos, digits key, bucket) for every row of the part, in order.
  auto eachRow = [&](size_t part, size_t parts, auto see) {
    const size_t end = partBegin(part + 1, parts);
    if (!blockBucket.empty()) {
      uint64_t digits[kViewBatch];
      for (size_t pos = partBegin(part, parts); pos < end; pos += kViewBatch) {
        const size_t n = std::min(kViewBatch, end - pos);
        results.digitsRange(pos, n, digits);
        for (size_t k = 0; k < n; ++k) {
          const uint64_t d = digits[k];
          see(pos + k, d ? d + 1 : 0, d ? blockBucket[blockOf(d)] : map.invalid);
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
  };
  std::vector<size_t> counts[2];
  inParts(both, [&](size_t part, size_t parts) {
    std::vector<size_t>& mine = counts[part];
    mine.assign(map.count, 0);
    eachRow(part, parts, [&](size_t, uint64_t, uint32_t b) {
      if (b != kSkip) ++mine[b];
    });
  });
  const size_t partCount = both ? 2 : 1;
  std::vector<size_t> start(size_t{map.count} + 1, 0);
  for (uint32_t b = 0; b < map.count; ++b) {
    size_t at = start[b];
    for (size_t part = 0; part < partCount; ++part) {
      const size_t n = counts[part][b];
      counts[part][b] = at;
      at += n;
    }
    start[b + 1] = at;
  }

  ExportSlices out;
  // The sort keys are KeyedRow values already when positions are the rows' indices.
  out.keyed = keyed && packed && !input;
  ReservedArray<RowIndex>& keys = out.rows;
  keys.assignZeros(start[map.count], spare);
  inParts(both, [&](size_t part, size_t parts) {
    std::vector<size_t>& next = counts[part];
    eachRow(part, parts, [&](size_t pos, uint64_t key, uint32_t b) {
      if (b != kSkip) keys[next[b]++] = packed ? (key << kPositionBits) | pos : pos;
    });
  });

  // Buckets are sorted in two runs of about as many rows each, each run with scratch for
  // its largest bucket.
  uint32_t split = 0;
  while (split < map.count && start[split + 1] * 2 <= start[map.count]) ++split;
  inParts(both, [&](size_t part, size_t parts) {
    const uint32_t first = parts == 1 || part == 0 ? 0 : split;
    const uint32_t last = parts == 1 || part == 1 ? map.count : split;
    size_t largest = 0;
    for (uint32_t b = first; b < last; ++b) largest = std::max(largest, start[b + 1] - start[b]);
    ReservedArray<uint64_t> scratch;
    if (packed && largest >= kRadixFrom) scratch.assignZeros(largest, spare);
    for (uint32_t b = first; b < last; ++b) {
      uint64_t* from = keys.data() + start[b];
      const size_t n = start[b + 1] - start[b];
      if (n < 2) continue;
      if (packed) {
        sortByDigits(from, n, scratch.data());
      } else {
        std::stable_sort(from, from + n, [&](RowIndex x, RowIndex y) {
          return digitsKey(results.row(rowAt(x))) < digitsKey(results.row(rowAt(y)));
        });
      }
    }
  });
  if (!out.keyed && (packed || input)) {
    inParts(both, [&](size_t part, size_t parts) {
      const size_t end = keys.size() * (part + 1) / parts;
      for (size_t i = keys.size() * part / parts; i < end; ++i) keys[i] = rowAt(packed ? keys[i] & kPositionMask : keys[i]);
    });
  }

  const std::string none;
  for (uint32_t b = 0; b < map.count; ++b) {
    if (start[b] == start[b + 1]) continue;
    const std::string& name = plan.oneSlice ? none : plan.sliceNames[b];
    if (!out.slices.empty() && (plan.oneSlice || out.slices.back().name == name)) {
      out.slices.back().end = start[b + 1];
    } else {
      out.slices.push_back({name, start[b], start[b + 1]});
    }
  }
  return out;
}

}  // namespace

ExportSlices sliceForExport(const RetainedResults& results, const RowList* input,
                            const RegionSet* regions, SliceBy by, bool keyed, std::shared_ptr<SpareMemory> spare) {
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
  Plan plan = (by == SliceBy::Nothing || by == SliceBy::Region)
                  ? regionPlan(results, regions, by == SliceBy::Nothing, entries)
                  : groupPlan(results, regions, by, entries);
  return sortIntoSlices(results, input, plan, keyed, spare);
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

std::string sanitizeFilePart(std::string_view text) {
  text = trimSpace(text);
  if (text.empty()) return kUnnamed;
  std::string out;
  out.reserve(text.size());
  size_t codePoints = 0;
  bool inSpace = false;
  size_t pos = 0;
  while (pos < text.size() && codePoints < kMaxPartCodePoints) {
    Utf8Step step = decodeUtf8(text, pos);
    const size_t at = pos;
    pos += step.length;
    if (step.valid) {
      switch (step.codePoint) {
        case '\\': case '/': case ':': case '*': case '?': case '"':
        case '<': case '>': case '|': case '\r': case '\n': case '\t':
        case '\0':  // not a file-name character anywhere; left in, it would cut the name short
          inSpace = false;
          out.push_back('_');
          ++codePoints;
          continue;
        default:
          break;
      }
      if (isUnicodeSpace(step.codePoint)) {
        // A run of white space becomes one "_"; the text is trimmed, so runs are inner ones.
        if (!inSpace) {
          out.push_back('_');
          ++codePoints;
        }
        inSpace = true;
        continue;
      }
    }
    inSpace = false;
    // An invalid sequence becomes U+FFFD, as it does where the path is reported, so the
    // name on disk is the name listed.
    out.append(step.valid ? text.substr(at, step.length) : std::string_view("\xEF\xBF\xBD"));
    ++codePoints;
  }
  return out;
}

ExportMode exportModeOf(std::string_view mode) {
  if (mode == "full") return ExportMode::Full;
  if (mode == "separate") return ExportMode::Separate;
  if (mode == "by_city") return ExportMode::ByCity;
  if (mode == "by_carrier") return ExportMode::ByCarrier;
  return ExportMode::Merged;
}

namespace {

// Cuts whole code points off the end of stem until stem + tail fits in a file name.
std::string fitFileName(std::string_view stem, std::string_view tail) {
  while (!stem.empty() && stem.size() + tail.size() > kMaxFileNameBytes) {
    size_t cut = stem.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem = stem.substr(0, cut);
  }
  std::string name;
  name.reserve(stem.size() + tail.size());
  name.append(stem).append(tail);
  return name;
}

}  // namespace

std::string exportFileName(ExportMode mode, std::string_view date, std::string_view part,
                           std::string_view format) {
  std::string stem = "quorvel_";
  stem.append(date).append("_");
  switch (mode) {
    case ExportMode::Full:
      stem.append("完整结果");
      break;
    case ExportMode::Merged:
      stem.append("勾选地区合并");
      break;
    case ExportMode::Separate:
      stem.append(part);
      break;
    case ExportMode::ByCity:
      stem.append("城市_").append(part);
      break;
    case ExportMode::ByCarrier:
      stem.append("运营商_").append(part);
      break;
  }
  std::string tail = ".";
  tail.append(format);
  return fitFileName(stem, tail);
}

std::string FileNameBook::claim(const std::string& name) {
  std::string folded = foldCase(name);
  ++probes_;
  if (taken_.insert(folded).second) return name;
  const size_t dot = name.rfind('.');
  const std::string_view stem = std::string_view(name).substr(0, dot);
  const std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
  // Numbering goes on where the last name that folded alike stopped, so k such names cost k
  // probes, not k².
  size_t& n = nextNumber_.try_emplace(std::move(folded), 2).first->second;
  for (;; ++n) {
    std::string tail = " (" + std::to_string(n) + ")";
    tail.append(ext);
    std::string candidate = fitFileName(stem, tail);
    ++probes_;
    if (taken_.insert(foldCase(candidate)).second) {
      ++n;
      return candidate;
    }
  }
}

}  // namespace tessaly
