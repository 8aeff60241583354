#pragma once
// Names a user recognises for the IANA time zones ("美国东部时间（纽约）" / "Eastern (New York)"),
// read from data/zone-names.csv (zone,name_zh,name_en), which the page reads too.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "result.h"

namespace tessaly {

inline constexpr const char* kZoneNamesFile = "zone-names.csv";
inline constexpr const char* kNoZoneName = "未知时区";

// The candidates of a zone as the tables write it ("America/Chicago|America/New_York"): one
// for a single zone, none for "".
std::vector<std::string_view> zoneCandidates(std::string_view zone);

class ZoneNames {
 public:
  // Errors are the CSV reader's, or a text naming the record that is not zone,name_zh,name_en
  // with all three filled.
  MaybeError read(std::string_view csv);
  // A zone as the tables write it: one IANA name, candidates joined by "|" (their names joined
  // by "或" / " or "), or "" (kNoZoneName / "no time zone"). A zone without a name is its own.
  std::string chinese(std::string_view zone) const { return named(zone, true); }
  std::string english(std::string_view zone) const { return named(zone, false); }
  // The zones named, in no particular order.
  std::vector<std::string> zones() const;

 private:
  std::string named(std::string_view zone, bool chinese) const;
  std::unordered_map<std::string, std::pair<std::string, std::string>> names_;
};

}  // namespace tessaly
