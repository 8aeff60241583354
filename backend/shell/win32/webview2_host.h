#pragma once
// The web view inside the main window on Windows: WebView2, created through the loader of
// its SDK. The window owns the host and hands it its size, focus and file drags; what the
// page may load, the bridge's wire format and the served files are shell_core's.
#include <windows.h>
#include <oleidl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process_failure.h"
#include "result.h"
#include "shell.h"
#include "shell_core.h"

struct ICoreWebView2ObjectCollectionView;  // WebView2.h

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
  // A process of the web view is gone, with the runtime's reason where it gives one;
  // `browserExitReported`: the environment reports the browser's end with its exit kind as
  // well. Called after WebView2's own handler has returned.
  std::function<void(LostProcess process, LostReason reason, bool browserExitReported)> onProcessLost;
  // When set, no web view is made: start() puts a child window of its own over the client area
  // instead, holding a drop target that refuses every drag as WebView2's does, reports ready
  // and hands every script meant for the page here. The window's tests use it, as no runtime
  // can run under Wine.
  std::function<void(const std::string& script)> pageStandIn;
};

// Loads WebView2Loader.dll from the program's folder (once); the reason when it is missing or
// lacks what the program calls.
MaybeError loadWebViewLoader();

// Asks the SDK's loader for the runtime WebView2 would start here; it honours
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER and the browser-folder and channel policies, which the
// registry alone does not show. Sets `version` (empty when there is none; a channel name may
// follow the number) and returns true, or false when the loader cannot tell or is missing.
bool availableRuntimeVersion(std::optional<std::string>& version);

// The paths of the files among the objects a page message carried, in their order; other
// objects (and empty entries) are skipped.
std::vector<std::string> droppedFilePaths(ICoreWebView2ObjectCollectionView* objects);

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

  // For runtimes that cannot hand the page's File objects to the host (before 1.0.1774):
  // file drags over the web view go to `target`, put on WebView2's child windows in place of
  // the runtime's own, which refuses files while the web view's handling of them is off.
  // Newer runtimes keep their own: the page takes the drop and posts the files. Set before
  // start().
  void takeDrops(IDropTarget* target);

  void fitToWindow();  // after WM_SIZE and WM_DPICHANGED
  void minimised(bool minimised);  // after WM_SIZE: a hidden web view stops drawing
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
