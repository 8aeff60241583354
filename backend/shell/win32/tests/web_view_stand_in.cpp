/*
 * Makes a plain child window that fills the parent in place of the web view, painted in the page's
 * background colour. It registers a drop target that refuses everything, so code that puts its own
 * target on child windows has one to replace.
 */
#include "web_view_stand_in.h"

#include <ole2.h>
#include <wrl/client.h>

#include <string>

#include "com_object.h"
#include "platform.h"
#include "windows/windows_text.h"

namespace tessaly::shell {
namespace {

// A web view whose external drops are off refuses files.
class RefuseDrops final : public ComObject<IDropTarget> {
 public:
  RefuseDrops() : ComObject(IID_IDropTarget) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return none(effect); }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return none(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return none(effect); }

 private:
  static HRESULT none(DWORD* effect) {
    *effect = DROPEFFECT_NONE;
    // Success with no effect: the drag itself goes on, but the source learns that nothing is taken
    // here.
    return S_OK;
  }
};

constexpr const wchar_t* kStandInClass = L"TessalyWebViewStandIn";

std::string failure(const char* what, HRESULT result) { return std::string(what) + ": " + platform::systemMessage(result); }

}  // namespace

// The calling thread must have called OleInitialize, which RegisterDragDrop needs. The window
// belongs to the parent and is destroyed with it.
MaybeError openWebViewStandIn(HWND parent, const Colour& background, HWND* made) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW standInClass{};
  standInClass.cbSize = sizeof standInClass;
  standInClass.lpfnWndProc = DefWindowProcW;
  standInClass.hInstance = instance;
  standInClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  standInClass.hbrBackground = CreateSolidBrush(RGB(background.red, background.green, background.blue));
  standInClass.lpszClassName = kStandInClass;
  // The class stays registered for the whole process, so a second call finds it there and goes on.
  if (!RegisterClassExW(&standInClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return failure("the web view's stand-in could not be registered", HRESULT_FROM_WIN32(GetLastError()));
  RECT client;
  // A client rectangle starts at 0,0, so its right and bottom are the width and height used below.
  GetClientRect(parent, &client);
  *made = CreateWindowExW(0, kStandInClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent,
                          nullptr, instance, nullptr);
  if (!*made) return failure("the web view's stand-in could not be made", HRESULT_FROM_WIN32(GetLastError()));
  Microsoft::WRL::ComPtr<IDropTarget> refuse;
  // Attach takes over the reference the object is born with. RegisterDragDrop adds its own, which
  // keeps the target alive after this function returns, until it is revoked.
  refuse.Attach(new RefuseDrops());
  if (HRESULT registered = RegisterDragDrop(*made, refuse.Get()); FAILED(registered))
    return failure("the web view's stand-in takes no drops", registered);
  return std::nullopt;
}

}  // namespace tessaly::shell
