#include "shell_core.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform.h"
#include "records.h"

namespace tessaly::shell {

// Written by the build from frontend/dist and from js/.
extern const EmbeddedFile kUiFiles[];
// The tables are declared without a size here, so each needs its count alongside.
extern const std::size_t kUiFilesCount;
extern const EmbeddedFile kShellScripts[];
extern const std::size_t kShellScriptsCount;

namespace {

// Goes through unsigned char because std::tolower is undefined for negative values, which bytes
// above 127 are where char is signed.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// A linear search for the exact path, case included. The result points into the table itself, so
// it stays valid for the program's lifetime.
const EmbeddedFile* findIn(const EmbeddedFile* files, std::size_t count, std::string_view path) {
  for (std::size_t i = 0; i < count; ++i)
    if (path == files[i].path) return &files[i];
  return nullptr;
}

// "scheme" of "scheme:rest", lower-cased; empty when there is none.
std::string schemeOf(std::string_view uri) {
  // "HTTPS:x" gives "https". In "/a:b" the slash before the colon is no scheme character, so the
  // result is empty.
  auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = uri[i];
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return {};
  }
  return lower(uri.substr(0, colon));
}

// The host of "scheme://host[:port]/..." lower-cased; empty when there is no authority.
std::string hostOf(std::string_view uri) {
  auto start = uri.find("://");
  if (start == std::string_view::npos) return {};
  auto rest = uri.substr(start + 3);
  auto end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, end);
  // Drops the user part: "user@host:80" becomes "host:80" here and "host" at the end. The last @
  // counts, so one inside the user part does not mislead it.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  // An IPv6 address has colons of its own, so it is cut at the bracket: "[::1]:80" gives "[::1]".
  // Without the closing bracket there is no host.
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    return close == std::string_view::npos ? std::string() : lower(authority.substr(0, close + 1));
  }
  return lower(authority.substr(0, authority.find(':')));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && lower(a) == lower(b);
}

// The path of an address on the site, still percent-encoded ("/" when none is given), or
// nothing when the address is elsewhere: the scheme and the host must be the site's exactly,
// with no user and no port.
std::optional<std::string_view> sitePath(std::string_view uri, const Site& site) {
  // The result is a view into uri, so uri must outlive it.
  auto colon = uri.find("://");
  if (colon == std::string_view::npos || !equalsIgnoringCase(uri.substr(0, colon), site.scheme)) return std::nullopt;
  auto rest = uri.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  // The whole authority is compared, not just a host taken from it; that is what turns away a user
  // or a port.
  if (!equalsIgnoringCase(rest.substr(0, end), site.host)) return std::nullopt;
  if (end == std::string_view::npos) return std::string_view("/");
  auto path = rest.substr(end);
  return path.front() == '/' ? path : std::string_view("/");
}

// -1 marks a character that is no hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded; nothing when one is broken.
std::optional<std::string> percentDecoded(std::string_view encoded) {
  std::string text;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      text += encoded[i];
      continue;
    }
    // The bounds test covers both digits, so "%4" at the end of the text is broken and not read
    // past. "%41" gives 4 and 1, and 4 * 16 + 1 = 65 is "A".
    int high = i + 2 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
    int low = high < 0 ? -1 : hexValue(encoded[i + 2]);
    if (low < 0) return std::nullopt;
    text += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop steps over the third character of the escape.
    i += 2;
  }
  return text;
}

}  // namespace

std::string startPage(const Site& site) {
  return std::string(site.scheme) + "://" + std::string(site.host) + "/index.html";
}

// Takes a decoded path, with or without a query. The root stands for /index.html; any other path
// must match a table entry exactly.
const EmbeddedFile* findUiFile(std::string_view requestPath) {
  requestPath = requestPath.substr(0, requestPath.find_first_of("?#"));
  if (requestPath.empty() || requestPath == "/") requestPath = "/index.html";
  return findIn(kUiFiles, kUiFilesCount, requestPath);
}

// The table's paths start with a slash, so one is put before the name. An unknown name gives an
// empty view, the same as an empty script would.
std::string_view shellScript(std::string_view name) {
  std::string path = std::string("/").append(name);
  const EmbeddedFile* file = findIn(kShellScripts, kShellScriptsCount, path);
  return file ? std::string_view(file->data, file->size) : std::string_view();
}

std::string bridgeScript(std::string_view transportScript) {
  // One scope, so that nothing but the bridge object itself reaches the page's globals.
  std::string script = "(() => {\n\"use strict\";\n";
  script += shellScript("numbered_calls.js");
  script += "\n";
  script += transportScript;
  script += "\n";
  script += shellScript("bridge.js");
  script += "\n})();\n";
  return script;
}

std::string_view mimeTypeFor(std::string_view path) {
  static const struct {
    const char* extension;
    const char* type;
  } kTypes[] = {
      {".html", "text/html"},        {".htm", "text/html"},          {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},           {".json", "application/json"},
      {".map", "application/json"},  {".svg", "image/svg+xml"},      {".png", "image/png"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},        {".gif", "image/gif"},
      {".webp", "image/webp"},       {".ico", "image/x-icon"},       {".woff2", "font/woff2"},
      {".woff", "font/woff"},        {".ttf", "font/ttf"},           {".otf", "font/otf"},
      {".txt", "text/plain"},        {".wasm", "application/wasm"},
  };
  auto slash = path.rfind('/');
  // Only the last path segment is looked at, so a dot in a folder name is not taken for an
  // extension. "/img/Logo.PNG" gives ".png", and "app.js.map" gives ".map".
  auto name = lower(slash == std::string_view::npos ? path : path.substr(slash + 1));
  auto dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string_view extension(name.c_str() + dot);
    for (const auto& entry : kTypes)
      if (extension == entry.extension) return entry.type;
  }
  return "application/octet-stream";
}

// Inline styles are allowed but inline scripts are not, so the UI's scripts have to be files of
// the site.
std::string contentSecurityPolicy() {
  // Everything comes from the program itself; the one request out is the update check,
  // whose service address the user sets, so any http(s) address may be asked.
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' http: https:; "
         "object-src 'none'; frame-src 'none'; worker-src 'none'; base-uri 'none'; form-action 'none'";
}

// Starts from not found and improves on it. An address elsewhere and a broken escape both leave
// path empty and end the same way as an unknown file.
UiResponse answerUiRequest(std::string_view method, std::string_view uri, const Site& site) {
  UiResponse response;
  response.reason = "Not Found";
  auto encoded = sitePath(uri, site);
  auto path = encoded ? percentDecoded(encoded->substr(0, encoded->find_first_of("?#"))) : std::nullopt;
  // Only the embedded table is looked in, by exact path: no request reaches a file outside it.
  if (path) response.file = findUiFile(*path);
  // Tested after the lookup, so POST to an unknown path is not found, while POST to a known one is
  // 405. HEAD gets the file as GET does; leaving out the body is up to the caller.
  if (response.file && method != "GET" && method != "HEAD") {
    // Callers take a set file as success, so it is cleared for a refusal.
    response.file = nullptr;
    response.status = 405;
    response.reason = "Method Not Allowed";
    response.headers = {{"Allow", "GET, HEAD"}};
    return response;
  }
  if (!response.file) return response;
  response.status = 200;
  response.reason = "OK";
  // With nosniff the browser relies on this type alone, so a script or style file whose extension
  // is missing from mimeTypeFor would be refused.
  response.headers = {{"Content-Type", std::string(mimeTypeFor(response.file->path))},
                      {"Content-Security-Policy", contentSecurityPolicy()},
                      {"X-Content-Type-Options", "nosniff"},
                      {"Cache-Control", "no-store"}};
  return response;
}

// Joins the headers with line breaks between them and none after the last. Names and values go in
// unchanged, so they must hold no line breaks.
std::string headerBlock(const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string block;
  for (const auto& [name, value] : headers) {
    if (!block.empty()) block += "\r\n";
    block += name + ": " + value;
  }
  return block;
}

bool isWebAddress(std::string_view uri) {
  auto scheme = schemeOf(uri);
  // The scheme has passed as a prefix, so the remainder must start with "://": "http:host" is
  // turned away here, and an address without a host by the next test.
  return (scheme == "http" || scheme == "https") && uri.substr(scheme.size()).rfind("://", 0) == 0 &&
         !hostOf(uri).empty();
}

// The site is tested first, so its own pages load even if its scheme is one a browser could open.
// hostOf returns lower case, so site.host must be written in lower case for the refusal below to
// match.
Navigation judgeNavigation(std::string_view uri, const Site& site) {
  if (sitePath(uri, site)) return Navigation::Load;
  // The site's host with a user, a port or another scheme is no page of ours, nor the browser's.
  if (hostOf(uri) == site.host) return Navigation::Refuse;
  if (isWebAddress(uri)) return Navigation::OpenInBrowser;
  return Navigation::Refuse;
}

// Returns the message or, when error is given, the reason it was refused. Each field is checked
// for presence and type before it is read, so a malformed message ends in an error text and not an
// exception.
std::optional<BridgeMessage> parseBridgeMessage(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<BridgeMessage> {
    if (error) *error = "bridge: " + why;
    return std::nullopt;
  };
  nlohmann::json parsed;
  if (parseJson(text, parsed) == JsonParse::TooDeep)
    return fail("message nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  // Catches text that is not JSON as well, provided parseJson leaves parsed without an object in
  // that case.
  if (!parsed.is_object()) return fail("message is not a JSON object");
  BridgeMessage message;
  auto kind = parsed.find("kind");
  if (kind == parsed.end() || !kind->is_string()) return fail("message has no kind");
  message.kind = kind->get<std::string>();
  if (message.kind == "call") {
    auto method = parsed.find("method");
    if (method == parsed.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
      return fail("call has no method");
    message.method = method->get<std::string>();
    auto args = parsed.find("args");
    // Missing, null and [] all mean no argument, while [null] passes the text "null". From
    // [{"id":7}] the backend gets {"id":7}.
    if (args != parsed.end() && !args->is_null()) {
      if (!args->is_array() || args->size() > 1) return fail("args must be an array of at most one value");
      if (args->size() == 1) message.argumentJson = (*args)[0].dump();
    }
    return message;
  }
  if (message.kind == "openURL") {
    auto url = parsed.find("url");
    if (url == parsed.end() || !url->is_string()) return fail("openURL has no url");
    message.url = url->get<std::string>();
    return message;
  }
  return fail("unknown kind " + message.kind);
}

// Wraps a result or an error for the page: "[1,2]" becomes {"ok":true,"result":[1,2]}. A
// successful payload must be valid JSON, as it is not checked here.
std::string bridgeAnswerJson(bool ok, std::string payload) {
  // A result is already JSON text; it is spliced in rather than parsed again, in place, since
  // it can be hundreds of megabytes.
  if (ok) {
    // A call without a result still needs a value after "result":, or the answer would not parse.
    if (payload.empty()) payload = "null";
    payload.insert(0, "{\"ok\":true,\"result\":");
    payload += '}';
    return payload;
  }
  nlohmann::json answer = {{"ok", false}, {"error", std::move(payload)}};
  // Error text may hold bytes that are not UTF-8; they are replaced, where the default setting
  // would throw.
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Replies at once for a malformed message and for openURL. For a call, reply moves into the
// callback given to onCall and runs whenever the backend answers, on whichever thread that
// happens.
void dispatchBridgeMessage(std::string_view text, const BridgeHandler& onCall, const OpenInBrowser& openInBrowser,
                           std::function<void(std::string answerJson)> reply) {
  std::string error;
  auto message = parseBridgeMessage(text, &error);
  if (!message) return reply(bridgeAnswerJson(false, error));
  if (message->kind == "openURL") {
    // The page chooses this address, so other schemes, such as file, are stopped before they reach
    // the desktop.
    if (!isWebAddress(message->url))
      return reply(bridgeAnswerJson(false, "only http and https addresses are opened: " + message->url));
    MaybeError failure = openInBrowser(message->url);
    return reply(failure ? bridgeAnswerJson(false, *failure) : bridgeAnswerJson(true, "null"));
  }
  onCall(std::move(message->method), std::move(message->argumentJson),
         [reply = std::move(reply)](BridgeAnswer a) { reply(bridgeAnswerJson(a.ok, std::move(a.payload))); });
}

std::optional<NumberedMessage> splitNumberedMessage(std::string_view text) {
  auto space = text.find(' ');
  // At most 15 digits are taken, so the sum below cannot overflow 64 bits. A text without a space
  // or with nothing before it has no number.
  if (space == 0 || space == std::string_view::npos || space > 15) return std::nullopt;
  NumberedMessage message;
  for (char c : text.substr(0, space)) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "12 {}" the id goes from 1 to 1 * 10 + 2 = 12, and the body is "{}".
    message.id = message.id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  message.body = text.substr(space + 1);
  return message;
}

// The same layout splitNumberedMessage reads, so the page can match an answer to its call by the
// number.
std::string numberedAnswer(std::uint64_t id, std::string_view answerJson) {
  return std::to_string(id) + " " + std::string(answerJson);
}

// Reads the notes that expect no answer; anything malformed or unknown gives nothing, without a
// reason.
std::optional<PageNote> parsePageNote(std::string_view text) {
  nlohmann::json parsed;
  if (parseJson(text, parsed) != JsonParse::Ok || !parsed.is_object()) return std::nullopt;
  auto kind = parsed.find("kind");
  if (kind == parsed.end() || !kind->is_string()) return std::nullopt;
  // This note carries no data, so a default PageNote stands for it.
  if (*kind == "pageDrops") return PageNote{};
  if (*kind == "titleBar") {
    auto dark = parsed.find("dark");
    if (dark == parsed.end() || !dark->is_boolean()) return std::nullopt;
    return PageNote{PageNote::Kind::TitleBar, 0, 0, dark->get<bool>()};
  }
  if (*kind != "drop") return std::nullopt;
  auto x = parsed.find("x");
  auto y = parsed.find("y");
  // The end test comes first because a missing field must not be read. 12.5 is refused as no
  // integer, and 3000000000 because it is above 2147483647 and would not fit an int.
  const auto fits = [&](nlohmann::json::const_iterator at) {
    return at != parsed.end() && at->is_number_integer() && *at >= std::numeric_limits<int>::min() &&
           *at <= std::numeric_limits<int>::max();
  };
  if (!fits(x) || !fits(y)) return std::nullopt;
  return PageNote{PageNote::Kind::Drop, x->get<int>(), y->get<int>(), false};
}

// The object is tested before the call, so the script does nothing on a page that has not set it
// up. For 40 and 60 it ends in over(40,60).
std::string dragOverScript(int x, int y) {
  return "window.__tessalyShellDrag && window.__tessalyShellDrag.over(" + std::to_string(x) + "," +
         std::to_string(y) + ")";
}

std::string dragLeaveScript() { return "window.__tessalyShellDrag && window.__tessalyShellDrag.leave()"; }

std::string dropScript(int x, int y, const std::vector<std::string>& paths) {
  // The paths go in as a JSON array, which escapes quotes and backslashes, so a file name cannot
  // break out of its string. Parentheses matter: braces could wrap the list in a second array.
  nlohmann::json list(paths);
  // File names need not be UTF-8; bad bytes are replaced so that dump does not throw, and such a
  // path then differs from the real one.
  return "window.__tessalyShellDrag && window.__tessalyShellDrag.drop(" + std::to_string(x) + "," +
         std::to_string(y) + "," + list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
}

std::string startupFailureLine(std::string_view reason) { return "启动失败: " + std::string(reason) + "\n"; }

// A variable set to an empty string counts as unset. With both set, Wayland is named first; with
// DISPLAY at ":0" alone the reason ends in X display ":0".
std::string displayFailureReason(const char* x11Display, const char* waylandDisplay) {
  bool hasX = x11Display && *x11Display;
  bool hasWayland = waylandDisplay && *waylandDisplay;
  if (!hasX && !hasWayland) return "cannot open display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  std::string names;
  if (hasWayland) names += std::string("Wayland display \"") + waylandDisplay + "\"";
  if (hasWayland && hasX) names += " or ";
  if (hasX) names += std::string("X display \"") + x11Display + "\"";
  return "cannot open display: " + names;
}

std::string dataFolderName(std::string_view executablePath) {
  // Walks back from the end to just after the last separator: for "/opt/tessaly" cut stops at 5. A
  // path that ends in a separator leaves no name, and the fixed one is used.
  size_t cut = executablePath.size();
  while (cut > 0 && !platform::isSeparator(executablePath[cut - 1])) --cut;
  auto name = executablePath.substr(cut);
  return name.empty() ? std::string("tessaly") : std::string(name);
}

}  // namespace tessaly::shell
