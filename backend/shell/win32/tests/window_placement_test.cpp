// Where the window goes on screens smaller than it, and on a second monitor left of and above
// the first (negative coordinates).
#include <gtest/gtest.h>

#include <string>

#include "window_placement.h"

namespace tessaly::shell {
namespace {

std::string text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The window as asked for (for centredIn only its size counts), and where it goes.
struct Case {
  const char* what;
  RECT work;
  RECT window;
  RECT expected;
};

template <size_t N, class Place>
void expectPlaced(const Case (&cases)[N], Place place) {
  for (const Case& c : cases) EXPECT_EQ(text(place(c.work, c.window)), text(c.expected)) << c.what;
}

// 1288 x 847: the outer size of a 1280 x 820 client area at 100 %.
constexpr RECT kWanted{0, 0, 1288, 847};

TEST(WindowPlacement, CentredNoLargerThanTheWorkArea) {
  const Case cases[] = {
      {"room to spare", {0, 0, 1920, 1040}, kWanted, {316, 96, 1604, 943}},
      {"1366 x 768 with a taskbar: as tall as the work area", {0, 0, 1366, 728}, kWanted, {39, 0, 1327, 728}},
      {"1280 x 720: as wide and as tall", {0, 0, 1280, 680}, kWanted, {0, 0, 1280, 680}},
      {"taskbar at the top", {0, 40, 1366, 768}, kWanted, {39, 40, 1327, 768}},
      {"monitor left of and above the primary", {-1366, -768, 0, -40}, kWanted, {-1327, -768, -39, -40}},
      {"150 % on 1920 x 1080", {0, 0, 1920, 1032}, {0, 0, 1932, 1264}, {0, 0, 1920, 1032}},
  };
  expectPlaced(cases, [](const RECT& work, const RECT& window) {
    return centredIn(work, SIZE{window.right - window.left, window.bottom - window.top});
  });
}

TEST(WindowPlacement, KeptOnTheMonitorItIsMovedTo) {
  const Case cases[] = {
      {"fits: stays", {0, 0, 1920, 1040}, {100, 50, 1388, 897}, {100, 50, 1388, 897}},
      {"fits, partly beyond the right edge: stays", {0, 0, 1920, 1040}, {1000, 50, 2288, 897}, {1000, 50, 2288, 897}},
      {"title bar above the top: moved down", {0, 0, 1920, 1040}, {100, -30, 1388, 817}, {100, 0, 1388, 847}},
      {"too tall: as tall as the work area, top on it", {0, 0, 1366, 728}, {40, -20, 1328, 827}, {40, 0, 1328, 728}},
      {"too wide and beyond the left edge", {0, 0, 1280, 680}, {-100, 10, 1188, 857}, {0, 0, 1280, 680}},
      {"moved onto a smaller monitor to the left", {-1366, 0, 0, 728}, {-1500, 100, -212, 947}, {-1366, 0, -78, 728}},
  };
  expectPlaced(cases, keptIn);
}

TEST(WindowPlacement, MinimumNoLargerThanTheWorkArea) {
  const SIZE least{976, 759};  // 960 x 720 with the frame
  const SIZE roomy = leastIn(RECT{0, 0, 1920, 1040}, least);
  const SIZE small = leastIn(RECT{0, 0, 1280, 680}, least);
  const SIZE narrow = leastIn(RECT{0, 0, 900, 1000}, least);
  EXPECT_EQ(roomy.cx, 976);
  EXPECT_EQ(roomy.cy, 759);
  EXPECT_EQ(small.cx, 976);
  EXPECT_EQ(small.cy, 680);
  EXPECT_EQ(narrow.cx, 900);
  EXPECT_EQ(narrow.cy, 759);
}

}  // namespace
}  // namespace tessaly::shell
