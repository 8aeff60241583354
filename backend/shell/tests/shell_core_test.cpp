#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "shell_core.h"

namespace tessaly::shell {
namespace {

TEST(MimeTypes, ByExtensionIgnoringCase) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-3Fa9.js", "text/javascript"},  // module scripts refuse anything else
      {"/assets/chunk.MJS", "text/javascript"},
      {"/assets/index-77.css", "text/css"},
      {"/assets/logo.PNG", "image/png"},
      {"/assets/icon.svg", "image/svg+xml"},
      {"/assets/font.woff2", "font/woff2"},
      {"/data.json", "application/json"},
      {"/assets/noextension", "application/octet-stream"},
      {"/assets.js/readme", "application/octet-stream"},  // a dot in a folder is no extension
  };
  for (const auto& c : cases) EXPECT_EQ(mimeTypeFor(c.path), c.type) << c.path;
}

TEST(Navigation, OnlyTheAppLoadsAndWebLinksLeave) {
  const struct {
    const char* uri;
    Navigation verdict;
  } cases[] = {
      {"tessaly://app/index.html", Navigation::Load},
      {"TESSALY://APP/assets/x.js", Navigation::Load},
      {"tessaly://other/index.html", Navigation::Refuse},
      {"https://example.com/download", Navigation::OpenInBrowser},
      {"http://user@example.com:8080/x", Navigation::OpenInBrowser},
      {"HTTPS://[::1]/x", Navigation::OpenInBrowser},
      {"https:///nohost", Navigation::Refuse},
      {"https:example.com", Navigation::Refuse},
      {"file:///etc/passwd", Navigation::Refuse},
      {"javascript:alert(1)", Navigation::Refuse},
      {"about:blank", Navigation::Refuse},
      {"data:text/html,<b>x</b>", Navigation::Refuse},
      {"mailto:a@b.c", Navigation::Refuse},
      {"", Navigation::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(judgeNavigation(c.uri), c.verdict) << c.uri;
  EXPECT_TRUE(isWebAddress("https://example.com"));
  EXPECT_FALSE(isWebAddress("ftp://example.com"));
  EXPECT_FALSE(isWebAddress("tessaly://app/"));
}

TEST(BridgeMessages, CallsAndOpenUrl) {
  std::string error;
  auto call = parseBridgeMessage(R"({"kind":"call","method":"ProcessNumbers","args":[{"input_path":"/tmp/a.csv"}]})",
                                 &error);
  ASSERT_TRUE(call) << error;
  EXPECT_EQ(call->kind, "call");
  EXPECT_EQ(call->method, "ProcessNumbers");
  ASSERT_TRUE(call->argumentJson);
  EXPECT_EQ(nlohmann::json::parse(*call->argumentJson)["input_path"], "/tmp/a.csv");

  for (const char* text : {R"({"kind":"call","method":"ClearCurrentData","args":[]})",
                           R"({"kind":"call","method":"ClearCurrentData"})",
                           R"({"kind":"call","method":"ClearCurrentData","args":null})"}) {
    auto none = parseBridgeMessage(text, &error);
    ASSERT_TRUE(none) << text;
    EXPECT_FALSE(none->argumentJson) << text;
  }
  // A null argument is still an argument: the dispatcher decides what it means.
  auto nullArg = parseBridgeMessage(R"({"kind":"call","method":"ExportNumbers","args":[null]})", &error);
  ASSERT_TRUE(nullArg);
  EXPECT_EQ(nullArg->argumentJson, "null");

  auto open = parseBridgeMessage(R"({"kind":"openURL","url":"https://example.com"})", &error);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->url, "https://example.com");
}

TEST(BridgeMessages, MalformedOnesAreRefusedWithAText) {
  for (const char* text : {"", "not json", "[]", "42", R"({"method":"X"})", R"({"kind":"call"})",
                           R"({"kind":"call","method":""})", R"({"kind":"call","method":"X","args":[1,2]})",
                           R"({"kind":"call","method":"X","args":{"a":1}})", R"({"kind":"openURL"})",
                           R"({"kind":"exec","method":"X"})"}) {
    std::string error;
    EXPECT_FALSE(parseBridgeMessage(text, &error)) << text;
    EXPECT_EQ(error.rfind("bridge: ", 0), 0u) << text;
  }
  // Copying such an argument would recurse once per level and overflow the stack.
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  std::string error;
  EXPECT_FALSE(parseBridgeMessage(R"({"kind":"call","method":"X","args":[)" + deep + "]}", &error));
  EXPECT_EQ(error, "bridge: message nests deeper than 256 levels");
}

TEST(BridgeAnswers, CarryResultOrTheBackendTextUnchanged) {
  auto ok = nlohmann::json::parse(bridgeAnswerJson(true, R"({"total":3,"rows":["a"]})"));
  EXPECT_EQ(ok["ok"], true);
  EXPECT_EQ(ok["result"]["total"], 3);
  EXPECT_TRUE(nlohmann::json::parse(bridgeAnswerJson(true, ""))["result"].is_null());

  const std::string text = "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV \"quoted\" \\ \n";
  auto failed = nlohmann::json::parse(bridgeAnswerJson(false, text));
  EXPECT_EQ(failed["ok"], false);
  EXPECT_EQ(failed["error"], text);
  // A system error text with bytes that are not UTF-8 still gives valid JSON.
  auto broken = nlohmann::json::parse(bridgeAnswerJson(false, std::string("open \xff\xfe failed")));
  EXPECT_EQ(broken["ok"], false);
}

TEST(StartupTexts, FailureLineAndDisplayName) {
  EXPECT_EQ(startupFailureLine("boom"), "启动失败: boom\n");
  EXPECT_NE(displayFailureReason(":99", nullptr).find("\":99\""), std::string::npos);
  EXPECT_NE(displayFailureReason(nullptr, "wayland-1").find("wayland-1"), std::string::npos);
  auto both = displayFailureReason(":1", "wayland-0");
  EXPECT_NE(both.find(":1"), std::string::npos);
  EXPECT_NE(both.find("wayland-0"), std::string::npos);
  EXPECT_NE(displayFailureReason("", "").find("DISPLAY"), std::string::npos);
}

TEST(DataFolder, NamedAfterTheExecutable) {
  EXPECT_EQ(dataFolderName("/opt/tessaly/tessaly"), "tessaly");
  EXPECT_EQ(dataFolderName("/home/u/bin/tessaly-dev"), "tessaly-dev");
  EXPECT_EQ(dataFolderName("tessaly"), "tessaly");
}

TEST(EmbeddedUi, IndexAndEveryFileItNamesAreServedWithTheirTypes) {
  const EmbeddedFile* index = findUiFile("/");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(findUiFile("/index.html"), index);
  EXPECT_EQ(findUiFile("/index.html?v=1#top"), index);
  EXPECT_EQ(findUiFile("/missing.js"), nullptr);
  EXPECT_EQ(findUiFile("/../index.html"), nullptr);

  std::string html(index->data, index->size);
  std::regex reference(R"((?:src|href)=\"(/?[^\":]+\.(js|css|png|svg|ico))\")");
  int scripts = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), reference); it != std::sregex_iterator(); ++it) {
    std::string path = (*it)[1];
    if (path.rfind("./", 0) == 0) path = path.substr(1);
    if (path.front() != '/') path = "/" + path;
    const EmbeddedFile* file = findUiFile(path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_GT(file->size, 0u) << path;
    if ((*it)[2] == "js") {
      ++scripts;
      EXPECT_EQ(mimeTypeFor(file->path), "text/javascript");
    }
  }
  EXPECT_GE(scripts, 1) << "index.html names no script";
}

}  // namespace
}  // namespace tessaly::shell
