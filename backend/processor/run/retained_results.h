#pragma once
// The kept rows of one run in compact form. Immutable once built; a run or a clear
// replaces the whole object, an export shares it (a shared_ptr copy is the "copy").
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "records.h"
#include "reference_table.h"

namespace tessaly {

enum class RowKind : uint8_t { Invalid, Unknown, Matched };

// One kept row as the export and the statistics read it.
struct RowView {
  std::string_view raw;   // the number cell as read, trimmed; original bytes
  RowKind kind;
  uint64_t digits;        // the ten digits as an integer; 0 when invalid
  uint32_t entry;         // reference entry index when matched, else ReferenceTable::kNoEntry
};

class RetainedResults {
 public:
  virtual ~RetainedResults() = default;
  virtual size_t size() const = 0;
  virtual RowView row(size_t i) const = 0;
  // A hint that row(i) will be read soon, so its memory can be fetched meanwhile.
  virtual void prefetch(size_t) const {}
  // The table the entry indexes point into; kept alive by these results.
  virtual const ReferenceTable& table() const = 0;
};

using SharedResults = std::shared_ptr<const RetainedResults>;

// Field values of a row, as the bridge records and the export files show them.
std::string_view regionOf(const RetainedResults&, const RowView&);   // state, "未识别" or "无效"
std::string_view cityOf(const RetainedResults&, const RowView&);     // empty unless matched
std::string_view carrierOf(const RetainedResults&, const RowView&);  // empty unless matched
std::string_view statusOf(const RowView&);  // "识别成功", "未识别" or "无效号码"
// Writes the ten digits of `digits` into out[0..9].
void writeDigits(uint64_t digits, char* out);
std::string standardOf(const RowView&);     // "+1" + ten digits, or empty
std::string npaNxxOf(const RowView&);       // "NPA-NXX", or empty
ProcessedRow toProcessedRow(const RetainedResults&, const RowView&);  // without original columns

}  // namespace tessaly
