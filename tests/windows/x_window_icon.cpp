// The icon an X window shows (its _NET_WM_ICON images), compared with PNG files: under Wine this
// is where a window's WM_SETICON icons end up, and another process cannot ask Wine for them.
//   tessaly-x-window-icon TITLE PNG...
// Prints "WxH same", "WxH differs: N pixels, worst channel off by D" or "WxH missing" for each
// PNG, in the order given; exit status 2 when the window is not found.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

Window findByTitle(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool same = title == name;
    XFree(name);
    if (same) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = findByTitle(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// _NET_WM_ICON: width, height, then width * height ARGB pixels (not premultiplied), repeated.
std::vector<unsigned long> iconProperty(Display* display, Window window) {
  const Atom atom = XInternAtom(display, "_NET_WM_ICON", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, atom, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success || !data)
    return {};
  // Xlib hands 32-bit items over as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  std::vector<unsigned long> values(items, items + count);
  XFree(data);
  return values;
}

// As cairo stores a PNG's pixels: the colour multiplied by alpha, rounded the way its reader does.
unsigned premultiplied(unsigned long argb) {
  const unsigned alpha = argb >> 24 & 0xFF;
  auto scale = [alpha](unsigned colour) {
    const unsigned t = alpha * colour + 0x80;
    return ((t >> 8) + t) >> 8;
  };
  return alpha << 24 | scale(argb >> 16 & 0xFF) << 16 | scale(argb >> 8 & 0xFF) << 8 | scale(argb & 0xFF);
}

std::string compare(const std::vector<unsigned long>& icons, const char* pngPath) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(pngPath);
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return std::string("unreadable ") + pngPath;
  }
  const int width = cairo_image_surface_get_width(png), height = cairo_image_surface_get_height(png);
  const int stride = cairo_image_surface_get_stride(png);
  const unsigned char* pixels = cairo_image_surface_get_data(png);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::string verdict = size + " missing";
  for (size_t at = 0; at + 2 <= icons.size();) {
    const unsigned long w = icons[at], h = icons[at + 1];
    if (at + 2 + w * h > icons.size()) break;
    if (w == static_cast<unsigned long>(width) && h == static_cast<unsigned long>(height)) {
      long differing = 0;
      int worst = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          uint32_t expected;
          std::memcpy(&expected, pixels + y * stride + x * 4, 4);
          const unsigned shown = premultiplied(icons[at + 2 + y * w + x]);
          int off = 0;
          for (int shift = 0; shift < 32; shift += 8)
            off = std::max(off, std::abs(int(expected >> shift & 0xFF) - int(shown >> shift & 0xFF)));
          if (off > 1) ++differing;  // rounding of the colour on the way may move a channel by one
          worst = std::max(worst, off);
        }
      }
      verdict = differing == 0 ? size + " same"
                               : size + " differs: " + std::to_string(differing) + " pixels, worst channel off by " +
                                     std::to_string(worst);
      break;
    }
    at += 2 + w * h;
  }
  cairo_surface_destroy(png);
  return verdict;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TITLE PNG...\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  // The window may still be on its way (Wine starts slowly on a loaded machine), and its icon
  // is set just after it is mapped.
  Window window = 0;
  std::vector<unsigned long> icons;
  for (int tries = 0; tries < 600 && icons.empty(); ++tries) {
    window = findByTitle(display, DefaultRootWindow(display), argv[1]);
    if (window) icons = iconProperty(display, window);
    if (icons.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!window) {
    std::fprintf(stderr, "no window titled %s\n", argv[1]);
    XCloseDisplay(display);
    return 2;
  }
  for (int i = 2; i < argc; ++i) std::printf("%s\n", compare(icons, argv[i]).c_str());
  XCloseDisplay(display);
  return 0;
}
