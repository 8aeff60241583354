/*
 * Fits window rectangles and minimum sizes to a monitor's work area. It is pure arithmetic on its
 * arguments: nothing is read from or applied to a real window.
 */
#include "window_placement.h"

#include <algorithm>

namespace tessaly::shell {

namespace {
LONG width(const RECT& r) { return r.right - r.left; }
LONG height(const RECT& r) { return r.bottom - r.top; }
}  // namespace

RECT centredIn(const RECT& work, SIZE wanted) {
  const LONG w = std::min(wanted.cx, width(work));
  const LONG h = std::min(wanted.cy, height(work));
  const LONG left = work.left + (width(work) - w) / 2;
  const LONG top = work.top + (height(work) - h) / 2;
  return RECT{left, top, left + w, top + h};
}

RECT keptIn(const RECT& work, const RECT& window) {
  const bool fits = width(window) <= width(work) && height(window) <= height(work);
  if (fits && window.top >= work.top && window.top < work.bottom) return window;
  const LONG w = std::min(width(window), width(work));
  const LONG h = std::min(height(window), height(work));
  const LONG left = std::max(work.left, std::min(window.left, work.right - w));
  // The size is cut first, so work.bottom - h is never above work.top and the two clamps cannot
  // conflict. With a work area from 0 to 1000 and a window from 900 to 1200, h is 300 and top
  // becomes 700.
  const LONG top = std::max(work.top, std::min(window.top, work.bottom - h));
  return RECT{left, top, left + w, top + h};
}

SIZE leastIn(const RECT& work, SIZE least) {
  return SIZE{std::min(least.cx, width(work)), std::min(least.cy, height(work))};
}

}  // namespace tessaly::shell
