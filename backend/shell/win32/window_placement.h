#pragma once
// Where the main window goes on its monitor: a window taller or wider than the work area puts
// its title bar or its edges beyond the screen, where the user cannot reach them.
#include <windows.h>

namespace tessaly::shell {

// The wanted outer size, no larger than the work area, centred in it.
RECT centredIn(const RECT& work, SIZE wanted);

// After a move to a smaller monitor, a change of resolution or of scale: a window that fits and
// whose title bar is on the screen stays where the user put it, even partly beyond a side edge;
// any other is made no larger than the work area and moved just enough to lie inside it.
RECT keptIn(const RECT& work, const RECT& window);

// The minimum outer size, no larger than the work area: else the minimum itself pushes the
// window off the screen.
SIZE leastIn(const RECT& work, SIZE least);

}  // namespace tessaly::shell
