#pragma once
// The shell's decisions that need no toolkit: what the page may load or open, how the
// built UI is looked up and typed, the bridge's wire format, and the start-up texts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::shell {

// The scheme and host under which the built UI is served.
inline constexpr std::string_view kAppScheme = "tessaly";
inline constexpr std::string_view kAppOrigin = "tessaly://app";
inline constexpr std::string_view kStartPage = "tessaly://app/index.html";

struct EmbeddedFile {
  const char* path;  // "/index.html", "/assets/..."
  const char* data;
  std::size_t size;
};

// A file of the built UI by the path of a request ("/" is the index page), or null.
const EmbeddedFile* findUiFile(std::string_view requestPath);
// The shell's injected script (transport first, then the platform-free glue).
std::string bridgeScript(std::string_view transportScript);
// An injected script of the shell by its file name, e.g. "webkit_transport.js".
std::string_view shellScript(std::string_view name);

std::string_view mimeTypeFor(std::string_view path);
std::string contentSecurityPolicy();

enum class Navigation { Load, OpenInBrowser, Refuse };
Navigation judgeNavigation(std::string_view uri);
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
std::string bridgeAnswerJson(bool ok, std::string_view payload);

std::string startupFailureLine(std::string_view reason);
// GTK says only that it failed; name the display it tried.
std::string displayFailureReason(const char* x11Display, const char* waylandDisplay);
// The web view's data folder name: the executable's file name.
std::string dataFolderName(std::string_view executablePath);

}  // namespace tessaly::shell
