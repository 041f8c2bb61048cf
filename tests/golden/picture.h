// Pictures for the golden image tests: a bitmap's colours as 8-bit red, green and blue, PNG files
// read and written with libpng, and the comparison that names what differs.
#ifndef TESTS_GOLDEN_PICTURE_H
#define TESTS_GOLDEN_PICTURE_H

#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;  // w * h * 3, row by row
  const std::uint8_t *At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// The bitmap's colours as its own depth decodes them (8-bit through the current palette).
Picture FromBitmap(BITMAP *bmp);

// Written as an indexed PNG when the picture has at most 256 colours, which keeps the busy ones small.
bool WritePng(const std::string &path, const Picture &p);
bool ReadPng(const std::string &path, Picture *p);

struct Difference {
  long count = 0;              // pixels that differ
  int first_x = -1, first_y = -1;  // the first of them in reading order
  bool size_differs = false;
};
Difference Compare(const Picture &expected, const Picture &actual);
// The expected picture faded to grey with every differing pixel in pure red.
Picture DiffImage(const Picture &expected, const Picture &actual);

}  // namespace golden

#endif
