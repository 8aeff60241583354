/*
 * Computes the expected answer of a run one row at a time and compares it with what the processor
 * returned. Each input row goes through column choice, number normalizing, duplicate check and
 * table lookup in turn; the kept rows then feed the statistics and the preview. The comparison
 * helpers report through gtest expectations, so they belong inside a running test.
 */
#include "support/reference_run.h"

#include <gtest/gtest.h>

#include <set>

#include "input_rows.h"
#include "number_column.h"
#include "phone_number.h"
#include "statistics.h"

namespace tessaly::testing {

ReferenceRun referenceRun(const ProcessRequest& request, const ReferenceTable& table) {
  ReferenceRun run;
  auto input = readInputRows(request.InputPath);
  if (!input) {
    // A failed read hands back only the error; the response and rows stay empty.
    run.error = input.error;
    return run;
  }
  const int position = resolveNumberColumn(input.value->header, request.NumberColumn);
  std::set<std::string> seen;
  // Runs parallel to run.rows: every branch that keeps a row pushes exactly one entry here,
  // because the zone pass below pairs the two by index.
  std::vector<std::string> zones;  // each kept row's, "" for none
  BatchSummary& s = run.response.Summary;
  s.TotalRows = static_cast<int64_t>(input.value->rows.size());
  for (const Row& row : input.value->rows) {
    ProcessedRow out;
    out.Raw = pickPhoneCandidate(row, position);
    for (auto& [name, cell] : mapOriginalColumns(input.value->header, row, request.KeepOriginalColumns))
      out.OriginalColumns.emplace(name, std::move(cell));
    auto digits = NormalizeUSNumber(out.Raw);
    if (!digits) {
      // Invalid rows are kept and leave before the duplicate check, so two identical unusable
      // cells give Invalid 2 and DuplicatesRemoved 0.
      ++s.Invalid;
      out.Region = "无效";
      out.Status = "无效号码";
      run.rows.push_back(std::move(out));
      zones.emplace_back();
      continue;
    }
    // Compares normalized digits, not the raw cell, so differently written repeats count as one
    // number and the first in input order stays.
    if (request.Deduplicate && seen.count(*digits.value)) {
      ++s.DuplicatesRemoved;
      continue;
    }
    seen.insert(*digits.value);
    out.Standard = "+1" + *digits.value;
    // Digits 2023020000 give "+12023020000" and the lookup key "202-302".
    out.NPANXX = digits.value->substr(0, 3) + "-" + digits.value->substr(3, 3);
    if (const auto r = table.find(out.NPANXX)) {
      ++s.Success;
      out.Region = r->State;
      out.City = r->City;
      out.Carrier = r->Carrier;
      out.Status = "识别成功";
      zones.emplace_back(r->TimeZone);
    } else {
      ++s.Unknown;
      out.Region = "未识别";
      out.Status = "未识别";
      zones.emplace_back();
    }
    run.rows.push_back(std::move(out));
  }
  // Equals Invalid + Success + Unknown; adding DuplicatesRemoved gives TotalRows.
  s.ProcessedRows = static_cast<int64_t>(run.rows.size());
  run.response.RegionStats = buildRegionStats(run.rows);
  run.response.CityStats = buildCityStats(run.rows);
  run.response.CarrierStats = buildCarrierStats(run.rows);
  // A table with time zones: the rows of each zone, and of each region and zone, row by row.
  if (table.zoneCount() > 1) {
    StatsBuilder byRegion(StatsBuilder::kZones);
    std::vector<int64_t> rowsByZone(table.zoneCount(), 0);
    for (size_t i = 0; i < run.rows.size(); ++i) {
      byRegion.add(run.rows[i].Region, {}, {}, run.rows[i].Status, 1, zones[i]);
      for (uint32_t z = 0; z < table.zoneCount(); ++z) {
        if (table.zoneName(z) == zones[i]) ++rowsByZone[z];
      }
    }
    run.response.TimeZoneRegionStats = byRegion.zoneStats();
    run.response.TimeZoneStats = timeZoneStats(rowsByZone, table, s.ProcessedRows);
  }
  for (size_t i = 0; i < run.rows.size() && i < 50; ++i) run.response.Preview.push_back(run.rows[i]);
  // A fixed text, not read from the table, so the response compared with it must carry the same
  // date.
  run.response.DatabaseDate = "2026-07-20";
  run.response.InputPath = request.InputPath;
  return run;
}

std::vector<ProcessedRow> retainedRows(const LocalProcessor& processor) {
  // One snapshot serves both the size and every row, so a run or clear in between cannot mix two
  // result sets.
  SharedResults results = processor.snapshotResults();
  std::vector<ProcessedRow> out;
  out.reserve(results->size());
  for (size_t i = 0; i < results->size(); ++i) out.push_back(toProcessedRow(results, results->row(i)));
  return out;
}

void expectSameRow(const ProcessedRow& a, const ProcessedRow& e, bool withColumns) {
  EXPECT_EQ(a.Raw, e.Raw);
  EXPECT_EQ(a.Standard, e.Standard) << e.Raw.view();
  EXPECT_EQ(a.Region, e.Region) << e.Raw.view();
  EXPECT_EQ(a.City, e.City) << e.Raw.view();
  EXPECT_EQ(a.Carrier, e.Carrier) << e.Raw.view();
  EXPECT_EQ(a.Status, e.Status) << e.Raw.view();
  EXPECT_EQ(a.NPANXX, e.NPANXX) << e.Raw.view();
  // Rows from retainedRows carry no original columns, so comparing those needs false here.
  if (withColumns) {
    EXPECT_EQ(a.OriginalColumns, e.OriginalColumns) << e.Raw.view();
  }
}

void expectSameResponse(const ProcessResponse& a, const ProcessResponse& e) {
  EXPECT_EQ(toJson(a.Summary), toJson(e.Summary));
  // A size mismatch leaves this function at once, which keeps the indexing below in range; the
  // calling test goes on.
  ASSERT_EQ(a.RegionStats.size(), e.RegionStats.size());
  for (size_t i = 0; i < a.RegionStats.size(); ++i) EXPECT_EQ(toJson(a.RegionStats[i]), toJson(e.RegionStats[i]));
  // This check does not stop on a mismatch, so the loop below is bounded by both sizes and still
  // shows the first differing cities.
  EXPECT_EQ(nlohmann::json(a.CityStats.size()), nlohmann::json(e.CityStats.size()));
  for (size_t i = 0; i < a.CityStats.size() && i < e.CityStats.size(); ++i)
    EXPECT_EQ(toJson(a.CityStats[i]), toJson(e.CityStats[i]));
  ASSERT_EQ(a.CarrierStats.size(), e.CarrierStats.size());
  for (size_t i = 0; i < a.CarrierStats.size(); ++i)
    EXPECT_EQ(toJson(a.CarrierStats[i]), toJson(e.CarrierStats[i]));
  ASSERT_EQ(a.Preview.size(), e.Preview.size());
  for (size_t i = 0; i < a.Preview.size(); ++i) expectSameRow(a.Preview[i], e.Preview[i], true);
  EXPECT_EQ(a.DatabaseDate, e.DatabaseDate);
  EXPECT_EQ(a.InputPath, e.InputPath);
}

}  // namespace tessaly::testing
