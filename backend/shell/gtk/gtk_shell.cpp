// The desktop shell on GTK 3 and WebKitGTK 4.1. Every toolkit call of the program is here.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell.h"
#include "shell_core.h"
#include "ui_thread.h"

namespace tessaly::shell {

namespace {

constexpr const char* kMessageHandler = "tessaly";
// Runs in the page with the arguments `id` and `answer`; the transport settles the call.
constexpr const char* kAnswerScript = "window.__tessalyShellAnswer(id, answer);";
constexpr const char* kCrashText = "The web view process crashed and the application needs to be restarted.";

// Gives back one reference when the pointer goes out of scope. Wrap a pointer in it when the call
// that returned it handed over a reference; wrapping a borrowed one would release what another
// owner still counts on.
template <class T>
struct GObjectDeleter {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Strings allocated by GLib go back through g_free, not delete or free.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

// Finds the running program's own path. When the link cannot be read, the plain name stands in,
// and dataFolderName still gets a usable file name from it.
std::string executablePath() {
  GString_ link(g_file_read_link("/proc/self/exe", nullptr));
  return link ? std::string(link.get()) : std::string("tessaly");
}

// A modal dialog's answer travels from the UI thread to the worker that asked for it.
// The first answer wins; at shutdown every one still open is answered as cancelled.
struct DialogWaiter {
  std::mutex mu;
  std::condition_variable cv;
  // Empty until the first give(). It is not cleared afterwards, so a later answer can still be
  // recognised and dropped.
  std::optional<Result<std::string>> answer;  // under mu

  void give(Result<std::string> value) {
    std::lock_guard lock(mu);
    // A user's response and the shutdown in run() may both answer the same waiter; whichever takes
    // the lock second changes nothing.
    if (answer) return;
    answer = std::move(value);
    cv.notify_all();
  }
  Result<std::string> wait() {
    std::unique_lock lock(mu);
    // The test runs before the first sleep too, so an answer given before the worker got here is
    // not missed, and a spurious wake-up goes back to sleep.
    cv.wait(lock, [&] { return answer.has_value(); });
    return *answer;
  }
};

class GtkShell final : public DesktopShell, public DesktopDialogs {
 public:
  explicit GtkShell(bool automation) : automation_(automation) {}
  ~GtkShell() override = default;

  MaybeError run(const ShellOptions& options) override;

  Result<std::string> openFile(const std::string& title, const std::vector<FileFilter>& filters) override;
  Result<std::string> chooseFolder(const std::string& title) override;
  MaybeError openFolder(const std::string& path) override;

 private:
  // Everything one dialog needs, on the heap because it outlives the call that made it. showDialog
  // ties it to the dialog object, which deletes it.
  struct DialogRequest {
    GtkShell* shell;
    std::string title;
    GtkFileChooserAction action;
    std::vector<FileFilter> filters;
    std::shared_ptr<DialogWaiter> waiter;
  };

  Result<std::string> askOnUiThread(std::string title, GtkFileChooserAction action, std::vector<FileFilter> filters);
  static void showDialog(DialogRequest* request);
  static void onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer data);

  void createWindow();
  void createWebView();
  void applyWindowIcon();
  void runJavaScript(const std::string& script);

  static void serveUiFile(WebKitURISchemeRequest* request, gpointer self);
  static void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self);
  void deliverAnswer(std::uint64_t page, std::uint64_t id, std::string answerJson);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onWindowDestroyed(GtkWidget*, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* onCreateWebViewForAutomation(WebKitAutomationSession*, gpointer self);

  static bool isExternalFileDrag(GdkDragContext* context);
  static gboolean onDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer self);
  static void onDragLeave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
  static void onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 GtkSelectionData* data, guint info, guint time, gpointer self);

  bool automation_;
  bool gpu_ = true;
  ShellOptions options_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;  // with window_, gone once the window is destroyed
  std::uint64_t page_ = 0;         // counts the documents the view has shown; a call answers its own
  GObjectPtr<WebKitWebContext> context_;
  // Shared so that pending replies can hold it weakly: an answer that comes after the shell is
  // gone finds no queue instead of a dangling one.
  std::shared_ptr<UiQueue> uiQueue_ = std::make_shared<UiQueue>();
  StartupThread startup_;

  std::mutex dialogsMu_;
  // Turns true under the same lock that answers the open dialogs, so a request is either in the
  // set by then or sees the flag and does not open.
  bool closing_ = false;                                   // under dialogsMu_
  std::set<std::shared_ptr<DialogWaiter>> openDialogs_;  // under dialogsMu_

  // The drop point: GTK sends drag-leave before drag-drop, so the drop is judged by its own coordinates.
  int dropX_ = 0, dropY_ = 0;
  // Set between drag-drop and the arrival of its data, so onDragDataReceived can tell a drop taken
  // over here from data the web view asked for itself.
  bool dropPending_ = false;
  // The last point sent to the page; -1 stands for none, so the first motion of a drag is sent.
  int lastMotionX_ = -1, lastMotionY_ = -1;
};

// Seven characters and the closing zero fill the buffer exactly. Red 27, green 38, blue 54 gives
// #1B2636; the alpha is left out.
std::string gtkColour(const Colour& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red, c.green, c.blue);
  return text;
}

// Any alpha from 1 to 254 shows opaque; the window is never see-through.
GdkRGBA opaqueRgba(const Colour& c) { return GdkRGBA{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0}; }

// Without a GPU render node WebKit's DMA-BUF renderer paints nothing (virtual machines,
// containers, Xvfb); its shared-memory path then serves. GTK's own GL is then a software
// one that nothing here draws with, and setting it up took a fifth of a second of gtk_init.
// An explicit setting wins. Answers whether a GPU is there to draw with.
bool chooseRenderer() {
  // A card node such as card0 does not count; a name starting with renderD, such as renderD128,
  // does.
  bool renderNode = false;
  if (GDir* dri = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dri))
      if (g_str_has_prefix(name, "renderD")) renderNode = true;
    g_dir_close(dri);
  }
  if (renderNode) return true;
  // FALSE leaves a value already in the environment alone. These variables have to be set before
  // GTK starts and before the web process is launched, since that process inherits them.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("GDK_GL", "disable", FALSE);
  // Named, the render node is not looked up through EGL: that lookup loaded and started the
  // software GL driver on the UI thread before the web process could start (WebKit 2.50's
  // drmMainDevice()). Only hardware buffers, off above, would open it; none exists.
  g_setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/no-render-node", FALSE);
  return false;
}

// Start-up, main loop and shutdown in one call. The order matters at both ends: the environment is
// prepared before GTK starts, and open dialogs are answered before the start-up thread is joined.
MaybeError GtkShell::run(const ShellOptions& options) {
  options_ = options;
  gpu_ = chooseRenderer();
  // The queue wakes the main loop through an idle source, which GLib allows any thread to add. The
  // callback holds a plain pointer, because a shared one stored inside the queue would keep the
  // queue alive for good.
  uiQueue_->open([queue = uiQueue_.get()] {
    g_idle_add(
        [](gpointer queue) {
          static_cast<UiQueue*>(queue)->runPosted();
          // Each wake-up adds its own source, so this one runs once and goes.
          return G_SOURCE_REMOVE;
        },
        queue);
  });
  // No command-line option reaches GTK: the program reads none.
  if (!gtk_init_check(nullptr, nullptr))
    return displayFailureReason(g_getenv("DISPLAY"), g_getenv("WAYLAND_DISPLAY"));
  // GTK got no argv to take a program name from, so it is set by hand.
  g_set_prgname("tessaly");
  g_set_application_name(options_.window.title.c_str());

  // The web and network processes start, and the page loads, while the window is made
  // and mapped: their start-up is most of the wait for the first page.
  createWebView();
  // Needs the scheme handler and the bridge script that createWebView() has just installed;
  // loading before that would leave the page without either.
  webkit_web_view_load_uri(view_, startPage(kGtkSite).c_str());
  createWindow();
  // The view was created with a floating reference; the window takes it over here and from now on
  // keeps the view alive.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The driver closes the view, not the window. Swapping the arguments passes window_ to
  // gtk_widget_destroy, which ends the main loop through the "destroy" handler and so ends run().
  if (automation_) g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  gtk_widget_show_all(window_);

  // The callback gets this object as its dialog interface, which stays valid because run() joins
  // the thread before it returns.
  startup_.start(options_.onStartup, this);

  // Blocks until the window is destroyed and gtk_main_quit is called.
  gtk_main();

  {
    std::lock_guard lock(dialogsMu_);
    closing_ = true;
    // Wakes workers blocked in askOnUiThread with an empty path, as for a cancelled dialog.
    // Without it the join below could wait forever for a start-up callback that is itself waiting
    // for a dialog no loop serves any more.
    for (const auto& waiter : openDialogs_) waiter->give(Result<std::string>::ok(""));
    openDialogs_.clear();
  }
  startup_.join();
  return std::nullopt;
}

void GtkShell::createWindow() {
  const WindowSettings& w = options_.window;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), w.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), w.width, w.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window_), TRUE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  GdkGeometry hints{};
  hints.min_width = w.minWidth;
  hints.min_height = w.minHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);

  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  std::string rule = "window { background-color: " + gtkColour(w.background) + "; }";
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  applyWindowIcon();
  g_signal_connect(window_, "destroy", G_CALLBACK(onWindowDestroyed), this);
}

// Work still queued, or queued later by the backend's threads, would reach a view that is gone.
void GtkShell::onWindowDestroyed(GtkWidget*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  shell->uiQueue_->close();
  shell->window_ = nullptr;
  shell->view_ = nullptr;
  gtk_main_quit();
}

// Decodes each PNG size into a pixbuf and gives the window the whole list, from which a fitting
// size can be picked.
void GtkShell::applyWindowIcon() {
  GList* icons = nullptr;
  for (std::string_view png : options_.window.iconPngs) {
    // The stream reads the PNG bytes in place and frees nothing. It is used up within this pass,
    // and the pixbuf holds its own decoded pixels.
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(png.data(), png.size(), nullptr));
    // A PNG that does not decode is skipped and the other sizes still serve.
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr)) icons = g_list_append(icons, icon);
  }
  if (icons) gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
  // Drops this function's references along with the list; the window holds its own. An empty list
  // is fine here.
  g_list_free_full(icons, g_object_unref);
}

// Runs ahead of the web view's own key handling, since a plainly connected handler comes before
// the class handler of this signal. TRUE swallows the key; FALSE passes it on, so Ctrl+C still
// reaches the page.
gboolean blockZoomKeys(GtkWidget*, GdkEventKey* event, gpointer) {
  // The mask drops lock states such as Caps Lock, leaving the modifiers used for shortcuts.
  guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_F7) return TRUE;  // caret browsing
  if (!(modifiers & GDK_CONTROL_MASK)) return FALSE;
  switch (event->keyval) {
    // Shift changes the key value, so both faces of a key are listed: Ctrl+Shift+= arrives as plus
    // and Ctrl+Shift+- as underscore. The keypad sends values of its own.
    case GDK_KEY_plus: case GDK_KEY_equal: case GDK_KEY_minus: case GDK_KEY_underscore: case GDK_KEY_0:
    case GDK_KEY_KP_Add: case GDK_KEY_KP_Subtract: case GDK_KEY_KP_0:
      return TRUE;
    default:
      return FALSE;
  }
}

// A wheel turn with Ctrl held is swallowed before the web view can zoom; without Ctrl it scrolls
// as usual.
gboolean blockWheelZoom(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) ? TRUE : FALSE;
}

// Swallows the back and forward buttons of a mouse, which GDK reports as 8 and 9, so they cannot
// move the page through its history.
gboolean blockHistoryButtons(GtkWidget*, GdkEventButton* event, gpointer) {
  return (event->button == 8 || event->button == 9) ? TRUE : FALSE;
}

// TRUE tells WebKit the menu has been dealt with, so it shows none.
gboolean refuseContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

void GtkShell::createWebView() {
  std::string folder = dataFolderName(executablePath());
  GString_ dataDir(g_build_filename(g_get_user_data_dir(), folder.c_str(), nullptr));
  GString_ cacheDir(g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr));
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", dataDir.get(), "base-cache-directory", cacheDir.get(), nullptr));
  context_.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(), nullptr)));
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_.get(), std::string(kGtkSite.scheme).c_str(), serveUiFile, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kGtkSite.scheme).c_str());
  if (automation_) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string script = bridgeScript(shellScript("webkit_transport.js"));
  WebKitUserScript* userScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                        nullptr);
  webkit_user_content_manager_add_script(content, userScript);
  webkit_user_script_unref(userScript);
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);
  g_signal_connect(content, (std::string("script-message-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(onScriptMessage), this);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      "enable-caret-browsing", FALSE, "enable-write-console-messages-to-stdout", FALSE,
      "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
      "javascript-can-open-windows-automatically", FALSE, "enable-fullscreen", FALSE,
      "enable-html5-database", FALSE, "enable-html5-local-storage", TRUE, "enable-page-cache", FALSE,
      "zoom-text-only", FALSE, nullptr);
  // Without a GPU, accelerated compositing would only add a software GL compositor in the
  // web process to what plain drawing does.
  if (!gpu_) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       content, "settings", settings, "is-controlled-by-automation",
                                       automation_ ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_unref(settings);

  GdkRGBA background = opaqueRgba(options_.window.background);
  webkit_web_view_set_background_color(view_, &background);
  gtk_widget_set_size_request(GTK_WIDGET(view_), options_.window.minWidth, options_.window.minHeight);

  g_signal_connect(view_, "context-menu", G_CALLBACK(refuseContextMenu), nullptr);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(blockZoomKeys), nullptr);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(blockWheelZoom), nullptr);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(blockHistoryButtons), nullptr);
  g_signal_connect(view_, "drag-motion", G_CALLBACK(onDragMotion), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(onDragLeave), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(onDragDrop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(onDragDataReceived), this);
}

// Runs the script without waiting for it. With no callback given, its result and any error it
// throws are dropped.
void GtkShell::runJavaScript(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// --- Serving the built UI -------------------------------------------------------------

void GtkShell::serveUiFile(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The method is fixed to GET, so the answer here is either a file or not found.
  UiResponse answer = answerUiRequest("GET", uri, kGtkSite);
  if (!answer.file) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    // WebKit keeps its own copy of the error, so this one is freed at once.
    g_error_free(error);
    return;
  }
  const EmbeddedFile* file = answer.file;
  // The bytes belong to the tables built into the program and last as long as it does, so the
  // stream may read them in place with no free function.
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(file->data, file->size, nullptr));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), file->size));
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(mimeTypeFor(file->path)).c_str());
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Decides for each navigation whether the view loads it, the desktop's browser opens it, or
// nothing happens.
gboolean GtkShell::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) {
  // Decisions about responses are left to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A missing address is judged as an empty one, which comes out as Refuse; so uri is not null
  // where it is handed to the browser below.
  Navigation verdict = judgeNavigation(uri ? uri : "", kGtkSite);
  // A page of the site asked for in a new window fails the second test and is ignored below, so no
  // second view comes up.
  if (verdict == Navigation::Load && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (verdict == Navigation::OpenInBrowser)
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  // Reached for browser links too: the address opens outside, and the view stays on its page.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// --- The bridge -----------------------------------------------------------------------

// A call's answer goes back as an argument of a script run in the page, never as a JSCValue
// of ours: WebKit serialises a reply value in a JavaScriptCore context of its own, which it
// drops after ten idle seconds and makes anew, so a value made in any other context, even that
// of the message once WebKit has moved on, puts that context's strings into WebKit's atom
// table, where they dangle once their own context frees them.
void GtkShell::onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  GString_ text(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
  // Without its number a message has nothing to be answered by.
  std::optional<NumberedMessage> numbered = text ? splitNumberedMessage(text.get()) : std::nullopt;
  if (!numbered) return;
  auto send = answerOnUiThread(shell->uiQueue_, [shell, page = shell->page_, id = numbered->id](std::string answer) {
    shell->deliverAnswer(page, id, std::move(answer));
  });
  auto openInBrowser = [](const std::string& url) -> MaybeError {
    GError* launchError = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &launchError)) return std::nullopt;
    std::string why = launchError ? launchError->message : "the address could not be opened";
    g_clear_error(&launchError);
    return why;
  };
  dispatchBridgeMessage(numbered->body, shell->options_.onCall, openInBrowser, std::move(send));
}

void GtkShell::deliverAnswer(std::uint64_t page, std::uint64_t id, std::string answerJson) {
  // The page that asked has gone: its numbers mean nothing to the one shown now.
  if (!view_ || page != page_) return;
  // The answer can be hundreds of megabytes: the variant reads it where it is, and WebKit
  // copies it once. Untrusted, the variant checks that it is UTF-8.
  auto* text = new std::string(std::move(answerJson));
  GVariant* answer = g_variant_new_from_data(G_VARIANT_TYPE_STRING, text->c_str(), text->size() + 1, FALSE,
                                             [](gpointer t) { delete static_cast<std::string*>(t); }, text);
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "id", g_variant_new_uint64(id));
  g_variant_dict_insert_value(&arguments, "answer", answer);
  // WebKit reads the arguments before it returns and takes no reference of its own.
  GVariant* all = g_variant_ref_sink(g_variant_dict_end(&arguments));
  webkit_web_view_call_async_javascript_function(view_, kAnswerScript, -1, all, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr);
  g_variant_unref(all);
}

void GtkShell::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<GtkShell*>(self)->page_;
}

// --- Dialogs --------------------------------------------------------------------------

Result<std::string> GtkShell::openFile(const std::string& title, const std::vector<FileFilter>& filters) {
  return askOnUiThread(title, GTK_FILE_CHOOSER_ACTION_OPEN, filters);
}

Result<std::string> GtkShell::chooseFolder(const std::string& title) {
  return askOnUiThread(title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, {});
}

MaybeError GtkShell::openFolder(const std::string& path) {
  MaybeError outcome = "cannot open " + path + ": the window has closed";
  uiQueue_->runAndWait([&] {
    GError* error = nullptr;
    GString_ uri(g_filename_to_uri(path.c_str(), nullptr, &error));
    if (uri && gtk_show_uri_on_window(window_ ? GTK_WINDOW(window_) : nullptr, uri.get(), GDK_CURRENT_TIME, &error)) {
      outcome = std::nullopt;
      return;
    }
    outcome = "cannot open " + path + ": " + (error ? error->message : "no program shows folders");
    g_clear_error(&error);
  });
  return outcome;
}

Result<std::string> GtkShell::askOnUiThread(std::string title, GtkFileChooserAction action,
                                             std::vector<FileFilter> filters) {
  auto waiter = std::make_shared<DialogWaiter>();
  {
    std::lock_guard lock(dialogsMu_);
    if (closing_) return Result<std::string>::ok("");
    openDialogs_.insert(waiter);
  }
  // Not g_main_context_invoke: it runs the function on the calling thread whenever the UI
  // thread does not hold the main context, as before and after the main loop. A request the
  // closed queue drops is answered with the other open ones at the end of run().
  uiQueue_->post([request = DialogRequest{this, std::move(title), action, std::move(filters), waiter}] {
    showDialog(new DialogRequest(request));
  });
  Result<std::string> answer = waiter->wait();
  std::lock_guard lock(dialogsMu_);
  openDialogs_.erase(waiter);
  return answer;
}

// "*.txt" matches "a.TXT" too: extensions are compared without regard to case.
std::string caseFreePattern(const std::string& pattern) {
  std::string out;
  for (unsigned char c : pattern) {
    // Each ASCII letter becomes a set of both cases, so "*.txt" turns into "*.[tT][xX][tT]".
    // Everything else, including the bytes of UTF-8 letters, is copied as it is.
    if (g_ascii_isalpha(c)) {
      out += '[';
      out += static_cast<char>(g_ascii_tolower(c));
      out += static_cast<char>(g_ascii_toupper(c));
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void GtkShell::showDialog(DialogRequest* request) {
  GtkShell* shell = request->shell;
  if (!shell->window_) {  // closed earlier in the same batch: as a cancel
    request->waiter->give(Result<std::string>::ok(""));
    delete request;
    return;
  }
  bool folder = request->action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(request->title.c_str(), GTK_WINDOW(shell->window_),
                                                            request->action, folder ? "选择" : "打开", "取消");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  for (const FileFilter& f : request->filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    GStrv patterns = g_strsplit(f.patterns.c_str(), ";", -1);
    for (GStrv p = patterns; *p; ++p)
      if (**p) gtk_file_filter_add_pattern(filter, caseFreePattern(g_strstrip(*p)).c_str());
    g_strfreev(patterns);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the filter
  }
  g_object_set_data_full(G_OBJECT(dialog), "tessaly-request", request,
                         [](gpointer r) { delete static_cast<DialogRequest*>(r); });
  g_signal_connect(dialog, "response", G_CALLBACK(onDialogResponse), nullptr);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Turns the user's response into the waiter's answer. A path, a failure and an empty string for
// cancel are the three outcomes the worker can see.
void GtkShell::onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer) {
  auto* request = static_cast<DialogRequest*>(g_object_get_data(G_OBJECT(dialog), "tessaly-request"));
  if (response == GTK_RESPONSE_ACCEPT) {
    // Null when the chosen item has no local path, which is reported as a failure so that it is
    // not mistaken for a cancel.
    GString_ path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (path)
      request->waiter->give(Result<std::string>::ok(path.get()));
    else
      request->waiter->give(Result<std::string>::fail("the chosen item is not a local file"));
  } else {
    request->waiter->give(Result<std::string>::ok(""));
  }
  // May destroy the dialog and the request with it, so this comes last. The worker's share keeps
  // the waiter alive.
  g_object_unref(dialog);
}

// --- File drops -----------------------------------------------------------------------

bool GtkShell::isExternalFileDrag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;  // a drag inside the page is the page's
  // Interned atoms are unique, so comparing the pointers below compares the type names.
  GdkAtom uriList = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
    if (GDK_POINTER_TO_ATOM(target->data) == uriList) return true;
  return false;
}

// Accepts a file drag on the web view's behalf and tells the page where the pointer is.
gboolean GtkShell::onDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                gpointer self) {
  if (!isExternalFileDrag(context)) return FALSE;
  auto* shell = static_cast<GtkShell*>(self);
  // Stops WebKit's own handler, which would otherwise treat the files as something to load or
  // insert.
  g_signal_stop_emission_by_name(widget, "drag-motion");
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  // GTK can report the same point again while the pointer rests; the drag status is still renewed
  // above, but the page hears only of changes.
  if (x != shell->lastMotionX_ || y != shell->lastMotionY_) {
    shell->lastMotionX_ = x;
    shell->lastMotionY_ = y;
    shell->runJavaScript(dragOverScript(x, y));
  }
  return TRUE;
}

void GtkShell::onDragLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer self) {
  if (!isExternalFileDrag(context)) return;
  auto* shell = static_cast<GtkShell*>(self);
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // Forgets the point, so a drag that comes back in at the same place is reported again.
  shell->lastMotionX_ = shell->lastMotionY_ = -1;
  shell->runJavaScript(dragLeaveScript());
}

gboolean GtkShell::onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                              gpointer self) {
  if (!isExternalFileDrag(context)) return FALSE;
  auto* shell = static_cast<GtkShell*>(self);
  g_signal_stop_emission_by_name(widget, "drag-drop");
  // The file list arrives later in a separate signal, so the point is kept until then.
  shell->dropX_ = x;
  shell->dropY_ = y;
  // Set before the data is requested, as the handler for that data ignores anything not marked as
  // pending.
  shell->dropPending_ = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void GtkShell::onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                                  guint, guint time, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // The signal goes on to WebKit when the data was not asked for by onDragDrop.
  if (!shell->dropPending_) return;
  shell->dropPending_ = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (GStrv uris = gtk_selection_data_get_uris(data)) {
    for (GStrv uri = uris; *uri; ++uri)
      if (GString_ path{g_filename_from_uri(*uri, nullptr, nullptr)}) paths.emplace_back(path.get());
    g_strfreev(uris);
  }
  // Ends the drag for its source: success means at least one usable path, and FALSE keeps the
  // source from deleting files that were merely copied.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  // The page is told even when the list is empty, so it can end its drop display.
  shell->runJavaScript(dropScript(shell->dropX_, shell->dropY_, paths));
}

// --- Crash and automation --------------------------------------------------------------

void GtkShell::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  // A process ended through the API is no crash.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* shell = static_cast<GtkShell*>(self);
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(shell->window_), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_OK, "%s", kCrashText);
  gtk_window_set_title(GTK_WINDOW(box), "Error");
  // Runs a nested main loop and returns once the box is answered.
  gtk_dialog_run(GTK_DIALOG(box));
  // _exit skips the usual flushing of streams as well as destructors and exit handlers, so
  // buffered output is written by hand. The parent process sees status 255.
  std::fflush(stdout);
  _exit(-1);
}

void GtkShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Tessaly");
  webkit_application_info_set_version(info, 1, 0, 1);
  // The session keeps its own reference, so the one made here is released below.
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebViewForAutomation), self);
}

// The driver asks for a new view and gets the one already in the window, so a test drives the same
// page a user would see.
WebKitWebView* GtkShell::onCreateWebViewForAutomation(WebKitAutomationSession*, gpointer self) {
  return static_cast<GtkShell*>(self)->view_;
}

}  // namespace

std::unique_ptr<DesktopShell> makeDesktopShell(int argc, char** argv) {
  // WebKitWebDriver starts the program with --automation; no other argument is read.
  bool automation = false;
  // Starts after the program name; the switch must match in full.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  return std::make_unique<GtkShell>(automation);
}

}  // namespace tessaly::shell
