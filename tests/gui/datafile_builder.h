// Builds small Allegro datafiles of named bitmaps with the real `dat` tool, for resource tests.
#ifndef TESTS_GUI_DATAFILE_BUILDER_H
#define TESTS_GUI_DATAFILE_BUILDER_H

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

// A w x h 24-bit bitmap filled with one colour, with magenta in its top-left pixel.
inline BITMAP *SolidBitmap(int w, int h, int r, int g, int b) {
  BITMAP *bmp = create_bitmap_ex(24, w, h);
  clear_to_color(bmp, makecol24(r, g, b));
  putpixel(bmp, 0, 0, makecol24(255, 0, 255));
  return bmp;
}

// Writes `path` holding each (name, bitmap) as a BMP object under exactly that name; a null
// bitmap gives a small binary DATA object under the name instead.
inline bool MakeDatafile(const std::string &path, const std::vector<std::pair<std::string, BITMAP *>> &objects) {
  std::remove(path.c_str());
  int n = 0;
  for (const auto &[name, bmp] : objects) {
    const std::string file = "obj" + std::to_string(n++) + (bmp ? ".bmp" : ".bin");
    if (bmp) {
      if (save_bmp(file.c_str(), bmp, nullptr) != 0) return false;
    } else {
      FILE *out = std::fopen(file.c_str(), "wb");
      if (!out || std::fputs("not a bitmap", out) < 0 || std::fclose(out) != 0) return false;
    }
    std::string upper = file;
    for (char &c : upper) c = c == '.' ? '_' : static_cast<char>(toupper(c));
    const std::string add =
        std::string("dat -n0 -s1 -a -t ") + (bmp ? "BMP " : "DATA ") + path + " " + file + " >/dev/null";
    const std::string rename = "dat -n0 -s1 " + path + " " + upper + " NAME=" + name + " >/dev/null";
    if (std::system(add.c_str()) != 0 || std::system(rename.c_str()) != 0) return false;
    std::remove(file.c_str());
  }
  return true;
}

}  // namespace vxtest

#endif
