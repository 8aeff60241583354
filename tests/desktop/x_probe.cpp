// Test helper for the X screen.
//   tessaly-x-probe shot X Y WIDTH HEIGHT OUT.png
//     saves the rectangle as PNG and prints "distinct=N top_share=F top=#RRGGBB"
//     (colours counted on a 4-bit-per-channel grid);
//   tessaly-x-probe close WINDOW_ID
//     asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
// Plain Xlib and cairo, no toolkit: the start-up figure polls this many times a second, and
// a toolkit's own start (its GL set-up above all) made each look cost a third of a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

int shot(Display* display, char** argv) {
  int x = std::atoi(argv[0]), y = std::atoi(argv[1]), w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  const char* out = argv[4];
  // A rectangle off the screen is an X error, which would end the program: it fails like any grab.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XImage* image = w > 0 && h > 0 ? XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                                             static_cast<unsigned>(h), AllPlanes, ZPixmap)
                                 : nullptr;
  if (!image) {
    std::fprintf(stderr, "tessaly-x-probe: cannot grab %dx%d+%d+%d\n", w, h, x, y);
    return 1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int surfaceStride = cairo_image_surface_get_stride(surface);
  std::array<long, 4096> counts{};
  std::array<std::uint32_t, 4096> exact{};
  for (int row = 0; row < h; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(data + row * surfaceStride);
    for (int col = 0; col < w; ++col) {
      unsigned long pixel = XGetPixel(image, col, row);
      unsigned r = channel(pixel, image->red_mask), g = channel(pixel, image->green_mask),
               b = channel(pixel, image->blue_mask);
      std::uint32_t rgb = r << 16 | g << 8 | b;
      line[col] = rgb;
      unsigned bucket = (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
      if (counts[bucket]++ == 0) exact[bucket] = rgb;
    }
  }
  XDestroyImage(image);
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, out);
  cairo_surface_destroy(surface);

  std::size_t distinct = 0, top = 0;
  for (std::size_t bucket = 0; bucket < counts.size(); ++bucket) {
    if (counts[bucket]) ++distinct;
    if (counts[bucket] > counts[top]) top = bucket;
  }
  std::printf("distinct=%zu top_share=%.4f top=#%06X\n", distinct, double(counts[top]) / (double(w) * h),
              static_cast<unsigned>(exact[top]));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool isShot = argc == 7 && std::strcmp(argv[1], "shot") == 0;
  bool isClose = argc == 3 && std::strcmp(argv[1], "close") == 0;
  if (!isShot && !isClose) {
    std::fprintf(stderr, "usage: tessaly-x-probe shot X Y WIDTH HEIGHT OUT.png | close WINDOW_ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "tessaly-x-probe: no display\n");
    return 2;
  }
  int status = isShot ? shot(display, argv + 2) : closeWindow(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  XCloseDisplay(display);
  return status;
}
