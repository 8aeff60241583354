/*
 * Sorts a recorded runtime version into ready, missing or too old, and words the question for the
 * user. The text is cut at its first blank, checked for being a dotted number and then compared
 * with the minimum.
 */
#include "runtime_check.h"

namespace tessaly::shell {

int compareVersions(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    unsigned long x = 0, y = 0;
    while (!a.empty() && a.front() != '.') x = x * 10 + static_cast<unsigned long>(a.front() - '0'), a.remove_prefix(1);
    while (!b.empty() && b.front() != '.') y = y * 10 + static_cast<unsigned long>(b.front() - '0'), b.remove_prefix(1);
    if (x != y) return x < y ? -1 : 1;
    if (!a.empty()) a.remove_prefix(1);
    if (!b.empty()) b.remove_prefix(1);
  }
  return 0;
}

RuntimeState webViewRuntimeState(std::optional<std::string> installed) {
  if (!installed) return RuntimeState::Missing;
  // A channel's name may follow the number: "120.0.2210.91 beta".
  std::string_view number = *installed;
  if (size_t blank = number.find(' '); blank != std::string_view::npos) number = number.substr(0, blank);
  if (number.empty() || compareVersions(number, "0.0.0.0") == 0) return RuntimeState::Missing;
  for (char c : number) {
    // compareVersions reads whatever is not a dot as a digit, so letters must be ruled out before
    // the minimum is compared: "120.0.2210.91beta" ends here.
    if (c != '.' && (c < '0' || c > '9')) return RuntimeState::Missing;
  }
  return compareVersions(number, kMinimumWebViewVersion) < 0 ? RuntimeState::TooOld : RuntimeState::Ready;
}

std::string_view runtimeQuestion(RuntimeState state) {
  return state == RuntimeState::TooOld
             ? "The WebView2 runtime needs updating. Press Ok to download and install. Note: The installer will "
               "download silently so please wait."
             : "The WebView2 runtime is required. Press Ok to download and install. Note: The installer will "
               "download silently so please wait.";
}

}  // namespace tessaly::shell
