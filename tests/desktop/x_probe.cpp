// Test helper for the X screen.
//   tessaly-x-probe shot X Y WIDTH HEIGHT OUT.png
//     saves the rectangle as PNG and prints "distinct=N top_share=F top=#RRGGBB"
//     (colours counted on a 4-bit-per-channel grid);
//   tessaly-x-probe close WINDOW_ID
//     asks the window to close as a window manager's close button does (WM_DELETE_WINDOW);
//   tessaly-x-probe wait-window NAME SECONDS
//     waits for a viewable top-level window of that name; prints "window=ID at=MICROSECONDS";
//   tessaly-x-probe wait-painted X Y WIDTH HEIGHT OUT.png SECONDS
//     waits until the rectangle is drawn (at least 40 colours, none over 97 % of it); prints
//     "at=MICROSECONDS distinct=N top_share=F" and saves the last look as PNG.
// Times are the wall clock's (microseconds since 1970), to set against the shell's $EPOCHREALTIME.
// Plain Xlib and cairo, no toolkit: the start-up figure polls this many times a second, and
// a toolkit's own start (its GL set-up above all) made each look cost a third of a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int closeWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

// One channel of a pixel by the image's mask, scaled to 8 bits.
unsigned channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  unsigned long max = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
}

long long nowMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void sleepMilliseconds(int ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

struct Look {
  std::size_t distinct = 0;
  double topShare = 0;
  std::uint32_t top = 0;
};

// Counts the colours of an image on a 4-bit-per-channel grid; with a surface, also copies it there.
Look countColours(XImage* image, int w, int h, cairo_surface_t* surface) {
  unsigned char* data = surface ? cairo_image_surface_get_data(surface) : nullptr;
  int surfaceStride = surface ? cairo_image_surface_get_stride(surface) : 0;
  std::array<long, 4096> counts{};
  std::array<std::uint32_t, 4096> exact{};
  // The common 24-bit TrueColor layout is read directly: XGetPixel per pixel made each look slow.
  bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                image->blue_mask == 0xFF && image->byte_order == LSBFirst;
  for (int row = 0; row < h; ++row) {
    auto* line = data ? reinterpret_cast<std::uint32_t*>(data + row * surfaceStride) : nullptr;
    auto* source = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<long>(row) * image->bytes_per_line);
    for (int col = 0; col < w; ++col) {
      unsigned r, g, b;
      if (direct) {
        std::uint32_t p = source[col];
        r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      } else {
        unsigned long pixel = XGetPixel(image, col, row);
        r = channel(pixel, image->red_mask), g = channel(pixel, image->green_mask), b = channel(pixel, image->blue_mask);
      }
      std::uint32_t rgb = r << 16 | g << 8 | b;
      if (line) line[col] = rgb;
      unsigned bucket = (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
      if (counts[bucket]++ == 0) exact[bucket] = rgb;
    }
  }
  Look look;
  std::size_t top = 0;
  for (std::size_t bucket = 0; bucket < counts.size(); ++bucket) {
    if (counts[bucket]) ++look.distinct;
    if (counts[bucket] > counts[top]) top = bucket;
  }
  look.topShare = double(counts[top]) / (double(w) * h);
  look.top = exact[top];
  return look;
}

XImage* grab(Display* display, int x, int y, int w, int h) {
  XImage* image = w > 0 && h > 0 ? XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                                             static_cast<unsigned>(h), AllPlanes, ZPixmap)
                                 : nullptr;
  if (!image) std::fprintf(stderr, "tessaly-x-probe: cannot grab %dx%d+%d+%d\n", w, h, x, y);
  return image;
}

// Looks at the rectangle and saves it as PNG.
Look saveLook(XImage* image, int w, int h, const char* out) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  Look look = countColours(image, w, h, surface);
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, out);
  cairo_surface_destroy(surface);
  return look;
}

int shot(Display* display, char** argv) {
  int x = std::atoi(argv[0]), y = std::atoi(argv[1]), w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  XImage* image = grab(display, x, y, w, h);
  if (!image) return 1;
  Look look = saveLook(image, w, h, argv[4]);
  XDestroyImage(image);
  std::printf("distinct=%zu top_share=%.4f top=#%06X\n", look.distinct, look.topShare, static_cast<unsigned>(look.top));
  return 0;
}

bool drawn(const Look& look) { return look.distinct >= 40 && look.topShare < 0.97; }

// Whether anything but the background shows on 32 rows across the rectangle: a look that
// costs little, so the looks before the page draws take next to no time from the program.
bool rowsShowMore(Display* display, int x, int y, int w, int h) {
  std::uint32_t first = 0;
  bool seen = false;
  for (int k = 0; k < 32; ++k) {
    XImage* row = grab(display, x, y + k * h / 32, w, 1);
    if (!row) return true;  // the full look reports it
    for (int col = 0; col < w; ++col) {
      auto pixel = static_cast<std::uint32_t>(XGetPixel(row, col, 0));
      if (!seen) first = pixel, seen = true;
      if (pixel != first) {
        XDestroyImage(row);
        return true;
      }
    }
    XDestroyImage(row);
  }
  return false;
}

int waitPainted(Display* display, char** argv) {
  int x = std::atoi(argv[0]), y = std::atoi(argv[1]), w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  long long deadline = nowMicroseconds() + std::atoll(argv[5]) * 1000000LL;
  for (;;) {
    bool late = nowMicroseconds() > deadline;
    if (!late && !rowsShowMore(display, x, y, w, h)) {
      sleepMilliseconds(10);
      continue;
    }
    XImage* image = grab(display, x, y, w, h);
    if (!image) return 1;
    long long at = nowMicroseconds();
    Look look = countColours(image, w, h, nullptr);
    bool done = drawn(look) || late;
    if (done) {
      saveLook(image, w, h, argv[4]);
      std::printf("at=%lld distinct=%zu top_share=%.4f\n", at, look.distinct, look.topShare);
    }
    XDestroyImage(image);
    if (done) return drawn(look) ? 0 : 1;
    sleepMilliseconds(10);
  }
}

// Top-level windows only: without a window manager (Xvfb) they are the root's children.
int waitWindow(Display* display, char** argv) {
  const char* name = argv[0];
  long long deadline = nowMicroseconds() + std::atoll(argv[1]) * 1000000LL;
  while (nowMicroseconds() <= deadline) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes{};
        bool named = XFetchName(display, children[i], &title) && title && std::strcmp(title, name) == 0;
        if (title) XFree(title);
        if (named && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
          std::printf("window=0x%lx at=%lld\n", children[i], nowMicroseconds());
          XFree(children);
          return 0;
        }
      }
      if (children) XFree(children);
    }
    sleepMilliseconds(5);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool isShot = argc == 7 && std::strcmp(argv[1], "shot") == 0;
  bool isClose = argc == 3 && std::strcmp(argv[1], "close") == 0;
  bool isWaitWindow = argc == 4 && std::strcmp(argv[1], "wait-window") == 0;
  bool isWaitPainted = argc == 8 && std::strcmp(argv[1], "wait-painted") == 0;
  if (!isShot && !isClose && !isWaitWindow && !isWaitPainted) {
    std::fprintf(stderr,
                 "usage: tessaly-x-probe shot X Y WIDTH HEIGHT OUT.png | close WINDOW_ID | wait-window NAME SECONDS"
                 " | wait-painted X Y WIDTH HEIGHT OUT.png SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  // The server resets when its last client leaves, as between two starts, and refuses
  // connections meanwhile: a wait tries again.
  for (int tries = 0; !display && (isWaitWindow || isWaitPainted) && tries < 200; ++tries) {
    sleepMilliseconds(10);
    display = XOpenDisplay(nullptr);
  }
  if (!display) {
    std::fprintf(stderr, "tessaly-x-probe: no display\n");
    return 2;
  }
  // An X error would end the program: a rectangle off the screen then fails like any grab, and
  // a window gone between listing and reading it is passed over.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  int status = isShot          ? shot(display, argv + 2)
               : isWaitWindow  ? waitWindow(display, argv + 2)
               : isWaitPainted ? waitPainted(display, argv + 2)
                               : closeWindow(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  XCloseDisplay(display);
  return status;
}
