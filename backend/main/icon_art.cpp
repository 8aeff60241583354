// Build tool: draws the application icon (a globe under a magnifying glass that holds a
// filter funnel, ringed by flag-coloured location pins, over a strip of five captions)
// and writes it as PNG files, one per size:  tessaly-icon-art OUTDIR SIZE...
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Splits a 0xRRGGBB colour into shares of 1: 0xF08A24 gives 240, 138 and 36 over 255, about 0.94,
// 0.54 and 0.14. The colour stays in force for all that is painted until the next call.
void rgb(cairo_t* cr, unsigned hex, double alpha = 1.0) {
  cairo_set_source_rgba(cr, ((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha);
}

// Only lays the path; the caller fills or strokes it. The straight sides come from cairo joining
// each arc to the end of the one before. Angles run clockwise, since y grows downwards, and r must
// not exceed half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without this a line would run from the last point drawn to the first corner.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Every length is a share of r, so the globe keeps its looks at any radius.
void globe(cairo_t* cr, double cx, double cy, double r) {
  // The light inner circle sits up and to the left of the centre, which shades the disc like a
  // ball.
  cairo_pattern_t* sea = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(sea, 0, 0.36, 0.68, 0.98);
  cairo_pattern_add_color_stop_rgb(sea, 1, 0.10, 0.38, 0.78);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_set_source(cr, sea);
  // Keeps the circle so that the outline can be stroked along it.
  cairo_fill_preserve(cr);
  // Drops only this function's reference; the context holds its own while the pattern is in use.
  cairo_pattern_destroy(sea);
  rgb(cr, 0x0B3A75);
  cairo_set_line_width(cr, r * 0.05);
  cairo_stroke(cr);
  // Meridians and parallels.
  rgb(cr, 0xFFFFFF, 0.55);
  cairo_set_line_width(cr, r * 0.035);
  // Each circle is squeezed sideways into an ellipse, giving two meridians. The scale is undone
  // before the stroke, or the line would be squeezed as well; the path already laid stays as it
  // is.
  for (double k : {0.35, 0.75}) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, k, 1.0);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, cx, cy - r);
  cairo_line_to(cr, cx, cy + r);
  cairo_stroke(cr);
  for (double t : {-0.5, 0.0, 0.5}) {
    // Half the width of the circle at height t: for t = 0.5 it is the root of 0.75, about 0.87 of
    // r, so the line ends on the rim.
    double half = r * std::sqrt(1 - t * t);
    cairo_move_to(cr, cx - half, cy + t * r);
    cairo_line_to(cr, cx + half, cy + t * r);
    cairo_stroke(cr);
  }
  // Two green land masses.
  rgb(cr, 0x3DBE6C);
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.35, cy - r * 0.2);
  // Turns the unit circle drawn next into an ellipse of these half-widths.
  cairo_scale(cr, r * 0.32, r * 0.42);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, cx + r * 0.3, cy + r * 0.35);
  cairo_scale(cr, r * 0.28, r * 0.22);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_fill(cr);
}

void pin(cairo_t* cr, double x, double y, double size, unsigned colour) {
  // A teardrop whose point sits at (x, y).
  double r = size * 0.5;
  // The round head lies above the point: with size 20 its radius is 10 and its centre 22 higher.
  double cy = y - size * 1.1;
  cairo_move_to(cr, x, y);
  // The end angle is smaller than the start, so cairo adds a full turn and the arc runs from lower
  // left over the top to lower right. Lines to and from the point form the sides.
  cairo_arc(cr, x, cy, r, kPi * 0.8, kPi * 0.2);
  cairo_close_path(cr);
  rgb(cr, colour);
  cairo_fill_preserve(cr);
  rgb(cr, 0xFFFFFF);
  cairo_set_line_width(cr, size * 0.12);
  cairo_stroke(cr);
  cairo_arc(cr, x, cy, r * 0.38, 0, 2 * kPi);
  cairo_fill(cr);
}

void magnifier(cairo_t* cr, double cx, double cy, double r) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  rgb(cr, 0x3A3F4B);
  cairo_set_line_width(cr, r * 0.38);
  // The handle is drawn before the lens so that the rim covers its inner end, which lies about
  // 1.06 r from the centre.
  cairo_move_to(cr, cx + r * 0.75, cy + r * 0.75);
  cairo_line_to(cr, cx + r * 1.55, cy + r * 1.55);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  // Slightly transparent, so the globe still shows through the glass.
  rgb(cr, 0xFFFFFF, 0.88);
  cairo_fill_preserve(cr);
  rgb(cr, 0x3A3F4B);
  cairo_set_line_width(cr, r * 0.22);
  cairo_stroke(cr);
  // The funnel inside the lens.
  rgb(cr, 0xF08A24);
  cairo_move_to(cr, cx - r * 0.55, cy - r * 0.45);
  cairo_line_to(cr, cx + r * 0.55, cy - r * 0.45);
  cairo_line_to(cr, cx + r * 0.12, cy + r * 0.1);
  cairo_line_to(cr, cx + r * 0.12, cy + r * 0.5);
  cairo_line_to(cr, cx - r * 0.12, cy + r * 0.62);
  cairo_line_to(cr, cx - r * 0.12, cy + r * 0.1);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void captions(cairo_t* cr, double y, double height, bool withText) {
  roundedRect(cr, 12, y, 232, height, height * 0.4);
  rgb(cr, 0x0B3A75);
  cairo_fill(cr);
  if (!withText) return;
  const char* words[] = {"Global", "Location", "Filter", "Sort", "Accurate"};
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, height * 0.46);
  rgb(cr, 0xFFFFFF);
  double cell = 232.0 / 5;
  for (int i = 0; i < 5; ++i) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, words[i], &e);
    // A cell is 46.4 units wide, and a word may take 42.4 of them. A wider one is narrowed to fit,
    // a shorter one keeps its shape.
    double scale = e.width > cell - 4 ? (cell - 4) / e.width : 1.0;
    cairo_save(cr);
    cairo_translate(cr, 12 + cell * i + cell / 2, y + height * 0.66);
    cairo_scale(cr, scale, 1.0);
    // The origin is now the middle of the cell. Taking off x_bearing centres the visible letters,
    // not the point where the pen starts.
    cairo_move_to(cr, -e.width / 2 - e.x_bearing, 0);
    cairo_show_text(cr, words[i]);
    cairo_restore(cr);
  }
}

bool draw(int size, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / 256.0, size / 256.0);  // drawn on a 256-unit square
  // Detail goes as the icon shrinks: below 48 pixels there are no pins and the globe and glass are
  // larger, from 64 there is the strip, and from 128 its words. At 48 there are pins but no strip.
  bool small = size < 48;
  roundedRect(cr, 4, 4, 248, 248, 44);
  rgb(cr, 0xF4F7FB);
  cairo_fill_preserve(cr);
  rgb(cr, 0xC9D6E8);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);

  double globeY = small ? 120 : 104;
  globe(cr, 118, globeY, small ? 84 : 70);
  if (!small) {
    const unsigned flags[] = {0xD62828, 0x1D4ED8, 0x16A34A, 0xF59E0B, 0x7C3AED, 0xDB2777};
    for (int i = 0; i < 6; ++i) {
      // Six pins, 60 degrees apart, starting at the top and turned by 0.3 radians.
      double a = -kPi / 2 + i * 2 * kPi / 6 + 0.3;
      pin(cr, 118 + std::cos(a) * 92, globeY + std::sin(a) * 84 + 12, 20, flags[i]);
    }
  }
  // Painted after the globe and the pins, so it lies over both.
  magnifier(cr, small ? 160 : 166, small ? 156 : 146, small ? 50 : 40);
  if (size >= 64) captions(cr, 206, 38, size >= 128);

  cairo_destroy(cr);
  // A surface that could not be created reports its error here too, which is why creation is not
  // checked above.
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

// An .ico file whose images are the given PNG files, as Windows keeps an application icon.
bool packIcon(const char* output, char** pngs, int count) {
  std::vector<std::string> images;
  for (int i = 0; i < count; ++i) {
    std::FILE* in = std::fopen(pngs[i], "rb");
    if (!in) return false;
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.append(chunk, n);
    std::fclose(in);
    images.push_back(std::move(bytes));
  }
  std::string ico;
  // Numbers go out low byte first, as the icon format wants: 32 becomes 20 00 in hex.
  auto put16 = [&](unsigned v) { ico.push_back(char(v & 0xFF)), ico.push_back(char(v >> 8 & 0xFF)); };
  auto put32 = [&](unsigned long v) { put16(v & 0xFFFF), put16(v >> 16 & 0xFFFF); };
  // The six-byte header: a zero, type 1 for an icon, and the number of images.
  put16(0), put16(1), put16(static_cast<unsigned>(images.size()));
  // The images follow the header and one 16-byte entry each; with three of them the first starts
  // at byte 54.
  unsigned long offset = 6 + 16 * images.size();
  for (const std::string& png : images) {
    // Width and height sit big-endian at bytes 16..23 of the PNG header; 256 is written as 0.
    const unsigned width = (unsigned char)png.at(18) << 8 | (unsigned char)png.at(19);
    const unsigned height = (unsigned char)png.at(22) << 8 | (unsigned char)png.at(23);
    ico.push_back(char(width >= 256 ? 0 : width)), ico.push_back(char(height >= 256 ? 0 : height));
    ico.push_back(0), ico.push_back(0);
    // One colour plane and 32 bits a pixel, then the length of this PNG and where it starts.
    put16(1), put16(32), put32(png.size()), put32(offset);
    offset += png.size();
  }
  // Must keep the order of the entries, or their offsets would point at the wrong image.
  for (const std::string& png : images) ico += png;
  std::FILE* out = std::fopen(output, "wb");
  if (!out) return false;
  const bool written = std::fwrite(ico.data(), 1, ico.size(), out) == ico.size();
  // Closes the file even after a short write, and counts a failed close as failure, since buffered
  // bytes may reach the disk only then.
  return std::fclose(out) == 0 && written;
}

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--ico") {
    if (packIcon(argv[2], argv + 3, argc - 3)) return 0;
    std::fprintf(stderr, "tessaly-icon-art: cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: tessaly-icon-art OUTDIR SIZE... | tessaly-icon-art --ico OUT.ico PNG...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    std::string path = std::string(argv[1]) + "/tessaly-" + std::to_string(size) + ".png";
    // atoi gives 0 for text that is no number, so such a size is refused like a negative one. The
    // first failure stops the run, and files already written stay.
    if (size <= 0 || !draw(size, path)) {
      std::fprintf(stderr, "tessaly-icon-art: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
