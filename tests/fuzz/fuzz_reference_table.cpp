// The reference-table loader against the rules written out here and in model.cpp: header
// names trimmed and lower-cased (later wins, missing ones read column 0), values trimmed,
// records without npa or nxx skipped, a later key replacing an earlier one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model.h"
#include "reference_database.h"
#include "reference_table.h"

namespace {

struct Entry {
  std::string state, city, carrier;
};

// Accepts three digits, a dash and three digits: "212-555" passes, "21-5555" does not. The
// std::stoul call below relies on this, as it throws on text that does not start with a number.
bool isBlockKey(const std::string& key) {
  if (key.size() != 7 || key[3] != '-') return false;
  for (size_t i : {0, 1, 2, 4, 5, 6})
    if (key[i] < '0' || key[i] > '9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tessaly::ReferenceTable table;
  const tessaly::MaybeError error = tessaly::readReferenceTable(text, table);

  const fuzzmodel::CsvText csv = fuzzmodel::readCsv(text, ',');
  if (!csv.failure.empty()) {
    // The error only has to contain the model's fault text, so the loader may put its own words
    // around it.
    FUZZ_CHECK(error && error->find(csv.failure) != std::string::npos);
    return 0;
  }
  if (csv.records.empty()) {
    FUZZ_CHECK(error == std::string("EOF"));
    return 0;
  }
  FUZZ_CHECK(!error);

  std::map<std::string, size_t> index;
  for (size_t i = 0; i < csv.records[0].size(); ++i) index[fuzzmodel::lower(fuzzmodel::trim(csv.records[0][i]))] = i;
  auto position = [&](const char* name) { return index.count(name) ? index[name] : 0; };
  // For the header "NPA, nxx ,State" this gives npa 0, nxx 1 and state 2, while city and carrier
  // fall back to 0 and so read the npa value.
  const size_t npa = position("npa"), nxx = position("nxx"), state = position("state"), city = position("city"),
               carrier = position("carrier");
  std::map<std::string, Entry> want;
  for (size_t r = 1; r < csv.records.size(); ++r) {
    const auto& record = csv.records[r];
    // A record shorter than the header yields empty text for its absent columns, which skips it if
    // npa or nxx is among them.
    auto value = [&](size_t i) { return std::string(i < record.size() ? fuzzmodel::trim(record[i]) : ""); };
    if (value(npa).empty() || value(nxx).empty()) continue;
    want[value(npa) + "-" + value(nxx)] = {value(state), value(city), value(carrier)};
  }

  // The loop below looks up only expected keys, so this count is what catches surplus ones.
  FUZZ_CHECK(table.keyCount() == want.size());
  for (const auto& [key, entry] : want) {
    const std::optional<tessaly::NumberRecord> found = table.find(key);
    FUZZ_CHECK(found && found->State == entry.state && found->City == entry.city && found->Carrier == entry.carrier);
    // Keys of another shape have no six-digit number to look up; the text lookup above has already
    // covered them.
    if (!isBlockKey(key)) continue;
    // "212-555" becomes 212555.
    const uint32_t block = static_cast<uint32_t>(std::stoul(key.substr(0, 3) + key.substr(4)));
    const uint32_t at = table.findBlock(block);
    FUZZ_CHECK(at != tessaly::ReferenceTable::kNoEntry);
    FUZZ_CHECK(table.entry(at).State == entry.state && table.entry(at).City == entry.city &&
               table.entry(at).Carrier == entry.carrier);
  }
  return 0;
}
