#include "records.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "unicode_text.h"

namespace tessaly {
namespace {

using nlohmann::json;

json text(const std::string& value) { return isValidUtf8(value) ? json(value) : json(toValidUtf8(value)); }
json text(std::string&& value) { return isValidUtf8(value) ? json(std::move(value)) : json(toValidUtf8(value)); }

json textList(const std::vector<std::string>& values) {
  json out = json::array();
  for (const auto& v : values) out.push_back(text(v));
  return out;
}

// Reads the members of an object whose names fold to a known key; a later spelling of the
// same key wins, as a later member would in a plain object.
class FieldReader {
 public:
  explicit FieldReader(const json& value) : value_(value) {}

  MaybeError read(std::string_view key, std::string& out) {
    return visit(key, json::value_t::string, "a text",
                 [&](const json& v) { out = v.get<std::string>(); });
  }
  MaybeError read(std::string_view key, bool& out) {
    return visit(key, json::value_t::boolean, "true or false", [&](const json& v) { out = v.get<bool>(); });
  }
  MaybeError read(std::string_view key, std::vector<std::string>& out) {
    return visit(key, json::value_t::array, "a list of texts", [&](const json& v) -> MaybeError {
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
    const std::string folded = foldCase(key);
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      if (foldCase(it.key()) != folded) continue;
      const json& member = it.value();
      if (member.is_null()) continue;  // null reads as absent
      if (member.type() != type) return "invalid request: \"" + std::string(key) + "\" must be " + typeName;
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

MaybeError firstError(std::initializer_list<MaybeError> errors) {
  for (const auto& e : errors)
    if (e) return e;
  return std::nullopt;
}

}  // namespace

json toJson(const BatchSummary& s) {
  return json{{"total_rows", s.TotalRows}, {"success", s.Success},
              {"unknown", s.Unknown},      {"invalid", s.Invalid},
              {"duplicates_removed", s.DuplicatesRemoved}, {"processed_rows", s.ProcessedRows}};
}

json toJson(const RegionStat& s) {
  return json{{"code", text(s.Code)},   {"name", text(s.Name)},       {"rows", s.Rows},
              {"success", s.Success},   {"unknown", s.Unknown},       {"invalid", s.Invalid},
              {"ratio", s.Ratio}};
}

json toJson(const GroupStat& s) {
  return json{{"region", text(s.Region)}, {"code", text(s.Code)}, {"name", text(s.Name)}, {"rows", s.Rows}};
}

// The texts are moved into the JSON value, not copied: a preview's cell can be hundreds of
// megabytes.
json toJson(ProcessedRow&& r) {
  json out{{"raw", text(std::move(r.Raw))},         {"standard", text(std::move(r.Standard))},
           {"region", text(std::move(r.Region))},   {"city", text(std::move(r.City))},
           {"carrier", text(std::move(r.Carrier))}, {"status", text(std::move(r.Status))},
           {"npa_nxx", text(std::move(r.NPANXX))}};
  if (!r.OriginalColumns.empty()) {
    json columns = json::object();
    for (auto& [name, value] : r.OriginalColumns) columns[text(name).get<std::string>()] = text(std::move(value));
    out["original_columns"] = std::move(columns);
  }
  return out;
}

json toJson(const ProcessedRow& r) { return toJson(ProcessedRow(r)); }

json toJson(ProcessResponse&& r) {
  json regions = json::array(), cities = json::array(), carriers = json::array(), preview = json::array();
  for (const auto& s : r.RegionStats) regions.push_back(toJson(s));
  for (const auto& s : r.CityStats) cities.push_back(toJson(s));
  for (const auto& s : r.CarrierStats) carriers.push_back(toJson(s));
  for (auto& row : r.Preview) preview.push_back(toJson(std::move(row)));
  return json{{"summary", toJson(r.Summary)},
              {"region_stats", std::move(regions)},
              {"city_stats", std::move(cities)},
              {"carrier_stats", std::move(carriers)},
              {"preview", std::move(preview)},
              {"database_date", text(r.DatabaseDate)},
              {"input_path", text(r.InputPath)}};
}

json toJson(const ProcessResponse& r) { return toJson(ProcessResponse(r)); }

json toJson(const ExportRequest& r) {
  return json{{"output_dir", text(r.OutputDir)}, {"mode", text(r.Mode)}, {"format", text(r.Format)},
              {"regions", textList(r.Regions)}};
}

json toJson(const ExportResponse& r) { return json{{"files", textList(r.Files)}, {"rows", r.Rows}}; }

json toJson(const ProcessRequest& r) {
  return json{{"input_path", text(r.InputPath)}, {"number_column", text(r.NumberColumn)},
              {"deduplicate", r.Deduplicate}, {"keep_original_columns", r.KeepOriginalColumns}};
}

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
  if (auto error = firstError({reader.read("output_dir", r.OutputDir), reader.read("mode", r.Mode),
                               reader.read("format", r.Format), reader.read("regions", r.Regions)}))
    return Result<ExportRequest>::fail(*error);
  return Result<ExportRequest>::ok(std::move(r));
}

namespace {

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
  explicit DepthLimitedBuilder(json& root) : json_sax_dom_parser(root, /*allow_exceptions=*/false) {}
  bool start_object(std::size_t size) { return deeper() && json_sax_dom_parser::start_object(size); }
  bool start_array(std::size_t size) { return deeper() && json_sax_dom_parser::start_array(size); }
  bool end_object() { return --depth_, json_sax_dom_parser::end_object(); }
  bool end_array() { return --depth_, json_sax_dom_parser::end_array(); }
  bool tooDeep() const { return tooDeep_; }

 private:
  bool deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    tooDeep_ = true;
    return false;
  }
  size_t depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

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
    return builder.tooDeep() ? JsonParse::TooDeep : JsonParse::NotJson;
  }
  out = std::move(built);
  return JsonParse::Ok;
}

namespace {

// The library's own compact printer (as json::dump), writing to `out` as it goes.
void serialize(const json& value, nlohmann::detail::output_adapter_t<char> out) {
  nlohmann::detail::serializer<json> printer(std::move(out), ' ', json::error_handler_t::replace);
  // Texts made by toJson are already valid; values built elsewhere are repaired the same way.
  if (holdsInvalidText(value))
    printer.dump(repaired(value), false, false, 0);
  else
    printer.dump(value, false, false, 0);
}

class FileOutput : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  void write_character(char c) override { std::fputc(c, file_); }
  void write_characters(const char* s, std::size_t length) override { std::fwrite(s, 1, length, file_); }

 private:
  std::FILE* file_;
};

}  // namespace

std::string dumpJson(const json& value) {
  std::string text;
  serialize(value, nlohmann::detail::output_adapter<char>(text));
  return text;
}

void writeJson(const json& value, std::FILE* out) { serialize(value, std::make_shared<FileOutput>(out)); }

}  // namespace tessaly
