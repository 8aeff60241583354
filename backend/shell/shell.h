#pragma once
// What the entry needs of a desktop shell, free of any toolkit: one window hosting the
// built UI, a bridge for the page's calls, the dialogs, and the start-up callback.
// A backend (GTK on Linux, Win32 with WebView2 on Windows) implements DesktopShell; nothing
// outside it names a toolkit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_services.h"
#include "result.h"

namespace tessaly::shell {

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

struct WindowSettings {
  std::string title;
  int width = 0, height = 0;
  int minWidth = 0, minHeight = 0;
  Colour background;
  std::vector<std::string_view> iconPngs;  // the window's icon, one PNG per size
};

// The answer to one bridge call: the result as JSON text, or the backend's error text.
struct BridgeAnswer {
  bool ok = false;
  std::string payload;
};

// Called on the shell's UI thread; `answer` may be called once, from any thread.
using BridgeHandler = std::function<void(std::string method, std::optional<std::string> argumentJson,
                                         std::function<void(BridgeAnswer)> answer)>;

struct ShellOptions {
  WindowSettings window;
  BridgeHandler onCall;
  // Run once, on a thread of its own, as soon as the web view is set up.
  std::function<void(DesktopDialogs*)> onStartup;
};

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Returns when the window has been closed; the error text when the shell cannot start.
  virtual MaybeError run(const ShellOptions& options) = 0;
};

// The platform's shell. `argc`/`argv` are only looked at for the automation switch used
// by WebDriver; nothing else on the command line is read.
std::unique_ptr<DesktopShell> makeDesktopShell(int argc, char** argv);

}  // namespace tessaly::shell
