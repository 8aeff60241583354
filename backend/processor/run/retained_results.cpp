/*
 * Turns kept rows into what readers ask for. The batch readers here are fallbacks built on the
 * virtual row(), so a store has to override them only to go faster. The functions below them
 * derive each output field from a RowView: its kind decides first, and the table is consulted only
 * for a matched row. toProcessedRow runs them all to fill one record.
 */
#include "retained_results.h"

#include <array>
#include <cstring>

#include "row_outcome.h"

namespace tessaly {

// Results follow the order of `indices`, repeats included; `out` needs room for one view per
// index.
void RetainedResults::rows(std::span<const uint64_t> indices, RowView* out) const {
  for (const uint64_t i : indices) *out++ = row(i);
}

void RetainedResults::raws(std::span<const uint64_t> indices, std::string_view* out) const {
  for (const uint64_t i : indices) *out++ = row(i).raw;
}

void RetainedResults::digitsRange(size_t first, size_t count, uint64_t* out) const {
  for (size_t k = 0; k < count; ++k) out[k] = row(first + k).digits;
}

// Zero stands for the start of the input, which is at or before any record.
void RetainedResults::places(std::span<const uint64_t> indices, uint64_t* out) const {
  for (size_t k = 0; k < indices.size(); ++k) out[k] = 0;
}

void RetainedResults::rowRange(size_t first, size_t count, RowView* out) const {
  for (size_t k = 0; k < count; ++k) out[k] = row(first + k);
}

namespace {

// "00" to "99": the digits of a number are written two at a time.
constexpr auto kDigitPairs = [] {
  // The pair for n starts at 2 * n, so 42 is at 84; no terminator is stored.
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Five digits of `n` (below 100,000) into out[0..4].
void writeFiveDigits(uint32_t n, char* out) {
  // For 40712: '4', then rest 712 gives "07" and "12", so inner zeros are kept.
  out[0] = static_cast<char>('0' + n / 10000);
  const uint32_t rest = n % 10000;
  std::memcpy(out + 1, kDigitPairs.data() + 2 * (rest / 100), 2);
  std::memcpy(out + 3, kDigitPairs.data() + 2 * (rest % 100), 2);
}

}  // namespace

// Pads with leading zeros and adds no terminator. 2125550123 splits into 21255 and 50123; the
// modulo keeps the upper half below 100,000, as writeFiveDigits requires.
void writeDigits(uint64_t digits, char* out) {
  // Two halves that do not wait on each other, each a few steps long instead of ten.
  digits %= 10000000000ULL;
  writeFiveDigits(static_cast<uint32_t>(digits / 100000), out);
  writeFiveDigits(static_cast<uint32_t>(digits % 100000), out + 5);
}

// An unmatched row's entry is kNoEntry, which must not index the table.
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
  // The dashes only reserve ten places, all overwritten from index 2.
  std::string out = "+1----------";
  writeDigits(row.digits, out.data() + 2);
  return out;
}

std::string npaNxxOf(const RowView& row) {
  if (row.kind == RowKind::Invalid) return {};
  char digits[10];
  writeDigits(row.digits, digits);
  // 2125550123 becomes "212-555"; the last four digits are dropped.
  std::string out(digits, 3);
  out.push_back('-');
  out.append(digits + 3, 3);
  return out;
}

ProcessedRow toProcessedRow(const SharedResults& results, const RowView& row) {
  ProcessedRow out;
  out.Raw = SharedText(row.raw, results);
  out.Standard = standardOf(row);
  out.Region = std::string(regionOf(*results, row));
  out.City = std::string(cityOf(*results, row));
  out.Carrier = std::string(carrierOf(*results, row));
  out.Status = std::string(statusOf(row));
  out.NPANXX = npaNxxOf(row);
  return out;
}

}  // namespace tessaly
