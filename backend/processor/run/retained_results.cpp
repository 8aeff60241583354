#include "retained_results.h"

#include "row_outcome.h"

namespace tessaly {
void writeDigits(uint64_t digits, char* out) {
  for (int i = 9; i >= 0; --i) {
    out[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
}

std::string_view regionOf(const RetainedResults& results, const RowView& row) {
  switch (row.kind) {
    case RowKind::Matched:
      return results.table().entry(row.entry).State;
    case RowKind::Unknown:
      return kRegionUnknown;
    case RowKind::Invalid:
      break;
  }
  return kRegionInvalid;
}

std::string_view cityOf(const RetainedResults& results, const RowView& row) {
  return row.kind == RowKind::Matched ? std::string_view(results.table().entry(row.entry).City) : std::string_view();
}

std::string_view carrierOf(const RetainedResults& results, const RowView& row) {
  return row.kind == RowKind::Matched ? std::string_view(results.table().entry(row.entry).Carrier)
                                      : std::string_view();
}

std::string_view statusOf(const RowView& row) {
  switch (row.kind) {
    case RowKind::Matched:
      return kStatusMatched;
    case RowKind::Unknown:
      return kStatusUnknown;
    case RowKind::Invalid:
      break;
  }
  return kStatusInvalid;
}

std::string standardOf(const RowView& row) {
  if (row.kind == RowKind::Invalid) return {};
  std::string out = "+1----------";
  writeDigits(row.digits, out.data() + 2);
  return out;
}

std::string npaNxxOf(const RowView& row) {
  if (row.kind == RowKind::Invalid) return {};
  char digits[10];
  writeDigits(row.digits, digits);
  std::string out(digits, 3);
  out.push_back('-');
  out.append(digits + 3, 3);
  return out;
}

ProcessedRow toProcessedRow(const RetainedResults& results, const RowView& row) {
  ProcessedRow out;
  out.Raw = std::string(row.raw);
  out.Standard = standardOf(row);
  out.Region = std::string(regionOf(results, row));
  out.City = std::string(cityOf(results, row));
  out.Carrier = std::string(carrierOf(results, row));
  out.Status = std::string(statusOf(row));
  out.NPANXX = npaNxxOf(row);
  return out;
}

}  // namespace tessaly
