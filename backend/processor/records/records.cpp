/*
 * Turns the engine's answers into JSON and JSON requests into structs. Answers are streamed by the
 * writeJson overloads into a JsonWriter, and where a tree is wanted readBack parses that same
 * text, so an answer's member names are written down in one place. In the other direction
 * parseJson builds a tree of limited nesting, and the FromJson functions take such a tree, check
 * its shape and copy the known members through FieldReader. Text that is not valid UTF-8 is
 * repaired on the way out, because the library's own dump throws on it by default.
 */
#include "records.h"

#include <algorithm>
#include <functional>

#include "unicode_text.h"

namespace tessaly {
namespace {

using nlohmann::json;

json text(const std::string& value) { return isValidUtf8(value) ? json(value) : json(toValidUtf8(value)); }

json textList(const std::vector<std::string>& values) {
  json out = json::array();
  for (const auto& v : values) out.push_back(text(v));
  return out;
}

// Reads the members of an object whose names fold to a known key; a later spelling of the
// same key wins, as a later member would in a plain object.
class FieldReader {
 public:
  // Keeps a reference, so the value must outlive the reader. It must also be an object, since
  // asking an array element for its key throws; the callers test is_object first.
  explicit FieldReader(const json& value) : value_(value) {}

  // When the member is absent or null, `out` is left alone, so the default in the request struct
  // stands.
  MaybeError read(std::string_view key, std::string& out) {
    return visit(key, json::value_t::string, "a text",
                 [&](const json& v) { out = v.get<std::string>(); });
  }
  MaybeError read(std::string_view key, bool& out) {
    return visit(key, json::value_t::boolean, "true or false", [&](const json& v) { out = v.get<bool>(); });
  }
  MaybeError read(std::string_view key, std::vector<std::string>& out) {
    return visit(key, json::value_t::array, "a list of texts", [&](const json& v) -> MaybeError {
      // Collected aside so that a list with one wrong item leaves `out` as it was. An empty list
      // is accepted and does replace `out`.
      std::vector<std::string> items;
      for (const auto& item : v) {
        if (!item.is_string()) return "invalid request: \"" + std::string(key) + "\" must be a list of texts";
        items.push_back(item.get<std::string>());
      }
      out = std::move(items);
      return std::nullopt;
    });
  }

 private:
  template <class Assign>
  MaybeError visit(std::string_view key, json::value_t type, const char* typeName, Assign assign) {
    // The library keeps members sorted by name, so "later" means later in byte order, not in the
    // request text: of "INPUT_PATH" and "input_path" the lower-case one wins, wherever it stood.
    // The type test covers every spelling met, so a wrong type fails the request even if another
    // spelling would have overridden it.
    const std::string folded = foldCase(key);
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      if (foldCase(it.key()) != folded) continue;
      const json& member = it.value();
      if (member.is_null()) continue;  // null reads as absent
      if (member.type() != type) return "invalid request: \"" + std::string(key) + "\" must be " + typeName;
      // Assigners come in two kinds: the list reader can itself fail and returns a MaybeError, the
      // others return nothing.
      if constexpr (std::is_same_v<std::invoke_result_t<Assign, const json&>, MaybeError>) {
        if (auto error = assign(member)) return error;
      } else {
        assign(member);
      }
    }
    return std::nullopt;
  }

  const json& value_;
};

// Every read in the braces has run, left to right, before this looks at the outcomes. The error
// reported is therefore the first in the order of the call, not of the request, and fields after
// it may already be filled; callers drop the struct on error.
MaybeError firstError(std::initializer_list<MaybeError> errors) {
  for (const auto& e : errors)
    if (e) return e;
  return std::nullopt;
}

}  // namespace

// JsonWriter does not sort, so the members are put in byte order by hand here, the order the
// library's sorted objects have. Insert a new member at its place in that order. The comma
// operator guarantees that a key goes out before its value.
void writeJson(const BatchSummary& s, JsonWriter& out) {
  out.beginObject();
  out.key("duplicates_removed"), out.number(s.DuplicatesRemoved);
  out.key("invalid"), out.number(s.Invalid);
  out.key("processed_rows"), out.number(s.ProcessedRows);
  out.key("success"), out.number(s.Success);
  out.key("total_rows"), out.number(s.TotalRows);
  out.key("unknown"), out.number(s.Unknown);
  out.endObject();
}

void writeJson(const RegionStat& s, JsonWriter& out) {
  out.beginObject();
  out.key("code"), out.text(s.Code);
  out.key("invalid"), out.number(s.Invalid);
  out.key("name"), out.text(s.Name);
  out.key("ratio"), out.number(s.Ratio);
  out.key("rows"), out.number(s.Rows);
  out.key("success"), out.number(s.Success);
  out.key("unknown"), out.number(s.Unknown);
  out.endObject();
}

void writeJson(const TimeZoneStat& s, JsonWriter& out) {
  out.beginObject();
  out.key("rows"), out.number(s.Rows);
  out.key("share"), out.number(s.Share);
  out.key("zone"), out.text(s.Zone);
  out.endObject();
}

void writeJson(const GroupStat& s, JsonWriter& out) {
  out.beginObject();
  out.key("code"), out.text(s.Code);
  out.key("name"), out.text(s.Name);
  out.key("region"), out.text(s.Region);
  out.key("rows"), out.number(s.Rows);
  out.endObject();
}

namespace {

// Members in ascending byte order of their names as written: names that are not valid UTF-8
// are repaired first, and of two that become the same the later one stays.
void writeColumns(const std::map<std::string, SharedText>& columns, JsonWriter& out) {
  out.beginObject();
  // Valid names can go out straight from the map, which is already in byte order. Repairing can
  // change both the order and the number of names, so it needs a second map: if "a\xFE" and
  // "a\xFF" are repaired to one name, the value of "a\xFF" stays because it comes later.
  const bool allValid =
      std::all_of(columns.begin(), columns.end(), [](const auto& column) { return isValidUtf8(column.first); });
  if (allValid) {
    for (const auto& [name, value] : columns) out.key(name), out.text(value);
  } else {
    // Holds pointers into `columns` so that large cell texts are not copied just to reorder their
    // names.
    std::map<std::string, const SharedText*> repaired;
    for (const auto& [name, value] : columns) repaired[toValidUtf8(name)] = &value;
    for (const auto& [name, value] : repaired) out.key(name), out.text(*value);
  }
  out.endObject();
}

template <class T>
void writeList(const std::vector<T>& items, JsonWriter& out) {
  out.beginArray();
  for (const auto& item : items) writeJson(item, out);
  out.endArray();
}

template <class T>
json readBack(const T& record) {
  std::string text;
  {
    // The braces matter: the writer's destructor hands on what it still buffers, and without it
    // `text` could be incomplete when parsed below.
    JsonWriter out(appendTo(text));
    writeJson(record, out);
  }
  return json::parse(text);
}

}  // namespace

void writeJson(const ProcessedRow& r, JsonWriter& out) {
  out.beginObject();
  out.key("carrier"), out.text(r.Carrier);
  out.key("city"), out.text(r.City);
  out.key("npa_nxx"), out.text(r.NPANXX);
  // The comma keeps both calls under the if; as two statements, a value without a key would be
  // written for rows that have no columns.
  if (!r.OriginalColumns.empty()) out.key("original_columns"), writeColumns(r.OriginalColumns, out);
  out.key("raw"), out.text(r.Raw.view());
  out.key("region"), out.text(r.Region);
  out.key("standard"), out.text(r.Standard);
  out.key("status"), out.text(r.Status);
  out.endObject();
}

void writeJson(const ProcessResponse& r, JsonWriter& out) {
  out.beginObject();
  out.key("carrier_stats"), writeList(r.CarrierStats, out);
  out.key("city_stats"), writeList(r.CityStats, out);
  out.key("database_date"), out.text(r.DatabaseDate);
  out.key("input_path"), out.text(r.InputPath);
  out.key("preview"), writeList(r.Preview, out);
  out.key("region_stats"), writeList(r.RegionStats, out);
  out.key("summary"), writeJson(r.Summary, out);
  // One test governs both lists, so region counts by zone are left out whenever the plain zone
  // counts are empty.
  if (!r.TimeZoneStats.empty()) {
    out.key("time_zone_region_stats"), writeList(r.TimeZoneRegionStats, out);
    out.key("time_zone_stats"), writeList(r.TimeZoneStats, out);
  }
  out.endObject();
}

void writeJson(const ExportResponse& r, JsonWriter& out) {
  out.beginObject();
  out.key("files");
  out.beginArray();
  for (const auto& file : r.Files) out.text(file);
  out.endArray();
  out.key("rows"), out.number(r.Rows);
  // Only when asked for, so an answer without it reads as it always did.
  if (!r.FileRows.empty()) {
    out.key("file_rows");
    out.beginArray();
    for (const int64_t rows : r.FileRows) out.number(rows);
    out.endArray();
  }
  out.endObject();
}

void writeJson(const ExistingFiles& r, JsonWriter& out) {
  out.beginObject();
  out.key("count"), out.number(r.Count);
  out.key("names");
  out.beginArray();
  for (const auto& name : r.Names) out.text(name);
  out.endArray();
  out.endObject();
}

void writeJson(const DatabaseInfo& r, JsonWriter& out) {
  out.beginObject();
  out.key("database_date"), out.text(r.DatabaseDate);
  out.key("entries"), out.number(r.Entries);
  if (!r.Tzdata.empty()) out.key("tzdata"), out.text(r.Tzdata);
  // JsonWriter has no call for booleans, so they are passed as ready JSON.
  out.key("user_table"), out.literal(r.UserTable ? "true" : "false");
  out.endObject();
}

void writeJson(const ZoneNow& r, JsonWriter& out) {
  out.beginObject();
  out.key("callable"), out.literal(r.Callable ? "true" : "false");
  out.key("local_time"), out.text(r.LocalTime);
  out.key("zone"), out.text(r.Zone);
  out.endObject();
}

void writeJson(const LocalTimes& r, JsonWriter& out) {
  out.beginObject();
  out.key("at"), out.text(r.At);
  out.key("callable_rows"), out.number(r.CallableRows);
  out.key("tzdata"), out.text(r.Tzdata);
  out.key("zones"), writeList(r.Zones, out);
  out.endObject();
}

void writeJson(const ReferenceUpdateResponse& r, JsonWriter& out) {
  out.beginObject();
  out.key("database_date"), out.text(r.DatabaseDate);
  out.key("entries"), out.number(r.Entries);
  out.key("previous_date"), out.text(r.PreviousDate);
  out.key("user_table"), out.literal("true");
  out.endObject();
}

json toJson(const BatchSummary& s) { return readBack(s); }
json toJson(const RegionStat& s) { return readBack(s); }
json toJson(const GroupStat& s) { return readBack(s); }
json toJson(const ProcessedRow& r) { return readBack(r); }
json toJson(const ProcessResponse& r) { return readBack(r); }
json toJson(const ExportResponse& r) { return readBack(r); }
json toJson(const ExistingFiles& r) { return readBack(r); }
json toJson(const DatabaseInfo& r) { return readBack(r); }
json toJson(const ReferenceUpdateResponse& r) { return readBack(r); }
json toJson(const LocalTimes& r) { return readBack(r); }

json toJson(const ExportRequest& r) {
  // The library reads a braced list as an object when each item is a pair starting with a string,
  // so every entry here must keep that form.
  json out{{"output_dir", text(r.OutputDir)}, {"mode", text(r.Mode)}, {"format", text(r.Format)},
           {"regions", textList(r.Regions)}};
  // Only when asked for, so a request without the option reads as it always did.
  if (r.WithOriginalColumns) out["with_original_columns"] = true;
  if (r.WithTimeZone) out["with_time_zone"] = true;
  if (r.CitiesByRegion) out["cities_by_region"] = true;
  if (r.FileRows) out["file_rows"] = true;
  return out;
}

json toJson(const ProcessRequest& r) {
  return json{{"input_path", text(r.InputPath)}, {"number_column", text(r.NumberColumn)},
              {"deduplicate", r.Deduplicate}, {"keep_original_columns", r.KeepOriginalColumns}};
}

// Unknown members are ignored and a missing path is no error at this point; ProcessFile refuses
// the empty path later.
Result<ProcessRequest> processRequestFromJson(const json& value) {
  if (!value.is_object()) return Result<ProcessRequest>::fail("invalid request: expected a JSON object");
  ProcessRequest r;
  FieldReader reader(value);
  if (auto error = firstError({reader.read("input_path", r.InputPath), reader.read("number_column", r.NumberColumn),
                               reader.read("deduplicate", r.Deduplicate),
                               reader.read("keep_original_columns", r.KeepOriginalColumns)}))
    return Result<ProcessRequest>::fail(*error);
  return Result<ProcessRequest>::ok(std::move(r));
}

Result<ExportRequest> exportRequestFromJson(const json& value) {
  if (!value.is_object()) return Result<ExportRequest>::fail("invalid request: expected a JSON object");
  ExportRequest r;
  FieldReader reader(value);
  // Mode, format and region codes are checked for type, not for meaning, so an unknown mode gets
  // through here as text.
  if (auto error = firstError({reader.read("output_dir", r.OutputDir), reader.read("mode", r.Mode),
                               reader.read("format", r.Format), reader.read("regions", r.Regions),
                               reader.read("with_original_columns", r.WithOriginalColumns),
                               reader.read("cities_by_region", r.CitiesByRegion),
                               reader.read("file_rows", r.FileRows),
                               reader.read("with_time_zone", r.WithTimeZone)}))
    return Result<ExportRequest>::fail(*error);
  return Result<ExportRequest>::ok(std::move(r));
}

Result<ReferenceUpdateRequest> referenceUpdateRequestFromJson(const json& value) {
  using R = Result<ReferenceUpdateRequest>;
  if (!value.is_object()) return R::fail("invalid request: expected a JSON object");
  ReferenceUpdateRequest r;
  FieldReader reader(value);
  if (auto error = firstError({reader.read("nanpa_zip", r.NanpaZip), reader.read("cnac_csv", r.CnacCsv),
                               reader.read("npa_report", r.NpaReport)}))
    return R::fail(*error);
  return R::ok(std::move(r));
}

namespace {

// Minutes since midnight of "HH:MM"; -1 for any other text or a time past `most`.
int minutesOf(const std::string& text, int most) {
  // The width is fixed, so "8:00" is refused and "08:00" is taken.
  if (text.size() != 5 || text[2] != ':') return -1;
  for (const size_t i : {0, 1, 3, 4})
    if (text[i] < '0' || text[i] > '9') return -1;
  // For "08:30" this gives 8 and 30, and a total of 510.
  const int hours = (text[0] - '0') * 10 + (text[1] - '0'), minutes = (text[3] - '0') * 10 + (text[4] - '0');
  const int total = hours * 60 + minutes;
  // Hours have no test of their own; the limit on the total covers them. With `most` at 1440,
  // "24:00" passes and "24:01" does not. Minutes need their own test, or "07:60" would pass as
  // 480.
  return minutes < 60 && total <= most ? total : -1;
}

}  // namespace

int callingMinutes(const std::string& text) { return minutesOf(text, 24 * 60); }

Result<CallingHours> callingHoursFromJson(const json& value) {
  using R = Result<CallingHours>;
  if (!value.is_object()) return R::fail("invalid request: expected a JSON object");
  CallingHours r;
  FieldReader reader(value);
  if (auto error = firstError({reader.read("start", r.Start), reader.read("end", r.End)})) return R::fail(*error);
  // Midnight as "24:00" can end a period but not start one, so the start is limited to 1439 and
  // the end to 1440.
  const int start = minutesOf(r.Start, 24 * 60 - 1), end = minutesOf(r.End, 24 * 60);
  if (start < 0 || end < 0) return R::fail("拨打时段应写作 HH:MM（00:00–24:00），例如 08:00 和 21:00");
  // Only equal times are refused. "00:00" to "24:00" gives 0 and 1440 and passes as a whole day,
  // and an end earlier than the start, such as "22:00" to "06:00", passes too, so users of the
  // hours must expect it.
  if (start == end) return R::fail("拨打时段的开始和结束不能相同");
  return R::ok(std::move(r));
}

namespace {

// Looks at names as well as values and stops at the first bad text, so that dumpJson copies the
// tree only when something needs repair.
bool holdsInvalidText(const json& value) {
  if (value.is_string()) return !isValidUtf8(value.get_ref<const std::string&>());
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (!isValidUtf8(it.key()) || holdsInvalidText(it.value())) return true;
  } else if (value.is_array()) {
    for (const auto& item : value)
      if (holdsInvalidText(item)) return true;
  }
  return false;
}

json repaired(const json& value) {
  if (value.is_string()) return text(value.get_ref<const std::string&>());
  if (value.is_object()) {
    json out = json::object();
    // Names that become equal after repair fall together, and the one later in the original byte
    // order overwrites the earlier, as in writeColumns.
    for (auto it = value.begin(); it != value.end(); ++it) out[toValidUtf8(it.key())] = repaired(it.value());
    return out;
  }
  if (value.is_array()) {
    json out = json::array();
    for (const auto& item : value) out.push_back(repaired(item));
    return out;
  }
  return value;
}

}  // namespace

namespace {

// The library's own tree builder, stopped once arrays and objects nest too deep.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  // With exceptions off, a syntax error is recorded in the builder and ends the parse instead of
  // being thrown. The base class belongs to the library's internal namespace, so check this class
  // when the library is upgraded.
  explicit DepthLimitedBuilder(json& root) : json_sax_dom_parser(root, /*allow_exceptions=*/false) {}
  // These methods hide those of the base rather than override them. They are reached because
  // sax_parse is a template on the builder's type; a pointer to the base would skip the depth
  // count. Counting comes first, so a container past the limit is not built.
  bool start_object(std::size_t size) { return deeper() && json_sax_dom_parser::start_object(size); }
  bool start_array(std::size_t size) { return deeper() && json_sax_dom_parser::start_array(size); }
  bool end_object() { return --depth_, json_sax_dom_parser::end_object(); }
  bool end_array() { return --depth_, json_sax_dom_parser::end_array(); }
  bool tooDeep() const { return tooDeep_; }

 private:
  bool deeper() {
    // Counts containers open at the same time, not their total: "[[],[]]" reaches 2. A depth equal
    // to the limit is still allowed. The limit also bounds the recursion of the functions here
    // that walk a parsed tree.
    if (++depth_ <= kMaxJsonDepth) return true;
    tooDeep_ = true;
    return false;
  }
  size_t depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

// Builds into a local value, so `out` receives either the complete tree or null, not a part of
// one. Text left over after the first value makes the parse fail as well.
JsonParse parseJson(std::string_view text, json& out) {
  json built;
  DepthLimitedBuilder builder(built);
  bool parsed = false;
  try {
    parsed = json::sax_parse(text, &builder) && !builder.is_errored();
  } catch (const std::exception&) {
    parsed = false;  // only out of memory can get here
  }
  if (!parsed) {
    out = nullptr;
    // A parse stopped for its depth also reports failure, so the builder's flag is what tells it
    // from ill-formed text.
    return builder.tooDeep() ? JsonParse::TooDeep : JsonParse::NotJson;
  }
  out = std::move(built);
  return JsonParse::Ok;
}

void writeJson(const json& value, JsonWriter& out) {
  switch (value.type()) {
    case json::value_t::object:
      out.beginObject();
      for (auto it = value.begin(); it != value.end(); ++it) {
        out.key(it.key());
        writeJson(it.value(), out);
      }
      out.endObject();
      return;
    case json::value_t::array:
      out.beginArray();
      for (const auto& item : value) writeJson(item, out);
      out.endArray();
      return;
    case json::value_t::string:
      return out.text(value.get_ref<const std::string&>());
    default:
      // Null, booleans and numbers are printed by the library itself, which keeps their form
      // identical to its dump.
      return out.literal(value.dump());
  }
}

std::string dumpJson(const json& value) {
  std::string text;
  JsonWriter out(appendTo(text));
  // Names that are not valid UTF-8 are repaired before the members are ordered.
  if (holdsInvalidText(value))
    writeJson(repaired(value), out);
  else
    writeJson(value, out);
  // The writer is destroyed only after the return value has been made, so what it still buffers
  // must be handed on before that.
  out.flush();
  return text;
}

}  // namespace tessaly
