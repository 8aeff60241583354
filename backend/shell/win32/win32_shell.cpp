// The desktop shell on Windows: the native window, the web view runtime check, the dialogs,
// file drops and the browser. Every Windows call of the desktop program is here.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <urlmon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com_object.h"
#include "platform.h"
#include "windows/windows_text.h"
#include "runtime_check.h"
#include "signature_check.h"
#include "shell.h"
#include "shell_core.h"
#include "ui_thread.h"
#include "webview2_host.h"
#include "win32_shell.h"
#include "window_placement.h"

namespace tessaly::shell {

namespace {

constexpr const wchar_t* kWindowClass = L"TessalyWindow";
// Held while the program runs: the installer and the uninstaller look for it (tessaly.nsi names
// it the same) and ask for the program to be closed before they touch its files. Every copy
// holds it; it goes with the last.
constexpr const wchar_t* kRunningMutex = L"Local\\Tessaly.Running";
// The taskbar's name for the program (tessaly.nsi puts the same on the Start-menu entry): the
// window and a pinned entry are one button. Without it WebView2 gives the window an ID of its own.
constexpr const wchar_t* kAppUserModelId = L"Tessaly.Tessaly";
constexpr UINT kRunOnUiThread = WM_APP + 1;
// How long a browser process ended from outside waits for the session's end to be announced.
constexpr UINT_PTR kCrashTimer = 1;
constexpr UINT kSessionEndGraceMs = 3000;
// How long after a cancelled session end a browser's end in order is still taken for it.
constexpr UINT_PTR kCancelledTimer = 2;
constexpr const char* kCrashText = "The WebView2 process crashed and the application needs to be restarted.";
// Microsoft's evergreen bootstrapper.
constexpr const wchar_t* kBootstrapperUrl = L"https://go.microsoft.com/fwlink/p/?LinkId=2124703";
// Where the Edge updater records the runtime's version (per machine, then per user).
constexpr const wchar_t* kRuntimeKey = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

using platform::lastErrorMessage;
using platform::narrow;
using platform::systemMessage;
using platform::wide;

int messageBox(HWND owner, std::string_view text, std::string_view title, UINT flags) {
  return ::MessageBoxW(owner, wide(text).c_str(), wide(title).c_str(), flags);
}

// The per-monitor DPI functions came with Windows 10 1607; the program also runs on 7 and 8.1,
// where the system DPI is all there is. Looked up, so the loader never refuses the program.
template <class Function>
Function* user32Function(const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

UINT windowDpi(HWND window) {
  static auto* const forWindow = user32Function<UINT WINAPI(HWND)>("GetDpiForWindow");
  if (forWindow && window) return forWindow(window);
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void adjustWindowRect(RECT* rect, DWORD style, UINT dpi) {
  static auto* const forDpi = user32Function<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  if (forDpi) forDpi(rect, style, FALSE, 0, dpi);
  else ::AdjustWindowRectEx(rect, style, FALSE, 0);
}

std::optional<std::string> readRuntimeVersion() {
  const std::wstring machine = L"SOFTWARE\\WOW6432Node\\" + std::wstring(kRuntimeKey);
  const std::wstring plain = L"SOFTWARE\\" + std::wstring(kRuntimeKey);
  const std::pair<HKEY, const std::wstring*> places[] = {
      {HKEY_LOCAL_MACHINE, &machine}, {HKEY_LOCAL_MACHINE, &plain}, {HKEY_CURRENT_USER, &plain}};
  for (const auto& [root, key] : places) {
    wchar_t value[64];
    DWORD bytes = sizeof value;
    if (::RegGetValueW(root, key->c_str(), L"pv", RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) continue;
    std::string version = narrow(value);
    if (webViewRuntimeState(version) != RuntimeState::Missing) return version;
  }
  return std::nullopt;
}

// The runtime WebView2 would start; the registry only where the loader cannot tell.
std::optional<std::string> installedRuntimeVersion() {
  std::optional<std::string> version;
  if (availableRuntimeVersion(version)) return version;
  return readRuntimeVersion();
}

// How long a runtime install that the bootstrapper reported done may take to show up.
constexpr auto kRuntimeInstallWait = std::chrono::minutes(3);

// The bootstrapper's "/silent /install" may return before the install is complete (known to
// WebView2's feedback, #1349, #1487): wait for the runtime to appear, with a box that says so
// and can be cancelled. True once the runtime will do.
bool waitForRuntime() {
  if (webViewRuntimeState(installedRuntimeVersion()) == RuntimeState::Ready) return true;
  struct Wait {
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + kRuntimeInstallWait;
    std::chrono::steady_clock::time_point nextLook = std::chrono::steady_clock::now();
    bool ready = false;
  } wait;
  // The task dialog is comctl32 6's (the manifest asks for it); looked up, as the tests'
  // programs run without that manifest.
  using TaskDialogIndirectFunction = HRESULT WINAPI(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  auto* taskDialog = controls ? reinterpret_cast<TaskDialogIndirectFunction*>(
                                    reinterpret_cast<void*>(::GetProcAddress(controls, "TaskDialogIndirect")))
                              : nullptr;
  const auto look = [&wait] {
    if (std::chrono::steady_clock::now() < wait.nextLook) return;
    wait.nextLook = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    wait.ready = webViewRuntimeState(installedRuntimeVersion()) == RuntimeState::Ready;
  };
  if (taskDialog) {
    // Asked about once a second, from the dialog's own timer; the dialog closes when the runtime
    // is there or the wait is over (Cancel closes it sooner).
    std::function<void(HWND)> tick = [&](HWND dialog) {
      look();
      if (wait.ready || std::chrono::steady_clock::now() >= wait.until)
        ::SendMessageW(dialog, TDM_CLICK_BUTTON, IDCANCEL, 0);
    };
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_SHOW_MARQUEE_PROGRESS_BAR | TDF_CALLBACK_TIMER;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = L"Missing Requirements";
    config.pszMainInstruction = L"Installing the WebView2 runtime";
    config.pszContent = L"The installer is finishing in the background. Please wait.";
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&tick);
    config.pfCallback = [](HWND dialog, UINT note, WPARAM, LPARAM, LONG_PTR data) -> HRESULT {
      if (note == TDN_CREATED) ::SendMessageW(dialog, TDM_SET_PROGRESS_BAR_MARQUEE, TRUE, 0);
      if (note == TDN_TIMER) (*reinterpret_cast<const std::function<void(HWND)>*>(data))(dialog);
      return S_OK;
    };
    int button = 0;
    if (FAILED(taskDialog(&config, &button, nullptr, nullptr))) taskDialog = nullptr;
  }
  if (!taskDialog) {
    // No dialog to be had: the wait is shown by the cursor alone.
    HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    while (!wait.ready && std::chrono::steady_clock::now() < wait.until) {
      ::Sleep(250);
      look();
    }
    ::SetCursor(before);
  }
  if (controls) ::FreeLibrary(controls);
  return wait.ready;
}

// Downloads the bootstrapper into the temporary folder, runs it, waits and deletes it.
// COM on this thread for as long as it lives, for ShellExecuteEx (a shell extension may
// need it); given back only when this call started it.
class ComApartment {
 public:
  ComApartment() : started_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (started_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool started_;
};

MaybeError installRuntime() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return "Cannot find the temporary folder: " + lastErrorMessage();
  const std::wstring installer = std::wstring(folder) + L"MicrosoftEdgeWebview2Setup.exe";
  const HRESULT hr = ::URLDownloadToFileW(nullptr, kBootstrapperUrl, installer.c_str(), 0, nullptr);
  if (FAILED(hr)) return "Downloading the WebView2 installer failed: " + systemMessage(hr);

  // A download that is not Microsoft's signed bootstrapper (a captive portal's page, a file
  // swapped on the way or in the temporary folder) is never run.
  if (MaybeError unsigned_ = checkSignedBy(installer, L"Microsoft Corporation")) {
    ::DeleteFileW(installer.c_str());
    return unsigned_;
  }
  // ShellExecuteEx may hand the start to a shell extension, which needs COM on this thread.
  const ComApartment com;
  // Not elevated: the bootstrapper then installs for this user, and a user without
  // administrator rights meets no prompt to cancel.
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof run;
  run.fMask = SEE_MASK_NOCLOSEPROCESS;
  run.lpFile = installer.c_str();
  run.lpParameters = L"/silent /install";
  run.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&run) || !run.hProcess) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(installer.c_str());
    return "Starting the WebView2 installer failed: " + systemMessage(HRESULT_FROM_WIN32(error));
  }
  ::WaitForSingleObject(run.hProcess, INFINITE);
  DWORD status = 1;
  ::GetExitCodeProcess(run.hProcess, &status);
  ::CloseHandle(run.hProcess);
  ::DeleteFileW(installer.c_str());
  // Status 0 is not yet a runtime that will do: look until it is there, for a while.
  if (status != 0 || !waitForRuntime()) return std::string("The runtime failed to install correctly. Please try again.");
  return std::nullopt;
}

// The check before the window: a missing or too old runtime is offered for download.
MaybeError ensureWebViewRuntime() {
  const RuntimeState state = webViewRuntimeState(installedRuntimeVersion());
  if (state == RuntimeState::Ready) return std::nullopt;
  if (messageBox(nullptr, runtimeQuestion(state), "Missing Requirements", MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
    return std::string("WebView2 runtime not installed");
  }
  if (MaybeError error = installRuntime()) {
    messageBox(nullptr, *error, "Error", MB_OK | MB_ICONERROR);
    return error;
  }
  return std::nullopt;
}

// Files dragged over the window: the points and the paths go to the web view, whose page
// decides by the drop-target rule whether a drop counts.
class DropTarget final : public ComObject<IDropTarget> {
 public:
  DropTarget(HWND window, WebViewHost& webView)
      : ComObject(IID_IDropTarget), window_(window), webView_(webView) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    accepts_ = data && data->QueryGetData(&format) == S_OK;
    return DragOver(keys, at, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL at, DWORD* effect) override {
    // Over the title bar and the frame a drop does nothing: the cursor must not promise a copy.
    const bool overPage = accepts_ && onPage(client(at));
    *effect = overPage ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (overPage) {
      webView_.dragOver(client(at));
      overPage_ = true;
    } else {
      leavePage();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    leavePage();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    if (!onPage(client(at))) {
      leavePage();
      return S_OK;
    }
    overPage_ = false;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (!data || data->GetData(&format, &medium) != S_OK) return S_OK;
    std::vector<std::string> paths;
    if (auto drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
      const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::wstring path(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(narrow(path));
      }
      ::GlobalUnlock(medium.hGlobal);
    }
    ::ReleaseStgMedium(&medium);
    *effect = DROPEFFECT_COPY;
    webView_.drop(client(at), paths);
    return S_OK;
  }

 private:
  POINT client(POINTL at) const {
    POINT point{at.x, at.y};
    ::ScreenToClient(window_, &point);
    return point;
  }
  bool onPage(POINT client) const {
    RECT area;
    return ::GetClientRect(window_, &area) && ::PtInRect(&area, client);
  }
  // The page marks its drop zone while files are over it; off the page it is told they left.
  void leavePage() {
    if (overPage_) webView_.dragLeave();
    overPage_ = false;
  }

  HWND window_;
  WebViewHost& webView_;
  bool accepts_ = false;
  bool overPage_ = false;
};

}  // namespace

class Win32Shell final : public DesktopShell, public DesktopDialogs {
 public:
  ~Win32Shell() override {
    startup_.join();
    if (running_) ::CloseHandle(running_);
  }

  MaybeError run(const ShellOptions& options) override;
  Result<std::string> openFile(const std::string& title, const std::vector<FileFilter>& filters) override;
  Result<std::string> chooseFolder(const std::string& title) override;
  MaybeError openFolder(const std::string& path) override;

  // Opens http(s) addresses with a host in the user's default browser; others are refused.
  bool openInBrowser(const std::string& url);
  // A process of the web view is gone: the crash box, then the process ends with status -1;
  // at the session's end the program closes quietly instead (onLostProcess decides).
  void processLost(LostProcess process, LostReason reason, bool browserExitReported);

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void decideLost(bool graceOver);
  [[noreturn]] void crashed();
  SessionState sessionState() const;
  // A failure of the shell after the runtime check: the user sees it as well as scripts do.
  MaybeError failVisibly(std::string error);
  Result<std::string> pickWithDialog(const std::string& title, const std::vector<FileFilter>& filters, bool folder);
  SIZE scaled(int width, int height) const;
  RECT workArea() const;
  std::vector<HICON> loadIcons(UINT dpi) const;
  void showIcons(std::vector<HICON> icons);
  void place(const RECT& where, const RECT& work);
  void refit();

  const ShellOptions* options_ = nullptr;
  HANDLE running_ = nullptr;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  std::vector<HICON> icons_;        // the window class's, at the system's scale
  std::vector<HICON> windowIcons_;  // the window's own, at its monitor's scale
  // The work area of the monitor a move of ours puts the window on: the minimum size is judged
  // by it while the window still stands on the monitor it leaves.
  std::optional<RECT> placingOn_;
  bool userMoving_ = false;  // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
  // Open while the window is: the dialogs run on the UI thread, posted and waited for.
  UiQueue uiTasks_;
  SessionState session_ = SessionState::Running;
  struct Lost {
    LostProcess process;
    LostReason reason;
    bool browserExitReported;
  };
  std::optional<Lost> lost_;  // a lost process whose outcome waits for the session or the grace time
  bool boxShown_ = false;
  StartupThread startup_;
  std::unique_ptr<WebViewHost> webView_;
  MaybeError webViewFailure_;
};

namespace {
RECT workAreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}
}  // namespace

RECT Win32Shell::workArea() const {
  if (placingOn_) return *placingOn_;
  return workAreaOf(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST));
}

void Win32Shell::place(const RECT& where, const RECT& work) {
  placingOn_ = work;
  ::SetWindowPos(window_, nullptr, where.left, where.top, where.right - where.left, where.bottom - where.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  placingOn_.reset();
}

// A window larger than its monitor's work area, or with its title bar off it, is brought back.
void Win32Shell::refit() {
  if (!window_ || ::IsIconic(window_) || ::IsZoomed(window_)) return;
  RECT now;
  if (!::GetWindowRect(window_, &now)) return;
  const RECT work = workArea();
  const RECT kept = keptIn(work, now);
  if (!::EqualRect(&kept, &now)) place(kept, work);
}

// The program's icon group (resource 1), big and small, in the sizes the system shows at `dpi`
// (0: the system's own); settings.iconPngs are the same images, which Windows takes from the
// resource.
std::vector<HICON> Win32Shell::loadIcons(UINT dpi) const {
  static auto* const forDpi = user32Function<int WINAPI(int, UINT)>("GetSystemMetricsForDpi");
  std::vector<HICON> icons;
  for (int metric : {SM_CXICON, SM_CXSMICON}) {
    const int side = dpi && forDpi ? forDpi(metric, dpi) : ::GetSystemMetrics(metric);
    icons.push_back(static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0)));
  }
  return icons;
}

// Icons drawn for another scale come out blurred: the window's follow its monitor.
void Win32Shell::showIcons(std::vector<HICON> icons) {
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons[0]));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons[1]));
  for (HICON icon : windowIcons_) {
    if (icon) ::DestroyIcon(icon);
  }
  windowIcons_ = std::move(icons);
}

SIZE Win32Shell::scaled(int width, int height) const {
  const UINT dpi = windowDpi(window_);
  RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
  adjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, dpi);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

MaybeError Win32Shell::run(const ShellOptions& options) {
  options_ = &options;
  // Before any window or box of ours, as the taskbar asks.
  ::SetCurrentProcessExplicitAppUserModelID(kAppUserModelId);
  // From the first moment, the runtime's boxes included: an installer must not replace us then.
  running_ = ::CreateMutexW(nullptr, FALSE, kRunningMutex);
  // Without the loader nothing of the web view can be asked, not even whether a runtime is there.
  if (MaybeError missing = loadWebViewLoader()) return failVisibly(std::move(*missing));
  if (MaybeError error = ensureWebViewRuntime()) return error;

  const HRESULT ole = ::OleInitialize(nullptr);  // drag and drop and the dialogs need a single-threaded apartment
  if (FAILED(ole)) return failVisibly("OleInitialize: " + systemMessage(ole));
  const WindowSettings& settings = options.window;
  const Colour& c = settings.background;
  background_ = ::CreateSolidBrush(RGB(c.red, c.green, c.blue));  // alpha 1..254 shows opaque
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  icons_ = loadIcons(0);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background_;
  windowClass.lpszClassName = kWindowClass;
  // Resource 1: the icon group the program carries.
  windowClass.hIcon = icons_[0];
  windowClass.hIconSm = icons_[1];
  if (!::RegisterClassExW(&windowClass)) return failVisibly("RegisterClassEx: " + lastErrorMessage());

  window_ = ::CreateWindowExW(0, kWindowClass, wide(settings.title).c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (!window_) return failVisibly("CreateWindowEx: " + lastErrorMessage());
  showIcons(loadIcons(windowDpi(window_)));
  // The initial size, centred in the work area of the window's monitor; on a small or
  // strongly scaled screen no larger than that.
  const RECT work = workAreaOf(::MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY));
  place(centredIn(work, scaled(settings.width, settings.height)), work);

  WebViewOptions web;
  web.window = window_;
  web.userDataFolder = webViewUserDataFolder();
  web.background = settings.background;
  web.onCall = options.onCall;
  web.openInBrowser = [this](const std::string& url) -> MaybeError {
    if (openInBrowser(url)) return std::nullopt;
    return "the address could not be opened: " + url;
  };
  // The start-up callback runs once the web view is set up, on a thread of its own.
  web.onReady = [this] { startup_.start(options_->onStartup, this); };
  // Reported from inside the web view's own callback: the window closes once that has returned.
  web.onFailed = [this](std::string error) {
    webViewFailure_ = std::move(error);
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
  };
  web.onProcessLost = [this](LostProcess process, LostReason reason, bool browserExitReported) {
    processLost(process, reason, browserExitReported);
  };
  // No web view runtime can run under Wine: the window's tests ask for the window without it
  // and read what would have run in the page from standard output, a script a line.
  if (std::getenv("TESSALY_WINDOW_WITHOUT_WEBVIEW")) {
    web.pageStandIn = [](const std::string& script) {
      std::fputs((script + "\n").c_str(), stdout);
      std::fflush(stdout);
    };
  }
  webView_ = std::make_unique<WebViewHost>(std::move(web));

  // Our target serves runtimes whose page cannot post dropped files: on the web view's child
  // windows, and on the window itself for whatever they do not hold. Should the window refuse
  // it, the child windows still take it.
  auto* drops = new DropTarget(window_, *webView_);
  ::RegisterDragDrop(window_, drops);
  webView_->takeDrops(drops);
  drops->Release();

  // Posted, never sent: while a sent message is handled the UI thread can make no outgoing COM
  // call (RPC_E_CANTCALLOUT_ININPUTSYNCCALL), and the dialogs' shell extensions, search and
  // network folders make many.
  uiTasks_.open([window = window_] { ::PostMessageW(window, kRunOnUiThread, 0, 0); });
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
  if (MaybeError error = webView_->start()) {
    webViewFailure_ = std::move(error);
    ::DestroyWindow(window_);
  }

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  uiTasks_.close();  // a dialog asked for after the window has gone answers like a cancel
  startup_.join();
  for (HICON icon : icons_) {
    if (icon) ::DestroyIcon(icon);
  }
  for (HICON icon : windowIcons_) {
    if (icon) ::DestroyIcon(icon);
  }
  ::DeleteObject(background_);
  ::OleUninitialize();
  if (webViewFailure_) return failVisibly(std::move(*webViewFailure_));
  return std::nullopt;
}

MaybeError Win32Shell::failVisibly(std::string error) {
  // A windowed program's standard output is seen by nobody who started it from the Start menu.
  std::string line = startupFailureLine(error);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  messageBox(nullptr, line, options_->window.title, MB_OK | MB_ICONERROR);
  return error;
}

LRESULT CALLBACK Win32Shell::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* shell = static_cast<Win32Shell*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    shell->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shell));
  }
  auto* shell = reinterpret_cast<Win32Shell*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!shell) return ::DefWindowProcW(window, message, wparam, lparam);
  return shell->handle(message, wparam, lparam);
}

LRESULT Win32Shell::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      const SIZE least = leastIn(workArea(), scaled(options_->window.minWidth, options_->window.minHeight));
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = POINT{least.cx, least.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      // Windows' rectangle keeps the window under the pointer while it is dragged across
      // monitors; it is fitted to the new monitor once the drag ends, and at once otherwise.
      const RECT suggested = *reinterpret_cast<const RECT*>(lparam);
      const RECT work = workAreaOf(::MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST));
      place(userMoving_ ? suggested : keptIn(work, suggested), work);
      showIcons(loadIcons(HIWORD(wparam)));
      return 0;
    }
    case WM_ENTERSIZEMOVE:
      userMoving_ = true;
      return 0;
    case WM_EXITSIZEMOVE:
      userMoving_ = false;
      refit();
      return 0;
    case WM_DISPLAYCHANGE:
      refit();
      return 0;
    case WM_SIZE:
      if (webView_) {
        webView_->minimised(wparam == SIZE_MINIMIZED);
        if (wparam != SIZE_MINIMIZED) webView_->fitToWindow();
      }
      return 0;
    case WM_MOVE:
      if (webView_) webView_->windowMoved();
      return 0;
    case WM_SETFOCUS:
      if (webView_) webView_->focus();
      return 0;
    case kRunOnUiThread:
      uiTasks_.runPosted();
      return 0;
    // At sign-out and shutdown Windows ends the web view's browser process too: that is no crash.
    case WM_QUERYENDSESSION:
      if (session_ != SessionState::Ending) session_ = SessionState::Asked;
      return TRUE;
    case WM_ENDSESSION:
      if (wparam) {
        // The session ends (or the Restart Manager closes us): the window closes, as after a click.
        session_ = SessionState::Ending;
        ::DestroyWindow(window_);
      } else {
        // Cancelled: a process lost meanwhile is a crash after all.
        session_ = SessionState::Cancelled;
        ::SetTimer(window_, kCancelledTimer, kSessionEndGraceMs, nullptr);
        if (lost_) decideLost(true);
      }
      return 0;
    case WM_TIMER:
      if (wparam == kCrashTimer) {
        ::KillTimer(window_, kCrashTimer);
        if (lost_) decideLost(true);
      } else if (wparam == kCancelledTimer) {
        ::KillTimer(window_, kCancelledTimer);
        if (session_ == SessionState::Cancelled) session_ = SessionState::Running;
      }
      return 0;
    case WM_DESTROY:
      ::RevokeDragDrop(window_);
      webView_.reset();
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wparam, lparam);
  }
}

Result<std::string> Win32Shell::pickWithDialog(const std::string& title, const std::vector<FileFilter>& filters,
                                               bool folder) {
  Result<std::string> answer = Result<std::string>::ok("");  // a closed window answers like a cancel
  uiTasks_.runAndWait([&] {
    IFileOpenDialog* dialog = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
    if (FAILED(hr)) {
      answer = Result<std::string>::fail("file dialog: " + systemMessage(hr));
      return;
    }
    FILEOPENDIALOGOPTIONS flags = 0;
    dialog->GetOptions(&flags);
    flags |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    flags |= folder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
    dialog->SetOptions(flags);
    dialog->SetTitle(wide(title).c_str());
    std::vector<std::wstring> texts;
    for (const FileFilter& filter : filters) texts.push_back(wide(filter.name)), texts.push_back(wide(filter.patterns));
    std::vector<COMDLG_FILTERSPEC> specs;
    for (size_t i = 0; i + 1 < texts.size(); i += 2) specs.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    if (!specs.empty()) dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    hr = dialog->Show(window_);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
      answer = Result<std::string>::ok("");
    } else if (FAILED(hr)) {
      answer = Result<std::string>::fail("file dialog: " + systemMessage(hr));
    } else {
      IShellItem* item = nullptr;
      wchar_t* path = nullptr;
      hr = dialog->GetResult(&item);
      if (SUCCEEDED(hr)) hr = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
      answer = SUCCEEDED(hr) ? Result<std::string>::ok(narrow(path))
                             : Result<std::string>::fail("file dialog: " + systemMessage(hr));
      if (path) ::CoTaskMemFree(path);
      if (item) item->Release();
    }
    dialog->Release();
  });
  return answer;
}

Result<std::string> Win32Shell::openFile(const std::string& title, const std::vector<FileFilter>& filters) {
  return pickWithDialog(title, filters, false);
}

Result<std::string> Win32Shell::chooseFolder(const std::string& title) { return pickWithDialog(title, {}, true); }

MaybeError Win32Shell::openFolder(const std::string& path) {
  // On the caller's worker thread: ShellExecuteEx may hand the folder to a shell extension,
  // which needs COM here, and may finish asynchronously unless told to wait, while this thread
  // ends soon after.
  const ComApartment com;
  const std::wstring folder = wide(path);
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  open.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  open.hwnd = window_;
  open.lpVerb = L"open";
  open.lpFile = folder.c_str();
  open.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&open)) return std::nullopt;
  return "cannot open " + path + ": " + systemMessage(HRESULT_FROM_WIN32(::GetLastError()));
}

bool Win32Shell::openInBrowser(const std::string& url) {
  if (!isWebAddress(url)) return false;
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

SessionState Win32Shell::sessionState() const {
  return ::GetSystemMetrics(SM_SHUTTINGDOWN) ? SessionState::Ending : session_;
}

void Win32Shell::processLost(LostProcess process, LostReason reason, bool browserExitReported) {
  const Lost report{process, reason, browserExitReported};
  if (onLostProcess({process, reason, sessionState(), false, boxShown_, browserExitReported}) == OnLostProcess::Ignore)
    return;
  // A later loss replaces one still waiting: it is the newer news of the same web view.
  const bool waiting = lost_.has_value();
  lost_ = report;
  if (!waiting) ::SetTimer(window_, kCrashTimer, kSessionEndGraceMs, nullptr);
  decideLost(false);
}

void Win32Shell::decideLost(bool graceOver) {
  if (!lost_) return;
  const LostProcessCase lost{lost_->process, lost_->reason, sessionState(), graceOver, boxShown_,
                             lost_->browserExitReported};
  switch (onLostProcess(lost)) {
    case OnLostProcess::Wait:
      return;  // the timer or the session's answer decides again
    case OnLostProcess::Ignore:
      break;
    case OnLostProcess::ExitQuietly:
      lost_.reset();
      ::KillTimer(window_, kCrashTimer);
      ::DestroyWindow(window_);
      return;
    case OnLostProcess::ShowCrashBox:
      lost_.reset();
      ::KillTimer(window_, kCrashTimer);
      crashed();
  }
  lost_.reset();
  ::KillTimer(window_, kCrashTimer);
}

void Win32Shell::crashed() {
  // The box runs a message loop of its own, in which more losses may be reported: one box only.
  boxShown_ = true;
  messageBox(window_, kCrashText, "Error", MB_OK | MB_ICONERROR);
  ::ExitProcess(static_cast<UINT>(-1));
}

std::string webViewUserDataFolder() {
  wchar_t* roaming = nullptr;
  std::string folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) {
    folder = narrow(roaming) + "\\" + dataFolderName(platform::executablePath());
  }
  if (roaming) ::CoTaskMemFree(roaming);
  return folder;
}

std::unique_ptr<DesktopShell> makeDesktopShell(int, char**) { return std::make_unique<Win32Shell>(); }

}  // namespace tessaly::shell
