/*
 * Checks the JSON forms of the records in both directions, mostly by comparing whole output texts,
 * so a renamed, added or reordered key makes a test fail. Requests go through the FromJson
 * functions and errors are compared word for word; answers go through toJson and then dump or
 * dumpJson. The later tests cover the layers beneath: repair of invalid UTF-8, the parser's depth
 * limit, and JsonWriter's own escaping, which is held to the JSON library's output. The tests
 * share no state and can run in any order.
 */
#include "records.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using nlohmann::json;

TEST(RecordsJson, ProcessRequestKeysIgnoreLetterCase) {
  auto r = processRequestFromJson(json::parse(
      R"({"Input_Path":"/a b.csv","NUMBER_COLUMN":"phone","deduplicate":true,"Keep_Original_Columns":true,"other":1})"));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.value->InputPath, "/a b.csv");
  EXPECT_EQ(r.value->NumberColumn, "phone");
  EXPECT_TRUE(r.value->Deduplicate);
  EXPECT_TRUE(r.value->KeepOriginalColumns);

  // An empty object is a valid request: absent keys leave the struct's defaults, here an empty
  // path and false.
  auto empty = processRequestFromJson(json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.value->InputPath, "");
  EXPECT_FALSE(empty.value->Deduplicate);
}

// The errors name the key in its canonical lower-case form whatever the input's spelling:
// "Output_Dir" is reported as "output_dir". One element of the wrong type, the 1 after "CA", fails
// the whole list.
TEST(RecordsJson, WrongShapesFailClearly) {
  EXPECT_FALSE(processRequestFromJson(json::array()));
  EXPECT_EQ(processRequestFromJson(json::parse(R"({"deduplicate":"yes"})")).error,
            "invalid request: \"deduplicate\" must be true or false");
  EXPECT_EQ(exportRequestFromJson(json::parse(R"({"regions":["CA",1]})")).error,
            "invalid request: \"regions\" must be a list of texts");
  EXPECT_EQ(exportRequestFromJson(json::parse(R"({"Output_Dir":5})")).error,
            "invalid request: \"output_dir\" must be a text");
  // null counts as missing
  EXPECT_TRUE(exportRequestFromJson(json::parse(R"({"mode":null})")));
}

TEST(RecordsJson, ExportRequestBothWays) {
  // Aggregate initialisation fills the fields in declaration order, so the four values are
  // OutputDir, Mode, Format and Regions, and the flags after them stay false. Reordering the
  // struct changes what this builds.
  ExportRequest request{"/out", "by_city", "CSV", {"CA", "未识别"}};
  auto back = exportRequestFromJson(toJson(request));
  ASSERT_TRUE(back);
  EXPECT_EQ(back.value->OutputDir, "/out");
  EXPECT_EQ(back.value->Mode, "by_city");
  EXPECT_EQ(back.value->Format, "CSV");
  EXPECT_EQ(back.value->Regions, request.Regions);
  EXPECT_FALSE(back.value->WithOriginalColumns);
  // Written only when asked for, so a request without it reads as it always did.
  EXPECT_EQ(toJson(request).dump(), R"({"format":"CSV","mode":"by_city","output_dir":"/out","regions":["CA","未识别"]})");
  request.WithOriginalColumns = true;
  request.CitiesByRegion = true;
  EXPECT_TRUE(exportRequestFromJson(toJson(request)).value->WithOriginalColumns);
  EXPECT_TRUE(exportRequestFromJson(toJson(request)).value->CitiesByRegion);
  EXPECT_EQ(exportRequestFromJson(json::parse(R"({"with_original_columns":"yes"})")).error,
            "invalid request: \"with_original_columns\" must be true or false");
  // FileRows is empty here and adds no key to the answer.
  EXPECT_EQ(toJson(ExportResponse{{"/out/a.txt"}, 3}).dump(), R"({"files":["/out/a.txt"],"rows":3})");
}

TEST(RecordsJson, ProcessResponseShape) {
  ProcessResponse response;
  response.DatabaseDate = "2026-07-20";
  response.InputPath = " x.csv";
  // Keys come out alphabetically because the library's default object is a sorted map. The empty
  // time zone lists add no keys, while the other empty lists appear as []. The path keeps its
  // leading space.
  EXPECT_EQ(dumpJson(toJson(response)),
            R"({"carrier_stats":[],"city_stats":[],"database_date":"2026-07-20","input_path":" x.csv","preview":[],"region_stats":[],"summary":{"duplicates_removed":0,"invalid":0,"processed_rows":0,"success":0,"total_rows":0,"unknown":0}})");

  ProcessedRow row;
  row.Raw = "1";
  EXPECT_FALSE(toJson(row).contains("original_columns"));
  // Byte order puts capitals first: "B" (0x42) precedes "a" (0x61) and "b" (0x62), whatever the
  // insertion order.
  row.OriginalColumns = {{"b", "2"}, {"a", "1"}, {"B", "3"}};
  EXPECT_EQ(toJson(row)["original_columns"].dump(), R"({"B":"3","a":"1","b":"2"})");

  // The double is printed with enough digits to read back as the same value, hence
  // 0.6666666666666666 for 2.0 / 3.
  RegionStat stat{"OH", "OH", 2, 2, 0, 0, 2.0 / 3};
  EXPECT_EQ(toJson(stat).dump(),
            R"({"code":"OH","invalid":0,"name":"OH","ratio":0.6666666666666666,"rows":2,"success":2,"unknown":0})");
  EXPECT_EQ(toJson(GroupStat{"IL", "IL_SPRINGFIELD", "SPRINGFIELD", 4}).dump(),
            R"({"code":"IL_SPRINGFIELD","name":"SPRINGFIELD","region":"IL","rows":4})");
}

TEST(RecordsJson, InvalidUtf8BecomesReplacementCharacters) {
  ProcessedRow row;
  // The literal is split because a hex escape takes every hex digit that follows; unsplit, the
  // digits 202 would join the \xFF.
  row.Raw = "\xFF" "202";
  row.OriginalColumns = {{"\xCA\xD6", "\xE2\x82"}};
  const std::string wire = dumpJson(toJson(row));
  EXPECT_NE(wire.find("\"raw\":\"\xEF\xBF\xBD" "202\""), std::string::npos) << wire;
  // The key's two bytes are two separate invalid sequences and give two U+FFFD; the value is one
  // character cut short after two of its three bytes and gives just one.
  EXPECT_NE(wire.find("\"original_columns\":{\"\xEF\xBF\xBD\xEF\xBF\xBD\":\"\xEF\xBF\xBD\"}"), std::string::npos)
      << wire;

  // Values built elsewhere are repaired by dumpJson too, without throwing.
  json loose = {{"k\xC0", {"a\xFF", 1}}};
  std::string out;
  // The library's dump throws on invalid UTF-8 unless told otherwise, so this fails if dumpJson
  // loses its replacing error handler.
  EXPECT_NO_THROW(out = dumpJson(loose));
  EXPECT_EQ(out, "{\"k\xEF\xBF\xBD\":[\"a\xEF\xBF\xBD\",1]}");
}

TEST(RecordsJson, ParsingRefusesNestingDeeperThanTheLimit) {
  auto arrays = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The innermost 1 is a scalar and adds no level, so objects(256) is exactly 256 deep.
  auto objects = [](size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
  };
  struct Case {
    std::string text;
    JsonParse expected;
  };
  // The limit is inclusive: 256 levels pass and 257 fail. Wrapping two arrays of 256 in one more
  // bracket makes 257, whereas two of 10 reach just 11. The 100000 unclosed brackets are also
  // malformed, but the depth is exceeded before the end of the text is reached, so TooDeep is
  // expected rather than NotJson.
  const Case cases[] = {
      {arrays(kMaxJsonDepth), JsonParse::Ok},
      {objects(kMaxJsonDepth), JsonParse::Ok},
      {"[" + arrays(kMaxJsonDepth) + "," + arrays(kMaxJsonDepth) + "]", JsonParse::TooDeep},
      {arrays(kMaxJsonDepth + 1), JsonParse::TooDeep},
      {objects(kMaxJsonDepth + 1), JsonParse::TooDeep},
      {arrays(100000), JsonParse::TooDeep},
      {"[" + arrays(10) + "," + arrays(10) + "]", JsonParse::Ok},  // siblings do not add up
      {std::string(100000, '['), JsonParse::TooDeep},
      {"[1,", JsonParse::NotJson},
      {"", JsonParse::NotJson},
      {"{} {}", JsonParse::NotJson},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // Starts as a non-null value, so the null check below proves that parseJson cleared it on
    // failure.
    json out = json::array();
    EXPECT_EQ(parseJson(c.text, out), c.expected);
    if (c.expected != JsonParse::Ok) {
      EXPECT_TRUE(out.is_null());
    }
  }
  json out;
  ASSERT_EQ(parseJson(R"({"a":[1,{"b":null}],"c":"\u00e9"})", out), JsonParse::Ok);
  EXPECT_EQ(out, json::parse(R"({"a":[1,{"b":null}],"c":"\u00e9"})"));
}

// The writer escapes texts itself; every byte must be what the library's dump gives, in
// short texts and in long ones that cross its blocks.
TEST(RecordsJson, WriterEscapesTextsAsTheLibraryDumps) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  // 140003 bytes: a long run that needs no escaping, then a long run in which each byte becomes
  // two.
  const std::string longRun = std::string(70000, 'x') + "\"\n" + std::string(70000, '\\') + "\x01";
  const std::string escapesAcrossBlocks = [] {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "a\"\x1f\xC3\xA9";
    return text;
  }();
  // The text with a NUL inside is given its length, 12, because construction from a bare literal
  // would stop at the NUL.
  const std::string cases[] = {
      "",
      "plain 2023021234",
      controls,
      "\x7F del stays",
      "quote \" backslash \\ slash / tab\t",
      std::string("nul \0 inside", 12),
      "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xE2\x80\xA8\xE2\x80\xA9 \xEF\xBB\xBF",
      "lone \xFF byte",
      "cut at the end \xE2\x82",
      "\xC3",
      "overlong \xC0\xAF and \xE0\x80\xAF",
      "surrogate \xED\xA0\x80",
      "above the last code point \xF4\x90\x80\x80 \xF8\x88\x80\x80\x80",
      "continuation alone \x80\xBF then \xE4\xB8 cut",
      longRun,
      escapesAcrossBlocks,
      longRun + "\xFF",
  };
  for (const std::string& value : cases) {
    std::string written;
    {
      // The inner scope ends the writer's life before `written` is compared.
      JsonWriter out(appendTo(written));
      out.text(value);
    }
    // The arguments ask for compact output, non-ASCII characters left unescaped and invalid bytes
    // replaced. The dump includes the surrounding quotes, so text() must write them too.
    EXPECT_EQ(written, json(value).dump(-1, ' ', false, json::error_handler_t::replace))
        << "text: " << value.substr(0, 80);
  }
}

}  // namespace
}  // namespace tessaly
