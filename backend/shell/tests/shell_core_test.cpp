/*
 * Checks the shell's toolkit-free decisions by feeding in text and comparing the outcome, with no
 * window or web view running. Address tests settle what may load, what leaves for the browser and
 * which embedded file a request gets. Bridge tests follow a page message through parsing, dispatch
 * to a recording handler and the JSON answer. The rest cover message ids, page notes, scripts run
 * in the page, start-up texts and the embedded UI. Tests share no state, but those that serve
 * files need the built UI embedded, with an index page.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "shell_core.h"

namespace tessaly::shell {
namespace {

// The type matters because UI answers also carry nosniff: a browser then won't guess around a
// wrong type, and a stylesheet sent as application/octet-stream would be dropped.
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
  // The rows share one check, so the path is printed to tell which one failed.
  for (const auto& c : cases) EXPECT_EQ(mimeTypeFor(c.path), c.type) << c.path;
}

TEST(Navigation, OnlyTheSiteLoadsAndWebLinksLeave) {
  const struct {
    const char* uri;
    const Site& site;
    Navigation verdict;
  } cases[] = {
      {"tessaly://app/index.html", kGtkSite, Navigation::Load},
      {"TESSALY://APP/assets/x.js", kGtkSite, Navigation::Load},
      {"tessaly://app", kGtkSite, Navigation::Load},
      {"tessaly://other/index.html", kGtkSite, Navigation::Refuse},
      {"https://tessaly.localhost/index.html", kWebView2Site, Navigation::Load},
      {"HTTPS://Tessaly.Localhost/?x=1#top", kWebView2Site, Navigation::Load},
      // The site's host is never handed to the browser, whatever comes with it.
      {"https://tessaly.localhost:444/index.html", kWebView2Site, Navigation::Refuse},
      {"https://user@tessaly.localhost/index.html", kWebView2Site, Navigation::Refuse},
      {"http://tessaly.localhost/index.html", kWebView2Site, Navigation::Refuse},
      {"https://tessaly.localhost@example.com/", kWebView2Site, Navigation::OpenInBrowser},
      {"https://tessaly.localhost.example.com/", kWebView2Site, Navigation::OpenInBrowser},
      {"tessaly://app/index.html", kWebView2Site, Navigation::Refuse},
      {"https://tessaly.localhost/index.html", kGtkSite, Navigation::OpenInBrowser},
      {"https://example.com/download", kGtkSite, Navigation::OpenInBrowser},
      {"https://example.com/download", kWebView2Site, Navigation::OpenInBrowser},
      {"http://user@example.com:8080/x", kGtkSite, Navigation::OpenInBrowser},
      {"HTTPS://[::1]/x", kWebView2Site, Navigation::OpenInBrowser},
      {"https:///nohost", kWebView2Site, Navigation::Refuse},
      {"https:example.com", kGtkSite, Navigation::Refuse},
      {"file:///C:/Users/u/a.csv", kWebView2Site, Navigation::Refuse},
      {"file:///etc/passwd", kGtkSite, Navigation::Refuse},
      {"javascript:alert(1)", kWebView2Site, Navigation::Refuse},
      {"about:blank", kWebView2Site, Navigation::Refuse},
      {"data:text/html,<b>x</b>", kGtkSite, Navigation::Refuse},
      {"mailto:a@b.c", kWebView2Site, Navigation::Refuse},
      {"", kGtkSite, Navigation::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(judgeNavigation(c.uri, c.site), c.verdict) << c.uri << " on " << c.site.host;
  // This check takes no site, so keeping the shell's own https host out of the browser is up to
  // judgeNavigation.
  EXPECT_TRUE(isWebAddress("https://example.com"));
  EXPECT_FALSE(isWebAddress("ftp://example.com"));
  EXPECT_FALSE(isWebAddress("tessaly://app/"));
  EXPECT_EQ(startPage(kWebView2Site), "https://tessaly.localhost/index.html");
  // startPage and judgeNavigation must agree, or a shell that judges its first load would refuse
  // its own UI.
  EXPECT_EQ(judgeNavigation(startPage(kGtkSite), kGtkSite), Navigation::Load);
}

// The path is judged after percent-decoding, with query and fragment cut off: %69ndex.html finds
// index.html, and %2e%2e counts as "..". Dot steps are refused, not resolved, so
// /assets/../index.html gets 404 although it would end at a real file. Broken escapes such as %zz
// or a lone % also get 404.
TEST(UiRequests, SiteAddressesServeEmbeddedFilesAndNothingElse) {
  const EmbeddedFile* index = findUiFile("/index.html");
  // Stops here because a null index would let the pointer comparison below pass for lookups that
  // found nothing.
  ASSERT_NE(index, nullptr);
  const struct {
    const char* method;
    const char* uri;
    const Site& site;
    int status;
  } cases[] = {
      {"GET", "https://tessaly.localhost/", kWebView2Site, 200},
      {"GET", "https://tessaly.localhost", kWebView2Site, 200},
      {"GET", "https://tessaly.localhost/index.html?lang=en#top", kWebView2Site, 200},
      {"GET", "https://tessaly.localhost/%69ndex.html", kWebView2Site, 200},
      {"HEAD", "https://tessaly.localhost/index.html", kWebView2Site, 200},
      {"GET", "tessaly://app/index.html", kGtkSite, 200},
      {"POST", "https://tessaly.localhost/index.html", kWebView2Site, 405},
      {"GET", "https://tessaly.localhost/missing.js", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/assets/", kWebView2Site, 404},
      // Nothing above the site root, however the steps are written.
      {"GET", "https://tessaly.localhost/../index.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/assets/../index.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/%2e%2e/index.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/assets/%2E%2E/index.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/./index.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/..%5cindex.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/index.html%00.png", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/index%zz.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/index.html%", kWebView2Site, 404},
      // Another origin gets nothing of ours, also when its path names one of our files.
      {"GET", "https://tessaly.localhost:8443/index.html", kWebView2Site, 404},
      {"GET", "https://example.com/index.html", kWebView2Site, 404},
      {"GET", "tessaly://app/index.html", kWebView2Site, 404},
      {"GET", "https://tessaly.localhost/index.html", kGtkSite, 404},
  };
  for (const auto& c : cases) {
    UiResponse response = answerUiRequest(c.method, c.uri, c.site);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.uri;
    // Each 200 row is another spelling of the index page, so one pointer fits them all. For 404
    // and 405 the file must stay null.
    EXPECT_EQ(response.file, c.status == 200 ? index : nullptr) << c.uri;
  }

  UiResponse ok = answerUiRequest("GET", "https://tessaly.localhost/", kWebView2Site);
  EXPECT_EQ(ok.reason, "OK");
  std::string block = headerBlock(ok.headers);
  // rfind with position 0 matches only at the very start, so this also fixes Content-Type as the
  // first header.
  EXPECT_EQ(block.rfind("Content-Type: text/html\r\n", 0), 0u) << block;
  EXPECT_NE(block.find("\r\nContent-Security-Policy: default-src 'self'; "), std::string::npos) << block;
  EXPECT_NE(block.find("\r\nX-Content-Type-Options: nosniff"), std::string::npos) << block;
  // The block is joined, not terminated: in HTTP an empty line ends the headers, so a doubled CRLF
  // would turn later headers into body text.
  EXPECT_EQ(block.find("\r\n\r\n"), std::string::npos);
  EXPECT_NE(block.substr(block.size() - 2), "\r\n");
  EXPECT_EQ(answerUiRequest("GET", "https://tessaly.localhost/x", kWebView2Site).reason, "Not Found");
  // HTTP requires a 405 to list the permitted methods in Allow. Comparing the whole block also
  // shows that no other header comes along.
  EXPECT_EQ(headerBlock(answerUiRequest("PUT", "https://tessaly.localhost/", kWebView2Site).headers),
            "Allow: GET, HEAD");
}

// args is a list of at most one element, which is passed on as JSON text. An empty list, a null
// and an absent args all mean no argument.
TEST(BridgeMessages, CallsAndOpenUrl) {
  std::string error;
  auto call = parseBridgeMessage(R"({"kind":"call","method":"ProcessNumbers","args":[{"input_path":"/tmp/a.csv"}]})",
                                 &error);
  ASSERT_TRUE(call) << error;
  EXPECT_EQ(call->kind, "call");
  EXPECT_EQ(call->method, "ProcessNumbers");
  ASSERT_TRUE(call->argumentJson);
  // Parsed again before comparing, so spacing in the re-written argument doesn't matter.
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
  // The optional holds the four characters null, unlike the empty optional that [] gives.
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
    // Fresh for each text, so a message left by an earlier round can't satisfy the prefix check.
    std::string error;
    EXPECT_FALSE(parseBridgeMessage(text, &error)) << text;
    EXPECT_EQ(error.rfind("bridge: ", 0), 0u) << text;
  }
  // Copying such an argument would recurse once per level and overflow the stack.
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  std::string error;
  // The brackets balance, so this is valid JSON and depth is the only ground for refusal. The
  // exact error text tells it from a syntax error.
  EXPECT_FALSE(parseBridgeMessage(R"({"kind":"call","method":"X","args":[)" + deep + "]}", &error));
  EXPECT_EQ(error, "bridge: message nests deeper than 256 levels");
}

// The payload is read in two ways: on success it is JSON text placed under "result", on failure
// plain text that must be escaped into the "error" string.
TEST(BridgeAnswers, CarryResultOrTheBackendTextUnchanged) {
  auto ok = nlohmann::json::parse(bridgeAnswerJson(true, R"({"total":3,"rows":["a"]})"));
  EXPECT_EQ(ok["ok"], true);
  EXPECT_EQ(ok["result"]["total"], 3);
  // An empty payload means a call without a result. It has to become null, since nothing after
  // "result": would not be JSON.
  EXPECT_TRUE(nlohmann::json::parse(bridgeAnswerJson(true, ""))["result"].is_null());

  // Holds a quote, a backslash and a newline, which JSON strings must escape, next to non-ASCII
  // text that must survive the round trip.
  const std::string text = "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV \"quoted\" \\ \n";
  auto failed = nlohmann::json::parse(bridgeAnswerJson(false, text));
  EXPECT_EQ(failed["ok"], false);
  EXPECT_EQ(failed["error"], text);
  // A system error text with bytes that are not UTF-8 still gives valid JSON.
  auto broken = nlohmann::json::parse(bridgeAnswerJson(false, std::string("open \xff\xfe failed")));
  // By default nlohmann's dump() throws on invalid UTF-8, so the answer needs a more lenient
  // handling. Only "ok" is compared, leaving open how the bad bytes are shown.
  EXPECT_EQ(broken["ok"], false);
}

// The one way from a page's message to the backend and back, shared by the shells.
struct Dispatched {
  std::vector<std::string> calls;  // "method|argument" as the backend got them
  std::vector<std::string> opened;
  // The handler answers before it returns, so reply n belongs to message n.
  std::vector<nlohmann::json> replies;
};

// Runs the messages in order through one recording handler and opener. openFailure is what the
// opener returns for each address, nullopt meaning success. The lambdas hold references to the
// local record, so this works only while dispatch finishes before returning; a later answer would
// write to a dead object.
Dispatched dispatchAll(const std::vector<std::string>& messages, MaybeError openFailure = std::nullopt) {
  Dispatched seen;
  BridgeHandler onCall = [&seen](std::string method, std::optional<std::string> argument,
                                 std::function<void(BridgeAnswer)> answer) {
    seen.calls.push_back(method + "|" + argument.value_or("-"));
    if (method == "ProcessNumbers") return answer({false, "请选择输入文件"});
    // Success payloads are JSON text, so the path carries its own quotes and doubled backslashes.
    // The empty one exercises the null result.
    answer({true, method == "ClearCurrentData" ? "" : R"("C:\\数据\\a.csv")"});
  };
  OpenInBrowser open = [&](const std::string& url) {
    seen.opened.push_back(url);
    return openFailure;
  };
  for (const auto& message : messages)
    dispatchBridgeMessage(message, onCall, open, [&seen](std::string json) {
      // parse throws on invalid JSON, which fails the test, and a second answer to a message would
      // show up in the count.
      seen.replies.push_back(nlohmann::json::parse(json));
    });
  return seen;
}

TEST(BridgeDispatch, CallsReachTheBackendAndEachMessageGetsOneAnswer) {
  Dispatched seen = dispatchAll({
      R"({"kind":"call","method":"SelectInputFile","args":[]})",
      R"({"kind":"call","method":"ProcessNumbers","args":[{"input_path":"a.csv"}]})",
      R"({"kind":"call","method":"ClearCurrentData"})",
      R"({"kind":"openURL","url":"https://example.com/dl"})",
      R"({"kind":"openURL","url":"file:///C:/Windows/notepad.exe"})",
      R"({"kind":"call","method":""})",
      "not json",
  });
  // The opened, refused and malformed messages leave no trace here: only well-formed calls reach
  // the backend.
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"SelectInputFile|-", R"(ProcessNumbers|{"input_path":"a.csv"})",
                                                   "ClearCurrentData|-"}));
  // The file: address must be stopped before the opener sees it.
  EXPECT_EQ(seen.opened, std::vector<std::string>{"https://example.com/dl"});
  // Stops on a wrong count, because the checks below index up to 6.
  ASSERT_EQ(seen.replies.size(), 7u);
  EXPECT_EQ(seen.replies[0], nlohmann::json::parse(R"({"ok":true,"result":"C:\\数据\\a.csv"})"));
  EXPECT_EQ(seen.replies[1], nlohmann::json::parse(R"({"ok":false,"error":"请选择输入文件"})"));
  EXPECT_EQ(seen.replies[2], nlohmann::json::parse(R"({"ok":true,"result":null})"));
  EXPECT_EQ(seen.replies[3], nlohmann::json::parse(R"({"ok":true,"result":null})"));
  for (std::size_t refused : {4u, 5u, 6u}) {
    EXPECT_EQ(seen.replies[refused]["ok"], false) << refused;
    EXPECT_FALSE(seen.replies[refused]["error"].get<std::string>().empty()) << refused;
  }
  EXPECT_EQ(seen.replies[5]["error"], "bridge: call has no method");

  // The opener's failure text must reach the page unchanged as the answer's error.
  Dispatched failed = dispatchAll({R"({"kind":"openURL","url":"http://example.com"})"}, "no browser is set");
  ASSERT_EQ(failed.replies.size(), 1u);
  EXPECT_EQ(failed.replies[0], nlohmann::json::parse(R"({"ok":false,"error":"no browser is set"})"));
}

// An id is 1 to 15 ASCII digits followed by a space. Fifteen digits stay below 2^53, so a
// JavaScript number holds them exactly; the 16-digit id is refused, as are signs, hex and
// full-width digits.
TEST(NumberedMessages, TheIdFindsTheAnswerAndAnythingElseIsRefused) {
  auto message = splitNumberedMessage(R"(17 {"kind":"call","method":"X"})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->id, 17u);
  EXPECT_EQ(message->body, R"({"kind":"call","method":"X"})");
  auto big = splitNumberedMessage("900719925474099 {}");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->id, 900719925474099u);
  // The space is required but the body may be empty: "3 " splits, "17" does not. The empty body is
  // left for parseBridgeMessage to refuse.
  auto empty = splitNumberedMessage("3 ");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->body, "");
  for (const char* bad : {"", " {}", "{}", "17", "-1 {}", "1x {}", "0x1 {}", "1234567890123456 {}", "１ {}"})
    EXPECT_FALSE(splitNumberedMessage(bad)) << bad;
  EXPECT_EQ(numberedAnswer(17, R"({"ok":true,"result":null})"), R"(17 {"ok":true,"result":null})");
}

// Both coordinates must be integers that fit an int, negative ones included. 1.5 is refused rather
// than rounded, and 4294967296 (2^32) would become 0 if cut to 32 bits.
TEST(PageNotes, StartDropPointsAndTitleBarAreReadAndAnythingElseIsNot) {
  auto started = parsePageNote(R"({"kind":"pageDrops"})");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->kind, PageNote::Kind::Started);
  auto dropped = parsePageNote(R"({"kind":"drop","x":120,"y":-4})");
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->kind, PageNote::Kind::Drop);
  EXPECT_EQ(dropped->x, 120);
  EXPECT_EQ(dropped->y, -4);
  // Both values are tried because false is the default of PageNote::dark, so false alone would
  // pass even if the field were never read.
  for (bool dark : {true, false}) {
    auto bar = parsePageNote(std::string(R"({"kind":"titleBar","dark":)") + (dark ? "true" : "false") + "}");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->kind, PageNote::Kind::TitleBar);
    EXPECT_EQ(bar->dark, dark);
  }
  for (const char* bad : {"", "pageDrops", "[]", R"({"kind":"call","method":"X"})", R"({"kind":"drop","x":1})",
                          R"({"kind":"drop","x":1.5,"y":2})", R"({"kind":"drop","x":"1","y":2})",
                          R"({"kind":"drop","x":1,"y":4294967296})", R"({"x":1,"y":2})", R"(17 {"kind":"pageDrops"})",
                          R"({"kind":"titleBar"})", R"({"kind":"titleBar","dark":1})"})
    EXPECT_FALSE(parsePageNote(bad)) << bad;
}

// The leading test of window.__tessalyShellDrag makes each script do nothing in a page that hasn't
// set that object.
TEST(DragScripts, PathsReachThePageAsOneJsonListWhateverTheyHoldIn) {
  EXPECT_EQ(dragOverScript(12, -3), "window.__tessalyShellDrag && window.__tessalyShellDrag.over(12,-3)");
  EXPECT_EQ(dragLeaveScript(), "window.__tessalyShellDrag && window.__tessalyShellDrag.leave()");
  // JSON escaping keeps a path from ending its string early: backslashes are doubled and double
  // quotes escaped, while the apostrophe needs no change inside double quotes.
  EXPECT_EQ(dropScript(5, 6, {R"(C:\数据 2026\a "b".csv)", "/home/u/x'y.txt"}),
            R"(window.__tessalyShellDrag && window.__tessalyShellDrag.drop(5,6,["C:\\数据 2026\\a \"b\".csv","/home/u/x'y.txt"]))");
  EXPECT_EQ(dropScript(0, 0, {}), "window.__tessalyShellDrag && window.__tessalyShellDrag.drop(0,0,[])");
}

TEST(StartupTexts, FailureLineAndDisplayName) {
  EXPECT_EQ(startupFailureLine("boom"), "启动失败: boom\n");
  EXPECT_NE(displayFailureReason(":99", nullptr).find("\":99\""), std::string::npos);
  EXPECT_NE(displayFailureReason(nullptr, "wayland-1").find("wayland-1"), std::string::npos);
  auto both = displayFailureReason(":1", "wayland-0");
  EXPECT_NE(both.find(":1"), std::string::npos);
  EXPECT_NE(both.find("wayland-0"), std::string::npos);
  // Empty names count as no display, so the text must mention the variable instead. The search
  // would also match WAYLAND_DISPLAY.
  EXPECT_NE(displayFailureReason("", "").find("DISPLAY"), std::string::npos);
}

// Executables with different names get separate data folders, and a bare name without a slash is
// used whole.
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

  // Built with the size, so it doesn't rely on a terminating zero in the data.
  std::string html(index->data, index->size);
  // Group 1 is the path and group 2 its extension. Barring ":" from the path leaves out addresses
  // with a scheme, which aren't embedded.
  std::regex reference(R"((?:src|href)=\"(/?[^\":]+\.(js|css|png|svg|ico))\")");
  int scripts = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), reference); it != std::sregex_iterator(); ++it) {
    std::string path = (*it)[1];
    // Brings references to the rooted form the lookup uses: "./assets/a.js" and "assets/a.js" both
    // become "/assets/a.js".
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
  // Without a count, a page in which the pattern matched nothing would pass with the loop never
  // run.
  EXPECT_GE(scripts, 1) << "index.html names no script";
}

}  // namespace
}  // namespace tessaly::shell
