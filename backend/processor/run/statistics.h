#pragma once
// Statistics over the kept rows of a run: per region, per region and city, per region and
// carrier. Orderings compare bytes.
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "records.h"
#include "reference_table.h"

namespace tessaly {

std::vector<RegionStat> buildRegionStats(const std::vector<ProcessedRow>& rows);
std::vector<GroupStat> buildCityStats(const std::vector<ProcessedRow>& rows);
std::vector<GroupStat> buildCarrierStats(const std::vector<ProcessedRow>& rows);

// The rows of each zone of the table (rowsByZone[zone], zone 0 the rows without one): single
// zones first, most rows first, then the uncertain ones alike, then the rows without a zone.
// Zones without rows are left out; shares are of `totalRows`, the rows kept.
std::vector<TimeZoneStat> timeZoneStats(const std::vector<int64_t>& rowsByZone, const ReferenceTable& table,
                                        int64_t totalRows);

using GroupTable = absl::flat_hash_map<std::string, GroupStat>;
// The entries ordered by region, then name.
std::vector<GroupStat> sortedGroupStats(const GroupTable& table);

// Counts rows into the three statistics, and by region and time zone when asked for. Adding `rows` identical rows at once is the same as
// adding them one by one, so a run can add each reference entry's rows in one step; groups
// must be added in the order in which their first row stands.
class StatsBuilder {
 public:
  enum Parts : unsigned { kRegions = 1, kCities = 2, kCarriers = 4, kAll = 7, kZones = 8 };
  explicit StatsBuilder(unsigned parts = kAll) : parts_(parts) {}

  // `zone` as the table writes it, "" for none.
  void add(std::string_view region, std::string_view city, std::string_view carrier, std::string_view status,
           int64_t rows = 1, std::string_view zone = {});

  std::vector<RegionStat> regionStats() const;
  std::vector<GroupStat> cityStats() const { return sortedGroupStats(cities_); }
  std::vector<GroupStat> carrierStats() const { return sortedGroupStats(carriers_); }
  std::vector<GroupStat> zoneStats() const { return sortedGroupStats(zones_); }

 private:
  void addGroup(GroupTable& table, std::string_view region, std::string_view name, std::string_view missingName,
                int64_t rows);

  unsigned parts_;
  int64_t total_ = 0;
  absl::flat_hash_map<std::string, RegionStat> regions_;
  GroupTable cities_;
  GroupTable carriers_;
  GroupTable zones_;
  std::string key_;
};

}  // namespace tessaly
