/*
 * Moves pictures between Allegro bitmaps, PNG files and a packed 8-bit RGB buffer. FromBitmap
 * decodes a bitmap pixel by pixel. WritePng and ReadPng convert a Picture to and from a file
 * through libpng, and any libpng error lands in the function's setjmp branch as a false return.
 * Compare and DiffImage work on two Pictures and report how they differ, as numbers or as an
 * image.
 */
#include "picture.h"

#include <png.h>

#include <cstdio>
#include <map>
#include <memory>

namespace golden {

Picture FromBitmap(BITMAP *bmp) {
  Picture p;
  p.w = bmp->w;
  p.h = bmp->h;
  // The cast comes before the multiply, so w * h * 3 is worked out in size_t and not int.
  p.rgb.resize(static_cast<size_t>(p.w) * p.h * 3);
  const int depth = bitmap_color_depth(bmp);
  std::uint8_t *out = p.rgb.data();
  for (int y = 0; y < p.h; y++) {
    for (int x = 0; x < p.w; x++) {
      // getpixel returns the value as the bitmap's depth encodes it. The getX_depth calls decode
      // that value with the same depth.
      const int c = getpixel(bmp, x, y);
      *out++ = static_cast<std::uint8_t>(getr_depth(depth, c));
      *out++ = static_cast<std::uint8_t>(getg_depth(depth, c));
      *out++ = static_cast<std::uint8_t>(getb_depth(depth, c));
    }
  }
  return p;
}

namespace {

struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Packs one pixel into 0xRRGGBB. Because the map is ordered by this key, the palette comes out
// sorted by red, then green, then blue.
std::uint32_t Key(const std::uint8_t *c) { return c[0] << 16 | c[1] << 8 | c[2]; }

}  // namespace

bool WritePng(const std::string &path, const Picture &p) {
  // A palette when the colours fit in one: index rows compress far better than RGB rows.
  std::map<std::uint32_t, int> index;
  // The scan stops as soon as a 257th distinct colour turns up, so a picture with many colours is
  // not scanned to its end.
  for (size_t i = 0; i < p.rgb.size() && index.size() <= 256; i += 3) index.emplace(Key(&p.rgb[i]), 0);
  const bool indexed = index.size() <= 256;

  // The File wrapper closes the file on every return, including the return from the setjmp branch.
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  // With null error handlers, libpng falls back to its default handler, which longjmps to
  // png_jmpbuf on error.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // These vectors are declared before setjmp, so they already exist when an error jumps back.
  std::vector<std::uint8_t> rows;
  std::vector<png_color> palette;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 9);
  if (indexed) {
    // Gives each colour its position in the map's key order as its palette index.
    for (auto &entry : index) {
      entry.second = static_cast<int>(palette.size());
      palette.push_back(png_color{static_cast<png_byte>(entry.first >> 16), static_cast<png_byte>(entry.first >> 8),
                                  static_cast<png_byte>(entry.first)});
    }
    png_set_IHDR(png, info, p.w, p.h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    rows.resize(static_cast<size_t>(p.w) * p.h);
    // Looks up each pixel's key to get its palette index. Every key is in the map, because indexed
    // is only true when the scan saw every pixel.
    for (size_t i = 0; i < rows.size(); i++) rows[i] = static_cast<std::uint8_t>(index[Key(&p.rgb[i * 3])]);
  } else {
    png_set_IHDR(png, info, p.w, p.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    rows = p.rgb;
  }
  png_write_info(png, info);
  // A row takes one byte per pixel when indexed and three when RGB. This matches the layout built
  // above.
  const size_t stride = indexed ? p.w : static_cast<size_t>(p.w) * 3;
  for (int y = 0; y < p.h; y++) png_write_row(png, rows.data() + stride * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadPng(const std::string &path, Picture *p) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Whatever was stored, read it back as 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  p->w = static_cast<int>(png_get_image_width(png, info));
  p->h = static_cast<int>(png_get_image_height(png, info));
  // After the transformations, only rows of exactly three bytes per pixel are accepted. On this
  // failure p->w and p->h have already been overwritten, but p->rgb has not.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(p->w) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  p->rgb.resize(static_cast<size_t>(p->w) * p->h * 3);
  for (int y = 0; y < p->h; y++) png_read_row(png, p->rgb.data() + static_cast<size_t>(y) * p->w * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

Difference Compare(const Picture &expected, const Picture &actual) {
  Difference d;
  // When the sizes differ, the result has count 0 and no first pixel, so check size_differs before
  // count.
  if (expected.w != actual.w || expected.h != actual.h) {
    d.size_differs = true;
    return d;
  }
  for (int y = 0; y < actual.h; y++) {
    for (int x = 0; x < actual.w; x++) {
      const std::uint8_t *e = expected.At(x, y), *a = actual.At(x, y);
      if (e[0] == a[0] && e[1] == a[1] && e[2] == a[2]) continue;
      // The post-increment makes the test true only for the first differing pixel met in row-major
      // order.
      if (d.count++ == 0) {
        d.first_x = x;
        d.first_y = y;
      }
    }
  }
  return d;
}

Picture DiffImage(const Picture &expected, const Picture &actual) {
  // The result has the actual picture's size. Pixels outside the expected picture's bounds count
  // as differing.
  Picture d = actual;
  for (int y = 0; y < d.h; y++) {
    for (int x = 0; x < d.w; x++) {
      std::uint8_t *out = &d.rgb[(static_cast<size_t>(y) * d.w + x) * 3];
      const bool same = x < expected.w && y < expected.h && expected.At(x, y)[0] == out[0] &&
                        expected.At(x, y)[1] == out[1] && expected.At(x, y)[2] == out[2];
      if (same) {
        // Maps a pixel's brightness into a light grey from 160 to 223. For example, white sums to
        // 765, and 765 / 12 = 63, giving 223.
        const std::uint8_t grey = static_cast<std::uint8_t>(160 + (out[0] + out[1] + out[2]) / 12);
        out[0] = out[1] = out[2] = grey;
      } else {
        out[0] = 255;
        out[1] = out[2] = 0;
      }
    }
  }
  return d;
}

}  // namespace golden
