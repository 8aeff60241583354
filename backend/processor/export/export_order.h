#pragma once
// Export order, grouping by city or carrier, and the slicing of rows into export files.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reserved_array.h"
#include "retained_results.h"
#include "spare_memory.h"
#include "work_pool.h"

namespace tessaly {

// Rows are named by their index in the retained results.
using RowIndex = uint64_t;
using RowList = std::vector<RowIndex>;
// Region codes in ascending byte order, each once.
using RegionSet = std::vector<std::string>;

struct exportGroup {
  std::string Name;  // trimmed value, or the text for a missing one; not yet cleaned
  RowList Rows;      // in export order
};

// Export order: region, then NPA-NXX, then standard number, by bytes; stable.
RowList sortRowsForExport(const RetainedResults& results, const RowList& rows);
// key "city" or "carrier"; anything else groups by region. Groups in ascending name order.
std::vector<exportGroup> groupRows(const RetainedResults& results, const RowList& rows,
                                   std::string_view key);

// Region: one slice per exact region code. City, Carrier, RegionName: one per trimmed name.
// CityInRegion: one per city of each region, named "city_region". TimeZone: one per zone, by
// the name a user recognises it by.
enum class SliceBy { Nothing, Region, City, Carrier, RegionName, CityInRegion, TimeZone };

// A row with its digits key, as the ordering sorts it: 0 for an invalid row, else the ten
// digits plus one, above the row's index.
using KeyedRow = uint64_t;
constexpr int kKeyedIndexBits = 30;
constexpr uint64_t kKeyedIndexMask = (uint64_t{1} << kKeyedIndexBits) - 1;
inline RowIndex indexOfKeyed(KeyedRow row) { return row & kKeyedIndexMask; }
inline uint64_t digitsKeyOfKeyed(KeyedRow row) { return row >> kKeyedIndexBits; }

// Selected rows in export order, cut into consecutive slices (one per output file).
struct ExportSlices {
  struct Slice {
    std::string name;  // region code or group name; empty for SliceBy::Nothing
    size_t begin = 0;
    size_t end = 0;
  };
  ReservedArray<RowIndex> rows;  // KeyedRow values when `keyed`
  std::vector<Slice> slices;     // none without rows
  bool keyed = false;

  std::span<const RowIndex> rowsOf(const Slice& slice) const {
    return {rows.data() + slice.begin, slice.end - slice.begin};
  }
};

// One pass over all retained rows (or over *input, in its order). Rows whose region is not
// in *regions are left out; a null set keeps every row. With `keyed`, the rows of all
// retained rows come as KeyedRow when every index fits, which spares the writer a look at
// each number. Large arrays come from `spare` when given; the passes run on `pool` when
// given, else on this thread.
ExportSlices sliceForExport(const RetainedResults& results, const RowList* input,
                            const RegionSet* regions, SliceBy by, bool keyed = false,
                            std::shared_ptr<SpareMemory> spare = nullptr, WorkPool* pool = nullptr);

// The slices sliceForExport gives for all retained rows, without the rows: their names and
// sizes, for a caller that only asks which files an export would write. One count of the
// rows, no ordering.
std::vector<ExportSlices::Slice> planSlices(const RetainedResults& results, const RegionSet* regions, SliceBy by);

}  // namespace tessaly
