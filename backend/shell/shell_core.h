#pragma once
// The shell's decisions that need no toolkit: what the page may load or open, how the
// built UI is looked up and typed, the bridge's wire format, and the start-up texts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.h"
#include "shell.h"

namespace tessaly::shell {

// Where a shell serves the built UI: WebKitGTK on a scheme of its own, WebView2 on a
// virtual https host whose requests the shell answers before any network is asked.
struct Site {
  std::string_view scheme;
  std::string_view host;
};
inline constexpr Site kGtkSite{"tessaly", "app"};
inline constexpr Site kWebView2Site{"https", "tessaly.localhost"};
std::string startPage(const Site& site);

struct EmbeddedFile {
  const char* path;  // "/index.html", "/assets/..."
  const char* data;
  std::size_t size;
};

// A file of the built UI by the path of a request ("/" is the index page), or null.
const EmbeddedFile* findUiFile(std::string_view requestPath);
// The shell's injected script: the numbered calls, the transport, then the platform-free glue.
std::string bridgeScript(std::string_view transportScript);
// An injected script of the shell by its file name, e.g. "webkit_transport.js".
std::string_view shellScript(std::string_view name);

std::string_view mimeTypeFor(std::string_view path);
std::string contentSecurityPolicy();

// A request of the web view for an address on the site, answered from the built UI.
struct UiResponse {
  int status = 404;                 // 200, 404, or 405 for a method other than GET/HEAD
  std::string_view reason;          // "OK", "Not Found", "Method Not Allowed"
  const EmbeddedFile* file = nullptr;  // set when status is 200
  std::vector<std::pair<std::string, std::string>> headers;
};
UiResponse answerUiRequest(std::string_view method, std::string_view uri, const Site& site);
// The headers as one block of "Name: value" lines joined by CRLF.
std::string headerBlock(const std::vector<std::pair<std::string, std::string>>& headers);

enum class Navigation { Load, OpenInBrowser, Refuse };
Navigation judgeNavigation(std::string_view uri, const Site& site);
// Only http(s) addresses with a host go to the user's browser.
bool isWebAddress(std::string_view uri);

// One message from the page. kind "call": method + optional argument (JSON text);
// kind "openURL": url.
struct BridgeMessage {
  std::string kind;
  std::string method;
  std::optional<std::string> argumentJson;
  std::string url;
};
// The error text when the message is not one the glue sends.
std::optional<BridgeMessage> parseBridgeMessage(std::string_view text, std::string* error);
std::string bridgeAnswerJson(bool ok, std::string payload);

// One message from the page, whatever carried it: the call goes to `onCall`, an address to
// `openInBrowser` (http(s) only); `reply` gets the answer's JSON once, maybe on another thread.
using OpenInBrowser = std::function<MaybeError(const std::string& url)>;
void dispatchBridgeMessage(std::string_view text, const BridgeHandler& onCall, const OpenInBrowser& openInBrowser,
                           std::function<void(std::string answerJson)> reply);

// Web messages have no reply of their own: the page numbers each message "<id> <message>"
// and the answer comes back as "<id> <answer>".
struct NumberedMessage {
  std::uint64_t id = 0;
  std::string_view body;
};
std::optional<NumberedMessage> splitNumberedMessage(std::string_view text);
std::string numberedAnswer(std::uint64_t id, std::string_view answerJson);

// The page's un-numbered notes to a WebView2 host: "pageDrops" once a page has started (the
// host asks that message whether files can come with messages), "drop" with the point of a drop
// on a drop target, whose files come with the message, and "titleBar" with whether the page
// shows a dark colour scheme.
struct PageNote {
  enum class Kind { Started, Drop, TitleBar } kind = Kind::Started;
  int x = 0;
  int y = 0;
  bool dark = false;
};
std::optional<PageNote> parsePageNote(std::string_view text);

// What the shell runs in the page while files are dragged over the window (x, y in CSS pixels).
std::string dragOverScript(int x, int y);
std::string dragLeaveScript();
std::string dropScript(int x, int y, const std::vector<std::string>& paths);

std::string startupFailureLine(std::string_view reason);
// GTK says only that it failed; name the display it tried.
std::string displayFailureReason(const char* x11Display, const char* waylandDisplay);
// The web view's data folder name: the executable's file name.
std::string dataFolderName(std::string_view executablePath);

}  // namespace tessaly::shell
