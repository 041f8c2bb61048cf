// Renders the game font from a TrueType file into the grid image that Allegro's `dat` imports
// as a mono font: an 8-bit paletted BMP whose cells (one per character, from 32 upwards, left
// to right and top to bottom) are framed by palette index 255, with background 0 and set pixels 1.
// Glyphs are rendered hinted and one bit deep by FreeType, which stays crisp at this small size.
// Usage: gen_font FONT.ttf OUT.bmp
#include "canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// ---- Parameters ----
const int kPixelSize = 12;     // em size in pixels: cells 15 pixels high
const int kFirst = 32;         // first character of the grid
const int kLast = 255;         // last one: printable ASCII and Latin-1
const int kPerRow = 16;        // cells per grid row
const int kControlGapFirst = 127, kControlGapLast = 159;  // no glyphs: blank cells keep the codes aligned

const uint8_t kBackground = 0, kInk = 1, kBorder = 255;

struct Glyph {
  int width = 0;              // cell width: the advance, widened for glyphs that overhang
  std::vector<uint8_t> bits;  // width x cell height
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_font FONT.ttf OUT.bmp\n");
    return 2;
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face) || FT_Set_Pixel_Sizes(face, 0, kPixelSize)) {
    std::fprintf(stderr, "gen_font: cannot open %s\n", argv[1]);
    return 1;
  }
  const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  const int height = ascent + descent;

  std::vector<Glyph> glyphs;
  for (int ch = kFirst; ch <= kLast; ch++) {
    Glyph g;
    const bool blank = ch >= kControlGapFirst && ch <= kControlGapLast;
    if (blank || FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
      g.width = std::max(1, kPixelSize / 3);
      g.bits.assign(static_cast<size_t>(g.width) * height, kBackground);
      glyphs.push_back(g);
      continue;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bm = slot->bitmap;
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int left = std::max(0, slot->bitmap_left);
    g.width = std::max({1, advance, left + static_cast<int>(bm.width)});
    g.bits.assign(static_cast<size_t>(g.width) * height, kBackground);
    const int top = ascent - slot->bitmap_top;
    for (int y = 0; y < static_cast<int>(bm.rows); y++) {
      const int cy = top + y;
      if (cy < 0 || cy >= height) continue;  // clipped to the cell; DejaVu stays inside at this size
      const unsigned char *row = bm.buffer + y * bm.pitch;
      for (int x = 0; x < static_cast<int>(bm.width); x++) {
        if (row[x >> 3] & (0x80 >> (x & 7))) g.bits[static_cast<size_t>(cy) * g.width + left + x] = kInk;
      }
    }
    glyphs.push_back(g);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  // Lay out the grid: one-pixel borders shared between neighbours and a one-pixel margin, so
  // that both (0, 0) and (1, 1) are border pixels as the importer expects.
  const int rows = (static_cast<int>(glyphs.size()) + kPerRow - 1) / kPerRow;
  int image_w = 0;
  for (int r = 0; r < rows; r++) {
    int w = 2;
    for (int i = r * kPerRow; i < std::min<int>((r + 1) * kPerRow, static_cast<int>(glyphs.size())); i++) w += glyphs[i].width + 1;
    image_w = std::max(image_w, w + 1);
  }
  const int image_h = 2 + rows * (height + 1) + 1;
  std::vector<uint8_t> img(static_cast<size_t>(image_w) * image_h, kBorder);
  for (int r = 0; r < rows; r++) {
    int x = 1;
    const int y = 1 + r * (height + 1);
    for (int i = r * kPerRow; i < std::min<int>((r + 1) * kPerRow, static_cast<int>(glyphs.size())); i++) {
      const Glyph &g = glyphs[i];
      for (int gy = 0; gy < height; gy++)
        for (int gx = 0; gx < g.width; gx++)
          img[static_cast<size_t>(y + 1 + gy) * image_w + x + 1 + gx] = g.bits[static_cast<size_t>(gy) * g.width + gx];
      x += g.width + 1;
    }
  }
  std::vector<art::RGB> palette(256, art::RGB{0, 0, 0});
  palette[kInk] = art::RGB{1, 1, 1};
  palette[kBorder] = art::RGB{1, 1, 0};
  return art::write_bmp8(argv[2], image_w, image_h, img, palette) ? 0 : 1;
}
