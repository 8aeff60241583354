/*
 * Tallies row counts in hash tables by region, and by region paired with city, carrier or time
 * zone, then copies them out as sorted lists. Rows enter through add, which picks the tables by
 * the builder's parts mask. Shares of regions are worked out on reading, since the total is
 * complete only after the last add. timeZoneStats stands apart: it takes counts already made per
 * zone number and names, shares and orders them.
 */
#include "statistics.h"

#include <algorithm>

#include "row_outcome.h"
#include "unicode_text.h"

namespace tessaly {
namespace {

absl::string_view asAbsl(std::string_view s) { return absl::string_view(s.data(), s.size()); }

// A code outside the list serves as its own name, so the result may point into the caller's text;
// add copies it at once.
std::string_view regionName(std::string_view code) {
  static const std::pair<std::string_view, std::string_view> kNames[] = {
      {"CA", "California"}, {"TX", "Texas"},      {"FL", "Florida"},        {"NY", "New York"},
      {"DC", "District of Columbia"}, {"WA", "Washington"}, {kRegionUnknown, "未识别号码"},
      {kRegionInvalid, "无效号码"}};
  for (const auto& [c, name] : kNames)
    if (c == code) return name;
  return code;
}

// Adds each row with a count of one to a builder with the default parts. The builder dies on
// return, so build must hand back data that owns its contents.
template <class Build>
auto overRows(const std::vector<ProcessedRow>& rows, Build build) {
  StatsBuilder builder;
  for (const auto& row : rows) builder.add(row.Region, row.City, row.Carrier, row.Status);
  return build(builder);
}

}  // namespace

void StatsBuilder::add(std::string_view region, std::string_view city, std::string_view carrier,
                       std::string_view status, int64_t rows, std::string_view zone) {
  // Counted whatever the parts, so a share is always of all the rows added.
  total_ += rows;
  if (parts_ & kCities) addGroup(cities_, region, city, kUnknownCity, rows);
  if (parts_ & kCarriers) addGroup(carriers_, region, carrier, kUnknownCarrier, rows);
  if (parts_ & kZones) addGroup(zones_, region, zone, {}, rows);
  if (!(parts_ & kRegions)) return;
  const std::string_view code = region.empty() ? std::string_view(kRegionUnknown) : region;
  auto it = regions_.find(asAbsl(code));
  // Code and name are copied only when a region is first seen; later rows just raise its counters.
  if (it == regions_.end()) {
    RegionStat stat;
    stat.Code = std::string(code);
    stat.Name = std::string(regionName(code));
    it = regions_.emplace(stat.Code, std::move(stat)).first;
  }
  RegionStat& stat = it->second;
  stat.Rows += rows;
  // A status that is neither matched nor invalid counts as unknown, so the three counters always
  // add up to Rows.
  if (status == kStatusMatched) {
    stat.Success += rows;
  } else if (status == kStatusInvalid) {
    stat.Invalid += rows;
  } else {
    stat.Unknown += rows;
  }
}

void StatsBuilder::addGroup(GroupTable& table, std::string_view region, std::string_view name,
                            std::string_view missingName, int64_t rows) {
  region = trimSpace(region);
  if (region.empty()) region = kRegionUnknown;
  name = trimSpace(name);
  if (name.empty()) name = missingName;
  // The member string is reused so that a row of a known group needs no new key string.
  key_.assign(region);
  key_.push_back('_');
  key_.append(name);
  auto it = table.find(asAbsl(key_));
  if (it == table.end()) {
    GroupStat stat;
    stat.Region = std::string(region);
    stat.Code = key_;
    stat.Name = std::string(name);
    it = table.emplace(key_, std::move(stat)).first;
  }
  it->second.Rows += rows;
}

std::vector<RegionStat> StatsBuilder::regionStats() const {
  std::vector<RegionStat> out;
  out.reserve(regions_.size());
  for (const auto& [code, stat] : regions_) {
    out.push_back(stat);
    // 25 rows of 200 give 0.125. The ratio is set on the copy, so more rows may be added and the
    // statistics read again.
    out.back().Ratio = static_cast<double>(stat.Rows) / static_cast<double>(total_);
  }
  std::sort(out.begin(), out.end(), [](const RegionStat& a, const RegionStat& b) { return a.Code < b.Code; });
  return out;
}

std::vector<GroupStat> sortedGroupStats(const GroupTable& table) {
  std::vector<GroupStat> out;
  out.reserve(table.size());
  for (const auto& [code, stat] : table) out.push_back(stat);
  // The hash table has no dependable order of its own; sorting makes the output the same from run
  // to run.
  std::sort(out.begin(), out.end(), [](const GroupStat& a, const GroupStat& b) {
    if (a.Region != b.Region) return a.Region < b.Region;
    return a.Name < b.Name;
  });
  return out;
}

std::vector<RegionStat> buildRegionStats(const std::vector<ProcessedRow>& rows) {
  return overRows(rows, [](const StatsBuilder& b) { return b.regionStats(); });
}

std::vector<GroupStat> buildCityStats(const std::vector<ProcessedRow>& rows) {
  return overRows(rows, [](const StatsBuilder& b) { return b.cityStats(); });
}

std::vector<GroupStat> buildCarrierStats(const std::vector<ProcessedRow>& rows) {
  return overRows(rows, [](const StatsBuilder& b) { return b.carrierStats(); });
}

}  // namespace tessaly

namespace tessaly {

std::vector<TimeZoneStat> timeZoneStats(const std::vector<int64_t>& rowsByZone, const ReferenceTable& table,
                                        int64_t totalRows) {
  std::vector<TimeZoneStat> out;
  for (uint32_t zone = 0; zone < rowsByZone.size(); ++zone) {
    if (rowsByZone[zone] == 0) continue;
    out.push_back({std::string(table.zoneName(zone)), rowsByZone[zone],
                   totalRows ? static_cast<double>(rowsByZone[zone]) / static_cast<double>(totalRows) : 0.0});
  }
  // Ranks a plain zone 0, a zone whose name holds '|' 1, and the empty name 2. A '|' zone with 900
  // rows therefore still follows a plain one with 5.
  const auto rank = [](const TimeZoneStat& s) { return s.Zone.empty() ? 2 : s.Zone.find('|') != std::string::npos; };
  std::sort(out.begin(), out.end(), [&](const TimeZoneStat& a, const TimeZoneStat& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (a.Rows != b.Rows) return a.Rows > b.Rows;
    // Equal counts fall back to the name, which keeps the order of ties fixed.
    return a.Zone < b.Zone;
  });
  return out;
}

}  // namespace tessaly
