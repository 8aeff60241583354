#pragma once
// Records that cross the bridge, with their JSON forms.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_writer.h"
#include "result.h"

namespace tessaly {

struct ProcessRequest {
  std::string InputPath;
  std::string NumberColumn;
  bool Deduplicate = false;
  bool KeepOriginalColumns = false;
};

struct BatchSummary {
  int64_t TotalRows = 0;
  int64_t Success = 0;
  int64_t Unknown = 0;
  int64_t Invalid = 0;
  int64_t DuplicatesRemoved = 0;
  int64_t ProcessedRows = 0;
};

struct RegionStat {
  std::string Code;
  std::string Name;
  int64_t Rows = 0;
  int64_t Success = 0;
  int64_t Unknown = 0;
  int64_t Invalid = 0;
  double Ratio = 0;
};

struct GroupStat {
  std::string Region;
  std::string Code;
  std::string Name;
  int64_t Rows = 0;
};

// A text of its own, or a view of bytes that `keeper` keeps alive: a preview's number cell
// refers to the kept rows' copy, which can be hundreds of megabytes, rather than copying it.
class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text) : own_(std::move(text)) {}
  SharedText(const char* text) : own_(text) {}
  SharedText(std::string_view text, std::shared_ptr<const void> keeper) : view_(text), keeper_(std::move(keeper)) {}

  std::string_view view() const { return keeper_ ? view_ : std::string_view(own_); }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.view() == b; }

 private:
  std::string own_;
  std::string_view view_;
  std::shared_ptr<const void> keeper_;
};

struct ProcessedRow {
  SharedText Raw;
  std::string Standard;
  std::string Region;
  std::string City;
  std::string Carrier;
  std::string Status;
  std::string NPANXX;
  // std::map keeps members in ascending byte order of their names, as the JSON wants.
  std::map<std::string, SharedText> OriginalColumns;
};

// The rows of a run in one time zone: an IANA name, candidates joined by "|" (uncertain), or ""
// for rows without a zone (unknown and invalid numbers, non-geographic blocks).
struct TimeZoneStat {
  std::string Zone;
  int64_t Rows = 0;
  double Share = 0;  // of the rows the run kept
};

struct ProcessResponse {
  BatchSummary Summary;
  std::vector<RegionStat> RegionStats;
  std::vector<GroupStat> CityStats;
  std::vector<GroupStat> CarrierStats;
  // Only when the table carries time zones; an answer from a table without them is as before.
  std::vector<TimeZoneStat> TimeZoneStats;
  // The same rows by region and zone (Name: the zone, Code: region_zone), as CarrierStats are by
  // region and carrier: what an export of some regions by time zone writes.
  std::vector<GroupStat> TimeZoneRegionStats;
  std::vector<ProcessedRow> Preview;
  std::string DatabaseDate;
  std::string InputPath;
};

struct ExportRequest {
  std::string OutputDir;
  std::string Mode;
  std::string Format;
  std::vector<std::string> Regions;
  // CSV records carry the input row's own cells after their seven columns; absent is false.
  bool WithOriginalColumns = false;
  // In mode "by_city", one file for each city of each region instead of each city name; absent
  // is false.
  bool CitiesByRegion = false;
  // The answer lists each file's rows too; absent is false.
  bool FileRows = false;
  // CSV records carry the row's time zone after their seven columns; absent is false.
  bool WithTimeZone = false;
};

struct ExportResponse {
  std::vector<std::string> Files;
  int64_t Rows = 0;
  std::vector<int64_t> FileRows;  // each file's rows, in the order of Files, when asked for
};

// Of the files an export would write, those that exist already: how many, and the names of
// the first few.
struct ExistingFiles {
  int64_t Count = 0;
  std::vector<std::string> Names;
};

// The reference data in use, for the page to show before any run.
struct DatabaseInfo {
  std::string DatabaseDate;
  int64_t Entries = 0;
  bool UserTable = false;  // the table the user made from the administrators' reports
  std::string Tzdata;      // the time zone database release shipped; "" when none
};

// The local hours in which numbers may be called, "HH:MM" each; end before start spans midnight.
struct CallingHours {
  std::string Start = "08:00";
  std::string End = "21:00";
};

// One time zone of the last run, now.
struct ZoneNow {
  std::string Zone;       // as in TimeZoneStat
  std::string LocalTime;  // "HH:MM"; an uncertain zone's candidates' times joined by "|"; "" for none
  bool Callable = false;  // every candidate's local time is within the calling hours
};

// The zones of the last run at one instant, and how many of its rows may be called then.
struct LocalTimes {
  std::string At;      // the instant, UTC: "2027-01-03T09:30:00Z"
  std::string Tzdata;  // the time zone database release the rules come from
  int64_t CallableRows = 0;
  std::vector<ZoneNow> Zones;
};

// The administrators' reports a new table is made from, as the user downloaded them.
struct ReferenceUpdateRequest {
  std::string NanpaZip;   // NANPA's utilised codes (the zip, or the text inside it)
  std::string CnacCsv;    // CNAC's CO code status
  std::string NpaReport;  // NANPA's area-code report; optional
};

// The table an update made, now in use, and the date of the one it took the place of.
struct ReferenceUpdateResponse {
  std::string DatabaseDate;
  int64_t Entries = 0;
  std::string PreviousDate;
};

// Output: texts that are not valid UTF-8 get U+FFFD for each invalid sequence. Answers are
// written straight from the records (a preview's cell can be hundreds of megabytes); the JSON
// values are the same text read back.
void writeJson(const BatchSummary&, JsonWriter&);
void writeJson(const RegionStat&, JsonWriter&);
void writeJson(const GroupStat&, JsonWriter&);
void writeJson(const TimeZoneStat&, JsonWriter&);
void writeJson(const ProcessedRow&, JsonWriter&);
void writeJson(const ProcessResponse&, JsonWriter&);
void writeJson(const ExportResponse&, JsonWriter&);
void writeJson(const ExistingFiles&, JsonWriter&);
void writeJson(const DatabaseInfo&, JsonWriter&);
void writeJson(const ReferenceUpdateResponse&, JsonWriter&);
void writeJson(const ZoneNow&, JsonWriter&);
void writeJson(const LocalTimes&, JsonWriter&);
nlohmann::json toJson(const BatchSummary&);
nlohmann::json toJson(const RegionStat&);
nlohmann::json toJson(const GroupStat&);
nlohmann::json toJson(const ProcessedRow&);
nlohmann::json toJson(const ProcessResponse&);
nlohmann::json toJson(const ExportResponse&);
nlohmann::json toJson(const ExistingFiles&);
nlohmann::json toJson(const DatabaseInfo&);
nlohmann::json toJson(const ReferenceUpdateResponse&);
nlohmann::json toJson(const LocalTimes&);
nlohmann::json toJson(const ExportRequest&);
nlohmann::json toJson(const ProcessRequest&);

// Input: keys matched without regard to letter case, unknown keys ignored, a missing key
// leaves the field empty. Fails with a clear text when the value is not an object or a
// known key holds a value of the wrong JSON type.
Result<ProcessRequest> processRequestFromJson(const nlohmann::json&);
Result<ExportRequest> exportRequestFromJson(const nlohmann::json&);
Result<ReferenceUpdateRequest> referenceUpdateRequestFromJson(const nlohmann::json&);
// Also checks the times: "HH:MM", 00:00 to 23:59 (the end also 24:00), start and end apart.
Result<CallingHours> callingHoursFromJson(const nlohmann::json&);
// Minutes since midnight of a checked calling-hours time ("24:00" is 1440); -1 for another text.
int callingMinutes(const std::string& text);

// Serialise JSON for the wire; never throws on invalid UTF-8 (replaced by U+FFFD).
std::string dumpJson(const nlohmann::json&);
void writeJson(const nlohmann::json&, JsonWriter&);

// Copying, printing or comparing a value recurses once per level of nesting, so a value
// nested deeper than this is refused while it is parsed, before it is built.
inline constexpr size_t kMaxJsonDepth = 256;
enum class JsonParse { Ok, NotJson, TooDeep };
// Parses a whole JSON text into `out`; on failure `out` is left null. Never throws.
JsonParse parseJson(std::string_view text, nlohmann::json& out);

}  // namespace tessaly
