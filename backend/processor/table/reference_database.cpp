/*
 * Parses CSV text into a ReferenceTable, finding columns by header name rather than by position.
 * The header is read first and yields both the column positions and the optional data date; each
 * later record then becomes one put under a key joined from its npa and nxx cells. tableDataDate
 * uses the same date search but stops after the header line.
 */
#include "reference_database.h"

#include "csv_reader.h"
#include "unicode_text.h"

#include <algorithm>

namespace tessaly {

const std::string_view sampleDatabase =
    "npa,nxx,state,city,carrier\n"
    "202,302,DC,WASHINGTON,Carrier DC\n"
    "213,555,CA,LOS ANGELES,Carrier CA\n"
    "646,888,NY,NEW YORK,Carrier NY\n"
    "305,777,FL,MIAMI,Carrier FL\n"
    "512,444,TX,AUSTIN,Carrier TX\n"
    "206,333,WA,SEATTLE,Carrier WA\n";

std::unordered_map<std::string, size_t> headerIndex(const std::vector<std::string_view>& cells) {
  std::unordered_map<std::string, size_t> index;
  for (size_t i = 0; i < cells.size(); ++i) index[lowerCase(trimSpace(cells[i]))] = i;
  return index;
}

std::string dataDateOf(std::string_view cell) {
  const std::string lowered = lowerCase(trimSpace(cell));
  // The length must match exactly: the 6 characters of the prefix plus 10 for the date, so
  // trailing text makes the cell an ordinary one.
  if (lowered.size() != kDataDatePrefix.size() + 10 || lowered.compare(0, kDataDatePrefix.size(), kDataDatePrefix) != 0)
    return {};
  const std::string date = lowered.substr(kDataDatePrefix.size());
  for (size_t i = 0; i < date.size(); ++i) {
    // In 2024-01-31 the dashes stand at 4 and 7, and every other place must be a digit.
    const bool dash = i == 4 || i == 7;
    if (dash ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) return {};
  }
  return date;
}

namespace {

std::string headerDate(const CsvReader& reader) {
  std::string found;
  for (const auto cell : reader.fields()) {
    // With several dated cells the last one wins.
    if (auto date = dataDateOf(cell); !date.empty()) found = std::move(date);
  }
  return found;
}

}  // namespace

std::string tableDataDate(std::string_view text) {
  // Only the header's line is read: the rest of a table does not change its date.
  CsvReader reader(text.substr(0, std::min(text.size(), text.find('\n'))), ',');
  return reader.next() == CsvReader::Status::Record ? headerDate(reader) : std::string();
}

MaybeError readReferenceTable(std::string_view text, ReferenceTable& table, std::string* dataDate) {
  CsvReader reader(text, ',');
  CsvReader::Status status = reader.next();
  if (status == CsvReader::Status::Error) return reader.error();
  if (status == CsvReader::Status::End) return std::string("EOF");

  // Taken before the next call to the reader, while fields still holds the header.
  if (dataDate) *dataDate = headerDate(reader);
  const auto index = headerIndex(reader.fields());
  // A name the header lacks reads the first column.
  auto position = [&](const char* name) -> size_t {
    auto it = index.find(name);
    return it == index.end() ? 0 : it->second;
  };
  const size_t npa = position("npa"), nxx = position("nxx"), state = position("state"), city = position("city"),
               carrier = position("carrier");
  // Optional: a table made before time zones has no such column, and its rows no zone.
  const auto zoneColumn = index.find("time_zone");
  // SIZE_MAX lies beyond any row's cells, so value gives an empty zone for every row.
  const size_t zone = zoneColumn == index.end() ? SIZE_MAX : zoneColumn->second;

  std::string key;
  while ((status = reader.next()) == CsvReader::Status::Record) {
    const auto& fields = reader.fields();
    // A row shorter than the header reads as empty in the cells it lacks.
    auto value = [&](size_t i) { return i < fields.size() ? trimSpace(fields[i]) : std::string_view(); };
    const std::string_view a = value(npa), b = value(nxx);
    // Without both halves there is no key, so the row is passed over and reading goes on.
    if (a.empty() || b.empty()) continue;
    key.assign(a).append("-").append(b);
    table.put(key, NumberRecord{value(state), value(city), value(carrier), value(zone)});
  }
  // Rows put before the error stay in the table.
  if (status == CsvReader::Status::Error) return reader.error();
  return std::nullopt;
}

}  // namespace tessaly
