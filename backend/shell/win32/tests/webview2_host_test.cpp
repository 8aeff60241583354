// The host as built against the SDK, where no WebView2 runtime is installed (Wine, a bare
// Windows): the program starts with the loader DLL beside it, and the missing runtime comes
// back as a sentence for the start-up failure line, never as a hang or a crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <WebView2.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "com_object.h"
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
  options.background = Colour{0xF4, 0x07, 0xAB, 1};  // any alpha but 0 shows opaque
  SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", nullptr);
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
    // Set for the environment before it was asked for: the runtime's first frame is ours, not white.
    wchar_t colour[32] = L"";
    EXPECT_GT(GetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", colour, 32), 0u);
    EXPECT_STREQ(colour, L"FFF407AB");
  }
  DestroyWindow(window);
}

// Stand-ins for what a page's message carries: its File objects, and anything else.
class StandInFile final : public ComObject<ICoreWebView2File> {
 public:
  explicit StandInFile(const wchar_t* path) : ComObject(IID_ICoreWebView2File), path_(path) {}
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) override {
    if (!path_) return E_FAIL;
    const size_t bytes = (std::wcslen(path_) + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*value, path_, bytes);
    return S_OK;
  }

 private:
  const wchar_t* path_;  // null: the path cannot be read
};

class StandInObject final : public ComObject<IUnknown> {
 public:
  StandInObject() : ComObject(IID_IUnknown) {}
};

class StandInCollection final : public ComObject<ICoreWebView2ObjectCollectionView> {
 public:
  explicit StandInCollection(std::vector<IUnknown*> objects)
      : ComObject(IID_ICoreWebView2ObjectCollectionView), objects_(std::move(objects)) {}
  ~StandInCollection() override {
    for (IUnknown* object : objects_)
      if (object) object->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    *value = static_cast<UINT32>(objects_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override {
    if (index >= objects_.size()) return E_INVALIDARG;
    *value = objects_[index];
    if (*value) (*value)->AddRef();
    return S_OK;
  }

 private:
  std::vector<IUnknown*> objects_;
};

TEST(DroppedFiles, PathsOfTheFileObjectsInTheirOrder) {
  auto* objects = new StandInCollection({
      new StandInFile(L"C:\\数据 2026\\numbers.csv"),
      new StandInObject(),  // not a file
      nullptr,              // null or undefined in the page's list
      new StandInFile(nullptr),
      new StandInFile(L"\\\\server\\share\\b.TXT"),
      new StandInFile(L"D:\\a.xlsx"),
  });
  EXPECT_EQ(droppedFilePaths(objects),
            (std::vector<std::string>{"C:\\数据 2026\\numbers.csv", "\\\\server\\share\\b.TXT", "D:\\a.xlsx"}));
  objects->Release();
  EXPECT_TRUE(droppedFilePaths(nullptr).empty());
}

}  // namespace
}  // namespace tessaly::shell
