#pragma once
// The window the window's tests see where the web view would be: no web view runtime runs
// under Wine. The page's background colour, and no file drops of its own.
#include <windows.h>

#include "result.h"
#include "shell.h"

namespace tessaly::shell {

// A child window covering `parent`'s client area, into `made`; the error text when it cannot be made.
MaybeError openWebViewStandIn(HWND parent, const Colour& background, HWND* made);

}  // namespace tessaly::shell
