// Test helper for the X screen.
//   tessaly-x-probe shot X Y WIDTH HEIGHT OUT.png
//     saves the rectangle as PNG and prints "distinct=N top_share=F top=#RRGGBB"
//     (colours counted on a 4-bit-per-channel grid);
//   tessaly-x-probe close WINDOW_ID
//     asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace {

int closeWindow(Window window) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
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

int shot(char** argv) {
  int x = std::atoi(argv[0]), y = std::atoi(argv[1]), w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  const char* out = argv[4];
  GdkPixbuf* grab = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, w, h);
  if (!grab) {
    std::fprintf(stderr, "tessaly-x-probe: cannot grab %dx%d+%d+%d\n", w, h, x, y);
    return 1;
  }
  gdk_pixbuf_save(grab, out, "png", nullptr, nullptr);
  int channels = gdk_pixbuf_get_n_channels(grab), stride = gdk_pixbuf_get_rowstride(grab);
  const guchar* pixels = gdk_pixbuf_get_pixels(grab);
  std::unordered_map<unsigned, long> counts;
  std::unordered_map<unsigned, unsigned> exact;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const guchar* p = pixels + row * stride + col * channels;
      unsigned bucket = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
      ++counts[bucket];
      exact.emplace(bucket, unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
    }
  }
  unsigned top = 0;
  long topCount = 0;
  for (auto [bucket, count] : counts)
    if (count > topCount) top = bucket, topCount = count;
  std::printf("distinct=%zu top_share=%.4f top=#%06X\n", counts.size(), double(topCount) / (double(w) * h),
              exact[top]);
  g_object_unref(grab);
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
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "tessaly-x-probe: no display\n");
    return 2;
  }
  return isShot ? shot(argv + 2) : closeWindow(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
}
