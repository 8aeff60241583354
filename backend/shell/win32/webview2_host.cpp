// WebView2 in the main window. Every call into the WebView2 SDK is here; the decisions
// (what is served, what may load, what a message means) are shell_core's.
#include "webview2_host.h"

#include <dwmapi.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <WebView2.h>

#include <cwchar>
#include <utility>

#include "com_object.h"
#include "platform.h"
#include "ui_thread.h"
#include "web_view_stand_in.h"
#include "windows/windows_text.h"

namespace tessaly::shell {

namespace {

using Microsoft::WRL::ComPtr;
using platform::narrow;
using platform::wide;

// A COM object whose Invoke runs a function: the SDK's event and completion handlers.
template <class Interface, class Signature>
class Handler;

template <class Interface, class... Args>
class Handler<Interface, HRESULT(Args...)> final : public ComObject<Interface> {
 public:
  Handler(const IID& iid, std::function<HRESULT(Args...)> body) : ComObject<Interface>(iid), body_(std::move(body)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }

 private:
  std::function<HRESULT(Args...)> body_;
};

template <class Member>
struct InvokeSignature;
template <class Class, class... Args>
struct InvokeSignature<HRESULT (STDMETHODCALLTYPE Class::*)(Args...)> {
  using type = HRESULT(Args...);
};

template <class Interface, class Body>
ComPtr<Interface> handler(const IID& iid, Body body) {
  using Signature = typename InvokeSignature<decltype(&Interface::Invoke)>::type;
  ComPtr<Interface> made;
  made.Attach(new Handler<Interface, Signature>(iid, std::function<Signature>(std::move(body))));
  return made;
}

// A newer interface of an object, or null when the runtime is too old for it. (MinGW knows
// no __uuidof for the SDK's interfaces, so the identifier is named.)
template <class Wanted>
ComPtr<Wanted> query(IUnknown* object, const IID& iid) {
  ComPtr<Wanted> wanted;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(wanted.GetAddressOf()));
  return wanted;
}

// A text the SDK hands over, freed with CoTaskMemFree.
class TaskText {
 public:
  TaskText() = default;
  TaskText(const TaskText&) = delete;
  TaskText& operator=(const TaskText&) = delete;
  ~TaskText() { CoTaskMemFree(text_); }
  LPWSTR* out() { return &text_; }
  std::string utf8() const { return text_ ? narrow(text_) : std::string(); }

 private:
  LPWSTR text_ = nullptr;
};

std::string failureText(const char* what, HRESULT result) { return std::string(what) + ": " + platform::systemMessage(result); }

// WebView2 takes alpha 0 or 255 only; anything but 0 shows opaque.
COREWEBVIEW2_COLOR opaque(const Colour& c) { return COREWEBVIEW2_COLOR{255, c.red, c.green, c.blue}; }

// Every window under `parent` that this process made (the browser process's are not ours).
void forOwnChildWindows(HWND parent, const std::function<void(HWND)>& each) {
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM each) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(child, &process);
        if (process == GetCurrentProcessId()) (*reinterpret_cast<const std::function<void(HWND)>*>(each))(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&each));
}

// The title bar follows the page's dark scheme: DWMWA_USE_IMMERSIVE_DARK_MODE, 20 from
// Windows 10 20H1, 19 before it; older systems refuse both and keep their frame.
void darkTitleBar(HWND window, bool dark) {
  const BOOL value = dark ? TRUE : FALSE;
  if (FAILED(DwmSetWindowAttribute(window, 20, &value, sizeof value)))
    DwmSetWindowAttribute(window, 19, &value, sizeof value);
}

constexpr UINT kRunPostedWork = WM_APP + 1;
constexpr const wchar_t* kMailboxClass = L"TessalyWebViewMailbox";

}  // namespace

struct WebViewHost::State : std::enable_shared_from_this<WebViewHost::State> {
  WebViewOptions options;
  // Work for the UI thread after the current WebView2 handler has returned: answers to the page
  // from the backend's threads, and whatever may open a window or a nested message loop (a
  // box, the browser, a dialog), which WebView2 forbids inside its handlers. A message-only
  // window of the UI thread wakes it.
  std::shared_ptr<UiQueue> mailbox = std::make_shared<UiQueue>();
  HWND mailboxWindow = nullptr;
  bool comStarted = false;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;
  ComPtr<IDropTarget> dropTarget;
  HWND standIn = nullptr;
  bool retried = false;
  bool browserExitReported = false;
  // How file drops reach us; undecided until the page's first message tells.
  enum class Drops { Undecided, FromPage, ChildWindows } drops = Drops::Undecided;

  void fail(std::string error) {
    if (options.onFailed) options.onFailed(std::move(error));
  }
  MaybeError createEnvironment();
  HRESULT environmentCreated(HRESULT result, ICoreWebView2Environment* created);
  HRESULT controllerCreated(HRESULT result, ICoreWebView2Controller* created);
  void applySettings();
  void watchPage();
  void watchBrowserExit();
  void reportLost(LostProcess process, LostReason reason);
  void serve(ICoreWebView2WebResourceRequestedEventArgs* args);
  void receive(ICoreWebView2WebMessageReceivedEventArgs* args);
  void dispatch(const std::string& message);
  void runPostedWork();
  void coverChildWindows();
  void useChildWindowDrops();
  bool pageNote(const std::string& message, ICoreWebView2WebMessageReceivedEventArgs* args);
  MaybeError openStandIn();
  POINT cssPoint(POINT client) const;
  void runScript(const std::string& script);

  // Completion handlers may run after the window was closed: they hold the state weakly.
  template <class Interface, class Body>
  ComPtr<Interface> whileAlive(const IID& iid, Body body) {
    return handler<Interface>(iid, [weak = weak_from_this(), body](auto... args) -> HRESULT {
      auto alive = weak.lock();
      return alive ? body(*alive, args...) : S_OK;
    });
  }

  static LRESULT CALLBACK mailboxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunPostedWork) {
      if (auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA))) state->runPostedWork();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

WebViewHost::WebViewHost(WebViewOptions options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
}

WebViewHost::~WebViewHost() {
  state_->mailbox->close();
  if (HWND mailboxWindow = std::exchange(state_->mailboxWindow, nullptr)) DestroyWindow(mailboxWindow);
  // Our drop target leaves the child windows with the web view (the registration holds it).
  if (state_->dropTarget && state_->drops == State::Drops::ChildWindows)
    forOwnChildWindows(state_->options.window, [](HWND child) { RevokeDragDrop(child); });
  if (state_->controller) state_->controller->Close();
  state_->webview.Reset();
  state_->controller.Reset();
  state_->environment.Reset();
  if (state_->comStarted) CoUninitialize();
}

namespace {

// WebView2Loader.dll, loaded from the program's own folder on first use rather than by Windows'
// loader: a tessaly.exe copied out without it then fails in its own words.
struct Loader {
  HMODULE module = nullptr;
  decltype(&CreateCoreWebView2EnvironmentWithOptions) createEnvironment = nullptr;
  decltype(&GetAvailableCoreWebView2BrowserVersionString) availableVersion = nullptr;
  std::string error;
};

template <class Function>
Function entryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const Loader& loader() {
  static const Loader loaded = [] {
    Loader made;
    std::string folder = platform::executablePath();
    folder.erase(folder.find_last_of("\\/") == std::string::npos ? 0 : folder.find_last_of("\\/") + 1);
    const std::string path = folder + "WebView2Loader.dll";
    // By its full path: a DLL of that name elsewhere on the search path is never taken.
    made.module = LoadLibraryExW(wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!made.module) {
      made.error = "WebView2Loader.dll could not be loaded from beside the program (" + path +
                   "): " + platform::lastErrorMessage();
      return made;
    }
    made.createEnvironment = entryPoint<decltype(made.createEnvironment)>(made.module, "CreateCoreWebView2EnvironmentWithOptions");
    made.availableVersion =
        entryPoint<decltype(made.availableVersion)>(made.module, "GetAvailableCoreWebView2BrowserVersionString");
    if (!made.createEnvironment || !made.availableVersion)
      made.error = "WebView2Loader.dll (" + path + ") lacks the functions the program uses";
    return made;
  }();
  return loaded;
}

}  // namespace

MaybeError loadWebViewLoader() {
  if (!loader().error.empty()) return loader().error;
  return std::nullopt;
}

bool availableRuntimeVersion(std::optional<std::string>& version) {
  version.reset();
  if (loadWebViewLoader()) return false;
  LPWSTR found = nullptr;
  HRESULT result = loader().availableVersion(nullptr, &found);
  if (SUCCEEDED(result) && found && *found) version = narrow(found);
  CoTaskMemFree(found);
  return SUCCEEDED(result) || result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

void WebViewHost::takeDrops(IDropTarget* target) { state_->dropTarget = target; }

MaybeError WebViewHost::start() {
  State& state = *state_;
  if (state.options.pageStandIn) {
    if (MaybeError error = state.openStandIn()) return error;
    if (state.options.onReady) state.options.onReady();
    return std::nullopt;
  }
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) return failureText("the web view needs a single-threaded COM apartment", com);
  state.comStarted = true;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW mailboxClass{};
  mailboxClass.cbSize = sizeof mailboxClass;
  mailboxClass.lpfnWndProc = State::mailboxProc;
  mailboxClass.hInstance = instance;
  mailboxClass.lpszClassName = kMailboxClass;
  if (!RegisterClassExW(&mailboxClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return failureText("the web view's answer window could not be registered", HRESULT_FROM_WIN32(GetLastError()));
  HWND mailboxWindow = CreateWindowExW(0, kMailboxClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!mailboxWindow)
    return failureText("the web view's answer window could not be made", HRESULT_FROM_WIN32(GetLastError()));
  SetWindowLongPtrW(mailboxWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  state.mailboxWindow = mailboxWindow;
  state.mailbox->open([mailboxWindow] { PostMessageW(mailboxWindow, kRunPostedWork, 0, 0); });
  return state.createEnvironment();
}

MaybeError WebViewHost::State::createEnvironment() {
  auto created = whileAlive<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [](State& alive, HRESULT result, ICoreWebView2Environment* environment) {
        return alive.environmentCreated(result, environment);
      });
  if (MaybeError missing = loadWebViewLoader()) return missing;
  // The runtime's first frame takes its colour from here; the controller's colour comes too late
  // for it, and shows white for a moment (the IDL's known issue). ARGB in hex, read once, by
  // the environment made next.
  wchar_t colour[16];
  const COREWEBVIEW2_COLOR c = opaque(options.background);
  swprintf(colour, 16, L"%02X%02X%02X%02X", c.A, c.R, c.G, c.B);
  SetEnvironmentVariableW(L"WEBVIEW2_DEFAULT_BACKGROUND_COLOR", colour);
  HRESULT result =
      loader().createEnvironment(nullptr, wide(options.userDataFolder).c_str(), nullptr, created.Get());
  if (FAILED(result)) return failureText("the web view could not be started", result);
  return std::nullopt;
}

HRESULT WebViewHost::State::environmentCreated(HRESULT result, ICoreWebView2Environment* created) {
  if (FAILED(result) || !created) {
    fail(failureText("the web view could not be started", FAILED(result) ? result : E_POINTER));
    return S_OK;
  }
  environment = created;
  watchBrowserExit();
  auto controllerDone = whileAlive<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [](State& alive, HRESULT done, ICoreWebView2Controller* made) { return alive.controllerCreated(done, made); });
  HRESULT asked = environment->CreateCoreWebView2Controller(options.window, controllerDone.Get());
  if (FAILED(asked)) fail(failureText("the web view could not be placed in the window", asked));
  return S_OK;
}

HRESULT WebViewHost::State::controllerCreated(HRESULT result, ICoreWebView2Controller* created) {
  if (FAILED(result) || !created) {
    HRESULT why = FAILED(result) ? result : E_POINTER;
    // The SDK's advice: a controller that could not be made may come with a new environment,
    // once; not when another environment with other options holds the data folder.
    if (!retried && why != HRESULT_FROM_WIN32(ERROR_INVALID_STATE)) {
      retried = true;
      environment.Reset();
      mailbox->post([weak = weak_from_this()] {
        auto alive = weak.lock();
        if (!alive) return;
        if (MaybeError error = alive->createEnvironment()) alive->fail(std::move(*error));
      });
      return S_OK;
    }
    fail(failureText("the web view could not be placed in the window", why));
    return S_OK;
  }
  controller = created;
  HRESULT got = controller->get_CoreWebView2(&webview);
  if (FAILED(got) || !webview) {
    fail(failureText("the web view could not be placed in the window", FAILED(got) ? got : E_POINTER));
    return S_OK;
  }
  applySettings();
  watchPage();
  RECT bounds;
  GetClientRect(options.window, &bounds);
  controller->put_Bounds(bounds);
  controller->put_IsVisible(IsIconic(options.window) ? FALSE : TRUE);
  // The window was activated before the web view existed: give it the keys now.
  if (GetActiveWindow() == options.window) controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);

  // The bridge must be in place before the page's own script: navigate once it is added.
  std::string script = bridgeScript(shellScript("webview2_transport.js"));
  auto added = whileAlive<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
      [](State& alive, HRESULT done, LPCWSTR) {
        if (FAILED(done)) {
          alive.fail(failureText("the bridge could not be put into the web view", done));
          return S_OK;
        }
        HRESULT navigated = alive.webview->Navigate(wide(startPage(kWebView2Site)).c_str());
        if (FAILED(navigated)) {
          alive.fail(failureText("the web view could not load the UI", navigated));
          return S_OK;
        }
        if (alive.options.onReady) alive.options.onReady();
        return S_OK;
      });
  HRESULT asked = webview->AddScriptToExecuteOnDocumentCreated(wide(script).c_str(), added.Get());
  if (FAILED(asked)) fail(failureText("the bridge could not be put into the web view", asked));
  return S_OK;
}

// Our drop target replaces the one on every child window of this process under the main
// window (WebView2's Chrome_WidgetWin_0 is one). Nothing documents that this reaches the
// runtime's window: it is the way for runtimes without the page's File objects only.
void WebViewHost::State::coverChildWindows() {
  if (!dropTarget || drops != Drops::ChildWindows) return;
  forOwnChildWindows(options.window, [target = dropTarget.Get()](HWND child) {
    const HRESULT revoked = RevokeDragDrop(child);
    // A window whose target cannot be taken off keeps it: a second registration would fail.
    if (revoked != S_OK && revoked != DRAGDROP_E_NOTREGISTERED) return;
    // Should ours be refused, the window is left without a target, and OLE hands its drags
    // to the main window's, which is ours as well.
    RegisterDragDrop(child, target);
  });
}

void WebViewHost::State::useChildWindowDrops() {
  drops = Drops::ChildWindows;
  // The runtime's own handling of a file drop (opening it) is off where the runtime can say so
  // (1.0.1185 on); before that our targets alone keep files from the page.
  if (auto controller4 = query<ICoreWebView2Controller4>(controller.Get(), IID_ICoreWebView2Controller4))
    controller4->put_AllowExternalDrop(FALSE);
  coverChildWindows();
}

std::vector<std::string> droppedFilePaths(ICoreWebView2ObjectCollectionView* objects) {
  std::vector<std::string> paths;
  UINT32 count = 0;
  if (!objects || FAILED(objects->get_Count(&count))) return paths;
  for (UINT32 i = 0; i < count; ++i) {
    ComPtr<IUnknown> object;
    if (FAILED(objects->GetValueAtIndex(i, &object)) || !object) continue;
    auto file = query<ICoreWebView2File>(object.Get(), IID_ICoreWebView2File);
    if (!file) continue;
    TaskText path;
    if (SUCCEEDED(file->get_Path(path.out())) && !path.utf8().empty()) paths.push_back(path.utf8());
  }
  return paths;
}

// The page's notes to the host; true when the message was one.
bool WebViewHost::State::pageNote(const std::string& message, ICoreWebView2WebMessageReceivedEventArgs* args) {
  std::optional<PageNote> note = parsePageNote(message);
  if (!note) return false;
  if (note->kind == PageNote::Kind::TitleBar) {
    darkTitleBar(options.window, note->dark);
    return true;
  }
  // Asked of the message itself: a runtime that can hand over the page's File objects.
  auto args2 = query<ICoreWebView2WebMessageReceivedEventArgs2>(args, IID_ICoreWebView2WebMessageReceivedEventArgs2);
  if (note->kind == PageNote::Kind::Started) {
    if (drops == Drops::Undecided) {
      if (args2) drops = Drops::FromPage;
      else useChildWindowDrops();
    }
    return true;
  }
  if (!args2 || drops != Drops::FromPage) return true;
  ComPtr<ICoreWebView2ObjectCollectionView> objects;
  if (FAILED(args2->get_AdditionalObjects(&objects))) return true;
  std::vector<std::string> paths = droppedFilePaths(objects.Get());
  // Through the same rules as every drop; after WebView2's handler has returned.
  mailbox->post([weak = weak_from_this(), script = dropScript(note->x, note->y, paths)] {
    if (auto alive = weak.lock()) alive->runScript(script);
  });
  return true;
}

MaybeError WebViewHost::State::openStandIn() {
  if (MaybeError error = openWebViewStandIn(options.window, options.background, &standIn)) return error;
  // A stand-in page has no File objects to post: drops come the older runtimes' way.
  drops = Drops::ChildWindows;
  coverChildWindows();
  return std::nullopt;
}

void WebViewHost::State::applySettings() {
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(webview->get_Settings(&settings)) && settings) {
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    // Newer interfaces are asked for one by one: an older runtime lacks some of them.
    if (auto settings3 = query<ICoreWebView2Settings3>(settings.Get(), IID_ICoreWebView2Settings3))
      settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    if (auto settings5 = query<ICoreWebView2Settings5>(settings.Get(), IID_ICoreWebView2Settings5))
      settings5->put_IsPinchZoomEnabled(TRUE);
    if (auto settings6 = query<ICoreWebView2Settings6>(settings.Get(), IID_ICoreWebView2Settings6))
      settings6->put_IsSwipeNavigationEnabled(FALSE);
  }
  if (auto controller2 = query<ICoreWebView2Controller2>(controller.Get(), IID_ICoreWebView2Controller2))
    controller2->put_DefaultBackgroundColor(opaque(options.background));
  // External drops stay allowed until the page says how it takes them: its own handlers keep
  // every file drop from opening the file, and NavigationStarting refuses file addresses.
}

void WebViewHost::State::watchPage() {
  EventRegistrationToken token;
  webview->AddWebResourceRequestedFilter(wide(std::string(kWebView2Site.scheme) + "://" +
                                              std::string(kWebView2Site.host) + "/*")
                                             .c_str(),
                                         COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  webview->add_WebResourceRequested(
      handler<ICoreWebView2WebResourceRequestedEventHandler>(
          IID_ICoreWebView2WebResourceRequestedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            serve(args);
            return S_OK;
          })
          .Get(),
      &token);

  // The browser is opened after WebView2's handler has returned (ShellExecute may pump messages).
  auto openLater = [this](std::string address) {
    if (options.openInBrowser)
      mailbox->post([open = options.openInBrowser, address = std::move(address)] { open(address); });
  };
  auto judged = [this, openLater](ICoreWebView2NavigationStartingEventArgs* args, bool topLevel) {
    TaskText uri;
    args->get_Uri(uri.out());
    std::string address = uri.utf8();
    Navigation verdict = judgeNavigation(address, kWebView2Site);
    if (verdict == Navigation::Load) return S_OK;
    args->put_Cancel(TRUE);
    if (topLevel && verdict == Navigation::OpenInBrowser) openLater(std::move(address));
    return S_OK;
  };
  webview->add_NavigationStarting(
      handler<ICoreWebView2NavigationStartingEventHandler>(
          IID_ICoreWebView2NavigationStartingEventHandler,
          [judged](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) { return judged(args, true); })
          .Get(),
      &token);
  webview->add_FrameNavigationStarting(
      handler<ICoreWebView2NavigationStartingEventHandler>(
          IID_ICoreWebView2NavigationStartingEventHandler,
          [judged](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) { return judged(args, false); })
          .Get(),
      &token);
  // A page's child windows may come after the controller: our drop target goes on them too.
  webview->add_NavigationCompleted(
      handler<ICoreWebView2NavigationCompletedEventHandler>(
          IID_ICoreWebView2NavigationCompletedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
            coverChildWindows();
            return S_OK;
          })
          .Get(),
      &token);
  webview->add_NewWindowRequested(
      handler<ICoreWebView2NewWindowRequestedEventHandler>(
          IID_ICoreWebView2NewWindowRequestedEventHandler,
          [openLater](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            args->put_Handled(TRUE);  // no second window, ever
            TaskText uri;
            args->get_Uri(uri.out());
            std::string address = uri.utf8();
            // As for a navigation: our own pages never go to the browser.
            if (judgeNavigation(address, kWebView2Site) == Navigation::OpenInBrowser) openLater(std::move(address));
            return S_OK;
          })
          .Get(),
      &token);

  webview->add_WebMessageReceived(
      handler<ICoreWebView2WebMessageReceivedEventHandler>(
          IID_ICoreWebView2WebMessageReceivedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            receive(args);
            return S_OK;
          })
          .Get(),
      &token);

  webview->add_ProcessFailed(
      handler<ICoreWebView2ProcessFailedEventHandler>(
          IID_ICoreWebView2ProcessFailedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind;
            if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
            // A lost GPU, utility or frame process is restarted by WebView2 itself.
            const LostProcess process = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED ? LostProcess::Browser
                                        : kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ? LostProcess::Page
                                                                                                          : LostProcess::Other;
            // Runtimes before 1.0.1185 give no reason.
            LostReason lostReason = LostReason::Unknown;
            COREWEBVIEW2_PROCESS_FAILED_REASON reason;
            if (auto args2 = query<ICoreWebView2ProcessFailedEventArgs2>(args, IID_ICoreWebView2ProcessFailedEventArgs2);
                args2 && SUCCEEDED(args2->get_Reason(&reason))) {
              switch (reason) {
                case COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE: lostReason = LostReason::Unresponsive; break;
                case COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED: lostReason = LostReason::Terminated; break;
                case COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED: lostReason = LostReason::Crashed; break;
                case COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED: lostReason = LostReason::LaunchFailed; break;
                case COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY: lostReason = LostReason::OutOfMemory; break;
                default: lostReason = LostReason::Unexpected; break;
              }
            }
            reportLost(process, lostReason);
            return S_OK;
          })
          .Get(),
      &token);
}

// The environment tells how the browser process ended (normally, as when the session or the
// Restart Manager closes it, or failed), which the process-failed event's reason never does.
void WebViewHost::State::watchBrowserExit() {
  auto environment5 = query<ICoreWebView2Environment5>(environment.Get(), IID_ICoreWebView2Environment5);
  if (!environment5) return;
  EventRegistrationToken token;
  HRESULT added = environment5->add_BrowserProcessExited(
      whileAlive<ICoreWebView2BrowserProcessExitedEventHandler>(
          IID_ICoreWebView2BrowserProcessExitedEventHandler,
          [](State& alive, ICoreWebView2Environment* sender, ICoreWebView2BrowserProcessExitedEventArgs* args) {
            // An environment given up for a retry ends its browser too: that is not ours to report.
            if (!alive.controller || sender != alive.environment.Get()) return S_OK;
            COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind = COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED;
            if (args) args->get_BrowserProcessExitKind(&kind);
            alive.reportLost(kind == COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL ? LostProcess::BrowserEndedNormally
                                                                                   : LostProcess::BrowserEndedFailed,
                             LostReason::Unknown);
            return S_OK;
          })
          .Get(),
      &token);
  browserExitReported = SUCCEEDED(added);
}

void WebViewHost::State::reportLost(LostProcess process, LostReason reason) {
  // The crash box is a nested message loop: not inside WebView2's handler.
  if (options.onProcessLost)
    mailbox->post([lost = options.onProcessLost, process, reason, reported = browserExitReported] {
      lost(process, reason, reported);
    });
}

void WebViewHost::State::serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(&request)) || !request) return;
  TaskText uri, method;
  request->get_Uri(uri.out());
  request->get_Method(method.out());
  std::string verb = method.utf8();
  UiResponse answer = answerUiRequest(verb, uri.utf8(), kWebView2Site);
  ComPtr<IStream> body;
  if (answer.file && verb != "HEAD")
    body.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.file->data), static_cast<UINT>(answer.file->size)));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(environment->CreateWebResourceResponse(body.Get(), answer.status, wide(answer.reason).c_str(),
                                                       wide(headerBlock(answer.headers)).c_str(), &response)))
    args->put_Response(response.Get());
}

void WebViewHost::State::receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
  // Only the UI's own page speaks to the backend.
  TaskText source;
  if (FAILED(args->get_Source(source.out())) || judgeNavigation(source.utf8(), kWebView2Site) != Navigation::Load)
    return;
  TaskText text;
  if (FAILED(args->TryGetWebMessageAsString(text.out()))) return;
  std::string message = text.utf8();
  if (pageNote(message, args)) return;
  // Handled after WebView2's handler has returned: a call may open the browser.
  mailbox->post([weak = weak_from_this(), message = std::move(message)] {
    if (auto alive = weak.lock()) alive->dispatch(message);
  });
}

void WebViewHost::State::dispatch(const std::string& message) {
  // Without a number there is no one to answer: such a message never came from the transport.
  auto numbered = splitNumberedMessage(message);
  if (!numbered) return;
  std::uint64_t id = numbered->id;
  dispatchBridgeMessage(numbered->body, options.onCall, options.openInBrowser,
                        answerOnUiThread(mailbox, [weak = weak_from_this(), id](std::string answerJson) {
                          auto alive = weak.lock();
                          if (alive && alive->webview)
                            alive->webview->PostWebMessageAsString(wide(numberedAnswer(id, answerJson)).c_str());
                        }));
}

void WebViewHost::State::runPostedWork() { mailbox->runPosted(); }

POINT WebViewHost::State::cssPoint(POINT client) const {
  // The page measures in CSS pixels: the client pixels over the display scale and the zoom.
  double scale = 1;
  if (HDC dc = GetDC(options.window)) {
    scale = GetDeviceCaps(dc, LOGPIXELSX) / 96.0;
    ReleaseDC(options.window, dc);
  }
  auto controller3 = query<ICoreWebView2Controller3>(controller.Get(), IID_ICoreWebView2Controller3);
  double rasterization = 0;
  if (controller3 && SUCCEEDED(controller3->get_RasterizationScale(&rasterization)) && rasterization > 0)
    scale = rasterization;
  double zoom = 1;
  if (controller && (FAILED(controller->get_ZoomFactor(&zoom)) || zoom <= 0)) zoom = 1;
  if (scale <= 0) scale = 1;
  return POINT{static_cast<LONG>(client.x / (scale * zoom)), static_cast<LONG>(client.y / (scale * zoom))};
}

void WebViewHost::State::runScript(const std::string& script) {
  if (webview) webview->ExecuteScript(wide(script).c_str(), nullptr);
  else if (options.pageStandIn) options.pageStandIn(script);
}

void WebViewHost::fitToWindow() {
  RECT bounds;
  GetClientRect(state_->options.window, &bounds);
  if (state_->controller) state_->controller->put_Bounds(bounds);
  if (state_->standIn) MoveWindow(state_->standIn, 0, 0, bounds.right, bounds.bottom, TRUE);
}

// WebView2 asks to be made invisible while the window is minimised: it then saves power.
void WebViewHost::minimised(bool minimised) {
  if (state_->controller) state_->controller->put_IsVisible(minimised ? FALSE : TRUE);
}

void WebViewHost::windowMoved() {
  if (state_->controller) state_->controller->NotifyParentWindowPositionChanged();
}

void WebViewHost::focus() {
  if (state_->controller) state_->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WebViewHost::dragOver(POINT client) {
  POINT css = state_->cssPoint(client);
  state_->runScript(dragOverScript(css.x, css.y));
}

void WebViewHost::dragLeave() { state_->runScript(dragLeaveScript()); }

void WebViewHost::drop(POINT client, const std::vector<std::string>& paths) {
  POINT css = state_->cssPoint(client);
  state_->runScript(dropScript(css.x, css.y, paths));
}

}  // namespace tessaly::shell
