// A tiny vector painter for the asset generators: shapes are inside-tests on real coordinates,
// filled with 4x4 supersampling onto a float RGBA canvas, then written as 24-bit BMP files.
// Sprites are written with a hard mask: a pixel at least half covered is opaque, the rest is
// magenta (255, 0, 255), the colour Allegro treats as transparent. Everything is deterministic:
// no clocks, no rand(), only the hash below, so two runs write identical files.
#ifndef ZIB_DATA_CANVAS_H
#define ZIB_DATA_CANVAS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct RGB {
  double r, g, b;
};
inline RGB rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
inline RGB mix(RGB a, RGB b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline RGB scale(RGB a, double k) { return {a.r * k, a.g * k, a.b * k}; }

using Shape = std::function<bool(double, double)>;
using Paint = std::function<RGB(double, double)>;

struct Pt {
  double x, y;
};

// Premultiplied RGBA, one float per channel.
struct Canvas {
  int w = 0, h = 0;
  std::vector<float> px;  // r, g, b, a per pixel
  Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 4, 0.0f) {}
  float *at(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

struct Box {
  double x0, y0, x1, y1;
};

// Fills `shape` with `paint` at `opacity`, looking only inside `box` (whole canvas if null).
inline void fill(Canvas &cv, const Shape &shape, const Paint &paint, double opacity = 1.0, const Box *box = nullptr) {
  int x0 = 0, y0 = 0, x1 = cv.w - 1, y1 = cv.h - 1;
  if (box) {
    x0 = std::max(0, static_cast<int>(std::floor(box->x0)));
    y0 = std::max(0, static_cast<int>(std::floor(box->y0)));
    x1 = std::min(cv.w - 1, static_cast<int>(std::ceil(box->x1)));
    y1 = std::min(cv.h - 1, static_cast<int>(std::ceil(box->y1)));
  }
  constexpr int kSS = 4;
  for (int y = y0; y <= y1; y++) {
    for (int x = x0; x <= x1; x++) {
      int hits = 0;
      for (int sy = 0; sy < kSS; sy++)
        for (int sx = 0; sx < kSS; sx++)
          if (shape(x + (sx + 0.5) / kSS, y + (sy + 0.5) / kSS)) hits++;
      if (!hits) continue;
      const double a = opacity * hits / (kSS * kSS);
      const RGB c = paint(x + 0.5, y + 0.5);
      float *p = cv.at(x, y);
      p[0] = static_cast<float>(c.r * a + p[0] * (1 - a));
      p[1] = static_cast<float>(c.g * a + p[1] * (1 - a));
      p[2] = static_cast<float>(c.b * a + p[2] * (1 - a));
      p[3] = static_cast<float>(a + p[3] * (1 - a));
    }
  }
}
inline void fill(Canvas &cv, const Shape &shape, RGB colour, double opacity = 1.0, const Box *box = nullptr) {
  fill(cv, shape, [colour](double, double) { return colour; }, opacity, box);
}

// Darkens every pixel by amount(x, y) in [0, 1] (0 leaves it, 1 makes it black).
inline void darken(Canvas &cv, const std::function<double(double, double)> &amount) {
  for (int y = 0; y < cv.h; y++)
    for (int x = 0; x < cv.w; x++) {
      const float k = static_cast<float>(1.0 - std::clamp(amount(x + 0.5, y + 0.5), 0.0, 1.0));
      float *p = cv.at(x, y);
      p[0] *= k, p[1] *= k, p[2] *= k;
    }
}

// ---- Shapes ----
inline Shape circle(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
inline Shape ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
  };
}
inline Shape rect(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}
inline Shape rrect(double x0, double y0, double x1, double y1, double r) {
  return [=](double x, double y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}
inline double seg_dist(double x, double y, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
  return std::sqrt(ex * ex + ey * ey);
}
// A thick line with round ends.
inline Shape segment(Pt a, Pt b, double half_width) {
  return [=](double x, double y) { return seg_dist(x, y, a, b) <= half_width; };
}
// A thick polyline with round joints.
inline Shape polyline(std::vector<Pt> pts, double half_width) {
  return [=](double x, double y) {
    for (size_t i = 0; i + 1 < pts.size(); i++)
      if (seg_dist(x, y, pts[i], pts[i + 1]) <= half_width) return true;
    return false;
  };
}
inline bool inside_poly(const std::vector<Pt> &p, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
  }
  return in;
}
inline Shape poly(std::vector<Pt> pts) {
  return [=](double x, double y) { return inside_poly(pts, x, y); };
}
// The polygon grown by `d` on every side: used for dark outlines around light shapes.
inline Shape poly_grown(std::vector<Pt> pts, double d) {
  return [=](double x, double y) {
    if (inside_poly(pts, x, y)) return true;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
      if (seg_dist(x, y, pts[j], pts[i]) <= d) return true;
    return false;
  };
}
// Part of an annulus between angles a0 and a1 (radians, 0 = right, growing clockwise on screen).
inline Shape arc(double cx, double cy, double r0, double r1, double a0, double a1) {
  return [=](double x, double y) {
    const double dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
    if (d2 < r0 * r0 || d2 > r1 * r1) return false;
    double a = std::atan2(dy, dx);
    while (a < a0) a += 2 * M_PI;
    return a <= a1;
  };
}
inline Shape unite(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) || b(x, y); };
}
inline Shape minus(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) && !b(x, y); };
}
inline Shape intersect(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) && b(x, y); };
}

// Places a shape drawn in its own units: scaled by k, turned by `angle` radians (clockwise on
// screen), then moved to (tx, ty).
struct Xform {
  double k = 1, angle = 0, tx = 0, ty = 0;
  Pt inverse(double x, double y) const {
    const double dx = (x - tx) / k, dy = (y - ty) / k;
    const double c = std::cos(angle), s = std::sin(angle);
    return {dx * c + dy * s, -dx * s + dy * c};
  }
};
inline Shape place(Shape s, Xform t) {
  return [=](double x, double y) {
    const Pt p = t.inverse(x, y);
    return s(p.x, p.y);
  };
}
inline Paint place(Paint p, Xform t) {
  return [=](double x, double y) {
    const Pt q = t.inverse(x, y);
    return p(q.x, q.y);
  };
}

// ---- Deterministic noise ----
inline uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
inline double hash01(int x, int y, int seed) {
  return hash32(static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^
                static_cast<uint32_t>(seed) * 83492791U) /
         4294967295.0;
}
// Smooth value noise in [0, 1] with a cell size of `cell` pixels.
inline double value_noise(double x, double y, double cell, int seed) {
  const double fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// ---- BMP output ----
inline void put_le(std::vector<uint8_t> &v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; i++) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline std::vector<uint8_t> bmp_header(int w, int h, int bits, int palette_entries, size_t image_bytes) {
  std::vector<uint8_t> v;
  const uint32_t offset = 14 + 40 + palette_entries * 4;
  v.push_back('B');
  v.push_back('M');
  put_le(v, static_cast<uint32_t>(offset + image_bytes), 4);
  put_le(v, 0, 4);
  put_le(v, offset, 4);
  put_le(v, 40, 4);
  put_le(v, w, 4);
  put_le(v, h, 4);
  put_le(v, 1, 2);
  put_le(v, bits, 2);
  put_le(v, 0, 4);  // no compression
  put_le(v, static_cast<uint32_t>(image_bytes), 4);
  put_le(v, 2835, 4);
  put_le(v, 2835, 4);
  put_le(v, palette_entries, 4);
  put_le(v, 0, 4);
  return v;
}
inline bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
inline uint8_t to8(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Writes a 24-bit BMP. With `masked`, pixels less than half covered become magenta and opaque
// pixels are kept off (near) magenta; without, the canvas is composited over black.
inline bool write_bmp24(const std::string &path, Canvas &cv, bool masked) {
  const int stride = (cv.w * 3 + 3) & ~3;
  std::vector<uint8_t> v = bmp_header(cv.w, cv.h, 24, 0, static_cast<size_t>(stride) * cv.h);
  for (int y = cv.h - 1; y >= 0; y--) {
    int n = 0;
    for (int x = 0; x < cv.w; x++) {
      const float *p = cv.at(x, y);
      uint8_t r, g, b;
      if (masked) {
        if (p[3] < 0.5f) {
          r = 255, g = 0, b = 255;
        } else {
          r = to8(p[0] / p[3]), g = to8(p[1] / p[3]), b = to8(p[2] / p[3]);
          // At 15 and 16 bits the low bits go: keep opaque pixels clear of magenta there too.
          if (r >= 248 && g < 8 && b >= 248) g = 8;
        }
      } else {
        r = to8(p[0]), g = to8(p[1]), b = to8(p[2]);
      }
      v.push_back(b);
      v.push_back(g);
      v.push_back(r);
      n += 3;
    }
    for (; n < stride; n++) v.push_back(0);
  }
  return write_file(path, v);
}

// Writes an 8-bit paletted BMP of `idx` (w * h palette indices, top row first).
inline bool write_bmp8(const std::string &path, int w, int h, const std::vector<uint8_t> &idx,
                       const std::vector<RGB> &palette) {
  const int stride = (w + 3) & ~3;
  std::vector<uint8_t> v = bmp_header(w, h, 8, 256, static_cast<size_t>(stride) * h);
  for (int i = 0; i < 256; i++) {
    const RGB c = i < static_cast<int>(palette.size()) ? palette[i] : RGB{0, 0, 0};
    v.push_back(to8(c.b));
    v.push_back(to8(c.g));
    v.push_back(to8(c.r));
    v.push_back(0);
  }
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) v.push_back(idx[static_cast<size_t>(y) * w + x]);
    for (int x = w; x < stride; x++) v.push_back(0);
  }
  return write_file(path, v);
}

}  // namespace art

#endif
