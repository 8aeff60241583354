// The host as built against the SDK, where no WebView2 runtime is installed (Wine, a bare
// Windows): the program starts with the loader DLL beside it, and the missing runtime comes
// back as a sentence for the start-up failure line, never as a hang or a crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <WebView2.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "webview2_host.h"

namespace tessaly::shell {
namespace {

bool runtimeInstalled() {
  LPWSTR version = nullptr;
  HRESULT result = GetAvailableCoreWebView2BrowserVersionString(nullptr, &version);
  bool found = SUCCEEDED(result) && version;
  CoTaskMemFree(version);
  return found;
}

TEST(WebView2Host, WithoutTheRuntimeStartingFailsWithASentence) {
  if (runtimeInstalled()) GTEST_SKIP() << "a WebView2 runtime is installed here";
  HWND window = CreateWindowExW(0, L"STATIC", L"Tessaly", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  auto folder = std::filesystem::temp_directory_path() / "tessaly-webview2-host-test";

  bool ready = false;
  std::string failed;
  WebViewOptions options;
  options.window = window;
  const std::u8string utf8 = folder.u8string();
  options.userDataFolder.assign(utf8.begin(), utf8.end());
  options.onReady = [&] { ready = true; };
  options.onFailed = [&](std::string error) { failed = std::move(error); };
  {
    WebViewHost host(options);
    MaybeError error = host.start();
    // The loader may answer at once or through its completion handler on this thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG message;
    while (!error && failed.empty() && !ready && std::chrono::steady_clock::now() < deadline) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(10);
    }
    std::string text = error ? *error : failed;
    EXPECT_FALSE(ready);
    EXPECT_EQ(text.rfind("the web view could not be started: ", 0), 0u) << text;
    // The system's words for the code, and the code itself for a report.
    EXPECT_GT(text.size(), std::string("the web view could not be started: (0x80070002)").size()) << text;
    EXPECT_NE(text.find("(0x8"), std::string::npos) << text;
  }
  DestroyWindow(window);
}

}  // namespace
}  // namespace tessaly::shell
