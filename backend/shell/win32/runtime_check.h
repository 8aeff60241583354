#pragma once
// Whether the installed web view runtime will do, decided from the version Windows records.
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::shell {

inline constexpr std::string_view kMinimumWebViewVersion = "94.0.992.31";

enum class RuntimeState { Ready, Missing, TooOld };

// installed: the version the loader or the registry gives ("" or "0.0.0.0" when the runtime
// was removed; the loader may add a channel's name after a blank).
RuntimeState webViewRuntimeState(std::optional<std::string> installed);
// Negative, zero or positive as a is older than, the same as or newer than b, dotted numbers.
int compareVersions(std::string_view a, std::string_view b);
// The question the "Missing Requirements" box asks for a runtime that is not Ready.
std::string_view runtimeQuestion(RuntimeState state);

}  // namespace tessaly::shell
