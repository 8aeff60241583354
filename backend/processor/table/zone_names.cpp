/*
 * Turns zone texts into display names. read fills names_ from CSV; named splits a zone with
 * zoneCandidates, looks up the pieces and joins what it finds, so before read a non-empty zone
 * comes back under its own names.
 */
#include "zone_names.h"

#include "csv_reader.h"
#include "unicode_text.h"

namespace tessaly {

MaybeError ZoneNames::read(std::string_view csv) {
  CsvReader reader(csv, ',');
  CsvReader::Status status;
  size_t line = 0;
  while ((status = reader.next()) == CsvReader::Status::Record) {
    const auto& f = reader.fields();
    if (line++ == 0) continue;  // the header
    if (f.size() < 3 || trimSpace(f[0]).empty() || trimSpace(f[1]).empty() || trimSpace(f[2]).empty())
      return "zone-names.csv record " + std::to_string(line) + ": expected zone,name_zh,name_en";
    // A later record for the same zone replaces the earlier one. Records stored before a bad one
    // stay in the map when read returns its error.
    names_[std::string(trimSpace(f[0]))] = {std::string(trimSpace(f[1])), std::string(trimSpace(f[2]))};
  }
  if (status == CsvReader::Status::Error) return reader.error();
  return std::nullopt;
}

std::vector<std::string> ZoneNames::zones() const {
  std::vector<std::string> out;
  for (const auto& [zone, names] : names_) out.push_back(zone);
  return out;
}

std::vector<std::string_view> zoneCandidates(std::string_view zone) {
  std::vector<std::string_view> out;
  if (zone.empty()) return out;
  for (size_t from = 0; from <= zone.size();) {
    // After the last bar find gives npos, which min turns into the text's end. For "A|B" from goes
    // 0, 2, 4, and 4 exceeds the size 3, ending the loop.
    const size_t bar = std::min(zone.find('|', from), zone.size());
    out.push_back(zone.substr(from, bar - from));
    from = bar + 1;
  }
  return out;
}

std::string ZoneNames::named(std::string_view zone, bool chinese) const {
  if (zone.empty()) return chinese ? kNoZoneName : "no time zone";
  std::string out;
  for (const std::string_view candidate : zoneCandidates(zone)) {
    const std::string one(candidate);
    if (!out.empty()) out += chinese ? "或" : " or ";
    const auto it = names_.find(one);
    out += it == names_.end() ? one : chinese ? it->second.first : it->second.second;
  }
  return out;
}

}  // namespace tessaly
