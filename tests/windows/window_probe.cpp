// Looks at Tessaly's window and boxes from outside, as a Windows program, for window_test.sh.
//   window_probe window             the main window's geometry on its monitor, colour, minimum
//                                   size, and its return from beyond the work area; then closes it
//   window_probe version EXE        the version block and the icon group that EXE carries
//   window_probe box TITLE          waits for a message box, prints its text, presses Cancel
//   window_probe dialog TITLE [PATH] waits for a file dialog; cancels it, or enters PATH and opens
//   window_probe drop X Y PATH...   drags the files onto the main window and drops them at the
//                                   client point X, Y, as Explorer would (OLE drag and drop)
//   window_probe drag X Y PATH...   the same drag, given up (Escape) instead of dropped
//   window_probe close              closes the main window
//   window_probe hold SECONDS PATH  keeps PATH open, shared with no one, for SECONDS (as a
//                                   program or the web view's runtime holds a file); prints
//                                   "held" once it is
//   window_probe console FILE       writes the console's output code page and whether its
//                                   standard error takes VT sequences into FILE
// Each fact is printed as "name value" on a line of its own.
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "com_object.h"

namespace {

using tessaly::shell::ComObject;

std::string utf8(const std::wstring& text) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring wide(const std::string& text) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

void fact(const char* name, const std::string& value) { std::printf("%s %s\n", name, value.c_str()); }
void fact(const char* name, long a, long b) { std::printf("%s %ld %ld\n", name, a, b); }

HWND waitFor(const wchar_t* windowClass, const std::wstring& title) {
  for (int i = 0; i < 600; ++i) {
    if (HWND found = ::FindWindowW(windowClass, title.empty() ? nullptr : title.c_str())) {
      if (::IsWindowVisible(found)) return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "window_probe: no window %s\n", utf8(title).c_str());
  std::exit(2);
}

std::string rectText(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

bool inside(const RECT& r, const RECT& work) {
  return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

// The outer size of a client area of WIDTH x HEIGHT at the window's scale.
SIZE outerSize(HWND w, long width, long height) {
  const UINT dpi = ::GetDpiForWindow(w);
  RECT r{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
  ::AdjustWindowRectExForDpi(&r, static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_STYLE)), FALSE, 0, dpi);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

int window() {
  HWND w = waitFor(L"TessalyWindow", L"");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint
  wchar_t title[256];
  ::GetWindowTextW(w, title, 256);
  fact("title", utf8(title));
  RECT outer, client;
  ::GetWindowRect(w, &outer);
  ::GetClientRect(w, &client);
  fact("rect", rectText(outer));
  fact("size", outer.right - outer.left, outer.bottom - outer.top);
  fact("client", client.right, client.bottom);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;
  fact("work", rectText(work));
  fact("dpi", std::to_string(::GetDpiForWindow(w)));
  fact("fits", inside(outer, work) ? "yes" : "no");
  // Centred: the space left and right (above and below) differs by at most the odd pixel.
  const long dx = (outer.left - work.left) - (work.right - outer.right);
  const long dy = (outer.top - work.top) - (work.bottom - outer.bottom);
  fact("centred", dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 ? "yes" : "no " + std::to_string(dx) + " " + std::to_string(dy));
  fact("menu", ::GetMenu(w) ? "yes" : "none");
  // A point of the client area away from the text in its middle.
  POINT corner{8, 8};
  ::ClientToScreen(w, &corner);
  HDC screen = ::GetDC(nullptr);
  COLORREF colour = ::GetPixel(screen, corner.x, corner.y);
  ::ReleaseDC(nullptr, screen);
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  fact("background", hex);
  // As after a drag onto a smaller monitor: larger than the work area and above its top; the
  // drag's end brings it back.
  ::SetWindowPos(w, nullptr, work.left - 40, work.top - 30, work.right - work.left + 80, work.bottom - work.top + 60,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::GetWindowRect(w, &outer);
  fact("dragged", inside(outer, work) ? "inside" : "beyond");
  ::SendMessageW(w, WM_EXITSIZEMOVE, 0, 0);
  ::GetWindowRect(w, &outer);
  fact("returned-rect", rectText(outer));
  fact("returned", inside(outer, work) ? "yes" : "no");
  // Asked to shrink far below its minimum, the window stops at the minimum.
  ::SetWindowPos(w, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::GetWindowRect(w, &outer);
  fact("shrunk", outer.right - outer.left, outer.bottom - outer.top);
  // The outer sizes of a 960 x 720 and of a 1280 x 820 client area, for comparison.
  const SIZE least = outerSize(w, 960, 720);
  fact("minimum", least.cx, least.cy);
  const SIZE initial = outerSize(w, 1280, 820);
  fact("initial", initial.cx, initial.cy);
  ::PostMessageW(w, WM_CLOSE, 0, 0);
  return 0;
}

int version(const std::string& exe) {
  const std::wstring path = wide(exe);
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<char> block(size);
  if (!size || !::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return 1;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    fact("FileVersion", text);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed->dwProductVersionMS),
                  LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                  LOWORD(fixed->dwProductVersionLS));
    fact("FixedProductVersion", text);
  }
  struct Translation {
    WORD language, codePage;
  }* translations = nullptr;
  if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length)) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x%04x", translations->language, translations->codePage);
    fact("Translation", text);
  }
  for (const char* name : {"ProductVersion", "ProductName", "FileDescription", "Comments", "CompanyName",
                           "LegalCopyright"}) {
    wchar_t* value = nullptr;
    const std::wstring key = L"\\StringFileInfo\\000004b0\\" + wide(name);
    if (::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) && value) {
      fact(name, utf8(value));
    }
  }
  // The icon group: its entries, and whether each image is stored as PNG.
  HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC group = module ? ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON) : nullptr;
  if (!group) return 0;
  const auto* dir = static_cast<const BYTE*>(::LockResource(::LoadResource(module, group)));
  const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = dir + 6 + 14 * i;
    const int side = entry[0] ? entry[0] : 256;
    const WORD bits = *reinterpret_cast<const WORD*>(entry + 6);
    const WORD id = *reinterpret_cast<const WORD*>(entry + 12);
    HRSRC image = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, image)));
    const bool png = bytes && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    std::printf("icon %d %u %s\n", side, bits, png ? "png" : "other");
  }
  // The manifest, whole.
  HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  if (manifest) {
    const char* text = static_cast<const char*>(::LockResource(::LoadResource(module, manifest)));
    std::fwrite(text, 1, ::SizeofResource(module, manifest), stdout);
    std::printf("\n");
  }
  return 0;
}

BOOL CALLBACK collectText(HWND child, LPARAM out) {
  wchar_t kind[32];
  ::GetClassNameW(child, kind, 32);
  if (std::wstring(kind) == L"Static") {
    wchar_t text[1024];
    if (::GetWindowTextW(child, text, 1024) > 0) reinterpret_cast<std::wstring*>(out)->append(text);
  }
  return TRUE;
}

int box(const std::string& title) {
  HWND w = waitFor(L"#32770", wide(title));
  std::wstring text;
  ::EnumChildWindows(w, collectText, reinterpret_cast<LPARAM>(&text));
  fact("text", utf8(text));
  ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return 0;
}

BOOL CALLBACK findEdit(HWND child, LPARAM out) {
  wchar_t kind[32];
  ::GetClassNameW(child, kind, 32);
  if (std::wstring(kind) != L"Edit" || !::IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(out) = child;
  return FALSE;
}

int dialog(const std::string& title, const char* path) {
  HWND w = waitFor(nullptr, wide(title));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (!path) {
    ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  HWND edit = nullptr;
  ::EnumChildWindows(w, findEdit, reinterpret_cast<LPARAM>(&edit));
  if (!edit) return 3;
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(path).c_str()));
  ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return 0;
}


// The dragged files as Explorer offers them: CF_HDROP, a DROPFILES block of UTF-16 paths.
class FileData final : public ComObject<IDataObject> {
 public:
  explicit FileData(const std::vector<std::wstring>& paths) : ComObject(IID_IDataObject) {
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    files_ = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* block = static_cast<DROPFILES*>(::GlobalLock(files_));
    block->pFiles = sizeof(DROPFILES);
    block->fWide = TRUE;
    std::memcpy(block + 1, list.data(), list.size() * sizeof(wchar_t));
    ::GlobalUnlock(files_);
  }
  ~FileData() { ::GlobalFree(files_); }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const SIZE_T bytes = ::GlobalSize(files_);
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(copy), ::GlobalLock(files_), bytes);
    ::GlobalUnlock(files_);
    ::GlobalUnlock(copy);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC only{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return ::SHCreateStdEnumFmtEtc(1, &only, formats);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  HGLOBAL files_ = nullptr;
};

// Holds the drag over the target for a few rounds (enter and over), then drops or gives up: no
// mouse button is pressed on the test's X server, so the source decides when the drag ends.
class DropSoon final : public ComObject<IDropSource> {
 public:
  explicit DropSoon(bool drops) : ComObject(IID_IDropSource), drops_(drops) {}
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    return ++rounds_ < 4 ? S_OK : drops_ ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  bool drops_;
  int rounds_ = 0;
};

int drag(long x, long y, const std::vector<std::string>& paths, bool drops) {
  HWND w = waitFor(L"TessalyWindow", L"");
  POINT at{x, y};
  ::ClientToScreen(w, &at);
  // The window under the point: the web view's child window covers the client area.
  wchar_t under[64] = L"";
  ::GetClassNameW(::WindowFromPoint(at), under, 64);
  fact("under", utf8(under));
  ::SetForegroundWindow(w);
  ::SetCursorPos(at.x, at.y);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (FAILED(::OleInitialize(nullptr))) return 3;
  std::vector<std::wstring> widePaths;
  for (const std::string& path : paths) widePaths.push_back(wide(path));
  auto* data = new FileData(widePaths);
  auto* source = new DropSoon(drops);
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT hr = ::DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
  fact("result", hr == DRAGDROP_S_DROP ? "dropped" : hr == DRAGDROP_S_CANCEL ? "cancelled" : "failed");
  fact("effect", effect == DROPEFFECT_COPY ? "copy" : effect == DROPEFFECT_NONE ? "none" : "other");
  data->Release();
  source->Release();
  ::OleUninitialize();
  return 0;
}

int hold(long seconds, const std::string& path) {
  HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  fact("held", path);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  ::CloseHandle(file);
  return 0;
}

int console(const std::string& path) {
  DWORD mode = 0;
  const bool haveMode = ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode);
  FILE* out = ::_wfopen(wide(path).c_str(), L"w");
  if (!out) return 1;
  std::fprintf(out, "cp %u\nvt %s\n", ::GetConsoleOutputCP(),
               !haveMode ? "none" : (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ? "on" : "off");
  std::fclose(out);
  return 0;
}

}  // namespace

int main() {
  // Arguments in UTF-16: the narrow ones come in the ANSI code page, which loses Chinese titles.
  int argc = 0;
  wchar_t** wideArgs = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(utf8(wideArgs[i]));
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  const char* const* argv = pointers.data();
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "window") return window();
  if (what == "version" && argc > 2) return version(argv[2]);
  if (what == "box" && argc > 2) return box(argv[2]);
  if (what == "dialog" && argc > 2) return dialog(argv[2], argc > 3 ? argv[3] : nullptr);
  if ((what == "drop" || what == "drag") && argc > 4)
    return drag(std::strtol(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10),
                std::vector<std::string>(argv + 4, argv + argc), what == "drop");
  if (what == "hold" && argc > 3) return hold(std::strtol(argv[2], nullptr, 10), argv[3]);
  if (what == "console" && argc > 2) return console(argv[2]);
  if (what == "close") return ::PostMessageW(waitFor(L"TessalyWindow", L""), WM_CLOSE, 0, 0) ? 0 : 1;
  std::fprintf(stderr, "usage: window_probe window | version EXE | box TITLE | dialog TITLE [PATH] | drop|drag X Y PATH... | close | hold SECONDS PATH | console FILE\n");
  return 2;
}
