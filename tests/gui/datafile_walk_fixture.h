// Datafiles written byte by byte in the layout Allegro's loaders read, sound or broken at will.
#ifndef TESTS_GUI_DATAFILE_WALK_FIXTURE_H
#define TESTS_GUI_DATAFILE_WALK_FIXTURE_H

#include <allegro.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vxtest {

inline bool WriteBytes(const char *path, const std::vector<unsigned char> &bytes) {
  FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

struct Dat {
  std::vector<unsigned char> objects;
  long count = 0;

  static void AppendLongs(std::vector<unsigned char> *to, std::initializer_list<long> values) {
    for (long v : values)
      for (int shift = 24; shift >= 0; shift -= 8) to->push_back(static_cast<unsigned char>(v >> shift));
  }
  static void AppendWords(std::vector<unsigned char> *to, std::initializer_list<int> values) {
    for (int v : values) {
      to->push_back(static_cast<unsigned char>(v >> 8));
      to->push_back(static_cast<unsigned char>(v));
    }
  }
  static std::vector<unsigned char> Append(std::vector<unsigned char> v, std::initializer_list<unsigned char> bytes) {
    v.insert(v.end(), bytes);
    return v;
  }
  static std::vector<unsigned char> Words(std::initializer_list<int> values) {
    std::vector<unsigned char> v;
    AppendWords(&v, values);
    return v;
  }
  // A bitmap's data: depth, width, height, then `payload` bytes of pixels.
  static std::vector<unsigned char> Image(int bits, int w, int h, int payload) {
    std::vector<unsigned char> v = Words({bits, w, h});
    v.resize(v.size() + payload, 7);
    return v;
  }
  // A sample's data: bits (negative for stereo), frequency, length, then `payload` bytes.
  static std::vector<unsigned char> Sound(int bits, long len, int payload) {
    std::vector<unsigned char> v = Words({bits, 22050});
    AppendLongs(&v, {len});
    v.resize(v.size() + payload, 128);
    return v;
  }

  // One object with its NAME properties; the two sizes default to the data's size.
  void Object(int type, const std::vector<unsigned char> &data, const std::vector<std::string> &names = {"X"},
              long stored = -2, long unpacked = -2) {
    for (const std::string &name : names) {
      AppendLongs(&objects, {DAT_PROPERTY, DAT_NAME, static_cast<long>(name.size())});
      objects.insert(objects.end(), name.begin(), name.end());
    }
    const long size = static_cast<long>(data.size());
    AppendLongs(&objects, {type, stored == -2 ? size : stored, unpacked == -2 ? size : unpacked});
    objects.insert(objects.end(), data.begin(), data.end());
    count++;
  }
  // The object list with its count in front: the data of a nested datafile object.
  std::vector<unsigned char> Body(long promised = -1) const {
    std::vector<unsigned char> v;
    AppendLongs(&v, {promised < 0 ? count : promised});
    v.insert(v.end(), objects.begin(), objects.end());
    return v;
  }
  // A whole unpacked datafile; `promised` overrides the object count in its header.
  std::vector<unsigned char> File(long promised = -2) const {
    std::vector<unsigned char> v = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.'};
    AppendLongs(&v, {promised == -2 ? count : promised});
    v.insert(v.end(), objects.begin(), objects.end());
    return v;
  }
};

}  // namespace vxtest

#endif
