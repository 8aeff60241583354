#pragma once
// The web view inside the main window on Windows: WebView2, created through the loader of
// its SDK. The window owns the host and hands it its size, focus and file drags; what the
// page may load, the bridge's wire format and the served files are shell_core's.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "result.h"
#include "shell.h"
#include "shell_core.h"

namespace tessaly::shell {

struct WebViewOptions {
  HWND window = nullptr;       // the web view fills its client area
  std::string userDataFolder;  // UTF-8; the web view keeps local storage there
  Colour background;
  BridgeHandler onCall;
  OpenInBrowser openInBrowser;
  // Exactly one of the two is called, on the UI thread, when creation has ended.
  std::function<void()> onReady;                    // the UI is loading
  std::function<void(std::string error)> onFailed;  // no web view could be made
  // The browser process or the page's process is gone: the window shows the crash box and
  // ends the program with status -1.
  std::function<void()> onProcessFailed;
  // When set, no web view is made: start() reports ready at once and every script meant for
  // the page goes here. The window's tests use it, as no runtime can run under Wine.
  std::function<void(const std::string& script)> pageStandIn;
};

class WebViewHost {
 public:
  // On the UI thread, which must go on pumping messages: creation and every answer to the
  // page arrive through it.
  explicit WebViewHost(WebViewOptions options);
  ~WebViewHost();
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  // Starts creating the web view; an error when it cannot even begin.
  MaybeError start();

  void fitToWindow();  // after WM_SIZE and WM_DPICHANGED
  void windowMoved();  // after WM_MOVE
  void focus();        // after WM_SETFOCUS

  // File drags over the window, the point in client pixels.
  void dragOver(POINT client);
  void dragLeave();
  void drop(POINT client, const std::vector<std::string>& paths);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tessaly::shell
