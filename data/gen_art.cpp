// Draws every bitmap of the game and of the toolkit's resource file as 24-bit BMPs:
//   toolkit pointers and 18x18 glyphs (packed into vuri.dat),
//   menu background, the two racers and the target (packed into zib.dat).
// Usage: gen_art OUTDIR
// Sprites face up at angle 0 and use magenta as the transparent colour.
#include "canvas.h"

#include <cstdio>
#include <string>

using namespace art;

namespace {

// ---- Parameters: colours and sizes ----
const RGB kInk = rgb(0, 0, 0);           // pointer outlines
const RGB kPaper = rgb(255, 255, 255);   // pointer fill
const RGB kShirt1 = rgb(40, 110, 225);   // glyph "player" and the front figure of "multiplayer"
const RGB kShirt2 = rgb(235, 140, 30);   // the figure behind in "multiplayer"
const RGB kSkin = rgb(250, 205, 165);
const RGB kBadge = rgb(30, 100, 215);    // "question"
const RGB kGreen = rgb(40, 190, 50);     // "yes", the arrow of "exit"
const RGB kRed = rgb(220, 35, 30);       // "no", "cancel"
const RGB kDoor = rgb(150, 95, 45);      // "exit"

const RGB kRacer1 = rgb(215, 30, 30);    // racer 1: red open-wheel car
const RGB kRacer2 = rgb(30, 95, 225);    // racer 2: blue buggy with yellow stripes
const RGB kStripe2 = rgb(255, 210, 0);
const RGB kTyre = rgb(28, 28, 30);

const int kSprite = 40;    // racers are kSprite x kSprite, so the scoreboard's square copy is not squashed
const int kTarget = 32;
const int kBackW = 800, kBackH = 600;

std::string g_out;

bool save(Canvas &cv, const char *name, bool masked = true) {
  return write_bmp24(g_out + "/" + name, cv, masked);
}

// A shape with a dark rim: the rim is the shape test run on a slightly larger copy.
void outlined(Canvas &cv, const Shape &outer, const Shape &inner, RGB rim, RGB body, const Box *box = nullptr) {
  fill(cv, outer, rim, 1.0, box);
  fill(cv, inner, body, 1.0, box);
}

// ---- Pointers ----
bool draw_pointers() {
  // Arrow: its tip is the hot spot, at the top-left pixel.
  {
    Canvas cv(13, 20);
    const std::vector<Pt> a = {{1, 1}, {1, 15.6}, {4.6, 12.3}, {7.2, 18.2}, {9.6, 17.1}, {7.1, 11.5}, {11.9, 11.5}};
    outlined(cv, poly_grown(a, 1.0), poly(a), kInk, kPaper);
    if (!save(cv, "arrow.bmp")) return false;
  }
  // Double arrows for resizing, centred on their bitmap (the toolkit draws them centred).
  const double S = 1.4, H = 4.6, L = 4.4, R = 10.5;
  {
    Canvas cv(11, 23);
    const double c = 5.5, m = 11.5;
    const std::vector<Pt> a = {{c, m - R},         {c + H, m - R + L}, {c + S, m - R + L}, {c + S, m + R - L},
                               {c + H, m + R - L}, {c, m + R},         {c - H, m + R - L}, {c - S, m + R - L},
                               {c - S, m - R + L}, {c - H, m - R + L}};
    outlined(cv, poly_grown(a, 1.0), poly(a), kInk, kPaper);
    if (!save(cv, "vert.bmp")) return false;
    Canvas hz(23, 11);
    std::vector<Pt> b;
    for (const Pt &p : a) b.push_back({p.y, p.x});
    outlined(hz, poly_grown(b, 1.0), poly(b), kInk, kPaper);
    if (!save(hz, "horiz.bmp")) return false;
  }
  {
    Canvas cv(23, 23);
    const double c = 11.5;
    const std::vector<Pt> arm = {{-S, -R + L}, {-H, -R + L}, {0, -R}, {H, -R + L}, {S, -R + L}, {S, -S}};
    std::vector<Pt> a;
    for (int k = 0; k < 4; k++) {
      for (Pt p : arm) {
        for (int r = 0; r < k; r++) p = {-p.y, p.x};  // a quarter turn clockwise on screen
        a.push_back({c + p.x, c + p.y});
      }
    }
    outlined(cv, poly_grown(a, 1.0), poly(a), kInk, kPaper);
    if (!save(cv, "move.bmp")) return false;
  }
  return true;
}

// ---- Glyphs (18 x 18) ----
RGB dark(RGB c) { return scale(c, 0.45); }

void person(Canvas &cv, double cx, double top, double k, RGB shirt) {
  const double hr = 3.1 * k;
  const Shape head = circle(cx, top + hr, hr);
  const Shape body = intersect(rrect(cx - 5.6 * k, top + 2 * hr + 1.0 * k, cx + 5.6 * k, top + 2 * hr + 13 * k, 4.5 * k),
                               rect(0, 0, 18, 17.4));
  const Shape head_rim = circle(cx, top + hr, hr + 0.9);
  const Shape body_rim = intersect(rrect(cx - 5.6 * k - 0.9, top + 2 * hr + 0.1 * k, cx + 5.6 * k + 0.9,
                                         top + 2 * hr + 14 * k, 4.5 * k + 0.9),
                                   rect(0, 0, 18, 18));
  fill(cv, unite(head_rim, body_rim), dark(shirt));
  fill(cv, body, [=](double x, double y) { return mix(shirt, rgb(255, 255, 255), std::max(0.0, 0.35 - 0.05 * (x - cx + y - top - 2 * hr))); });
  fill(cv, head, kSkin);
}

bool draw_glyphs() {
  {
    Canvas cv(18, 18);
    person(cv, 9, 0.8, 1.0, kShirt1);
    if (!save(cv, "player.bmp")) return false;
  }
  {
    Canvas cv(18, 18);
    person(cv, 11.8, 0.6, 0.85, kShirt2);
    person(cv, 6.4, 3.2, 0.85, kShirt1);
    if (!save(cv, "multiplayer.bmp")) return false;
  }
  {
    Canvas cv(18, 18);
    fill(cv, circle(9, 9, 8.6), dark(kBadge));
    fill(cv, circle(9, 9, 7.7), [](double x, double y) { return mix(rgb(90, 160, 255), kBadge, std::clamp((x + y - 6) / 14, 0.0, 1.0)); });
    const Shape hook = unite(arc(9, 6.6, 1.3, 3.5, -M_PI * 1.05, 0.75),
                             polyline({{10.9, 8.6}, {9.1, 10.0}, {9.1, 11.2}}, 1.1));
    fill(cv, unite(hook, circle(9.1, 14.0, 1.35)), kPaper);
    if (!save(cv, "question.bmp")) return false;
  }
  {
    Canvas cv(18, 18);
    outlined(cv, rect(1.2, 0.8, 11.8, 17.2), rect(2.2, 1.8, 10.8, 16.2), dark(kDoor), rgb(45, 35, 30));
    // The door swung open towards the viewer, then the way out.
    const std::vector<Pt> leaf = {{2.2, 1.8}, {7.4, 3.6}, {7.4, 17.6}, {2.2, 16.2}};
    outlined(cv, poly_grown(leaf, 0.8), poly(leaf), dark(kDoor), kDoor);
    fill(cv, circle(6.2, 10.2, 0.7), rgb(255, 220, 90));
    const std::vector<Pt> arrow = {{8.5, 7.6}, {12.6, 7.6}, {12.6, 4.9}, {17.2, 9.0}, {12.6, 13.1}, {12.6, 10.4}, {8.5, 10.4}};
    outlined(cv, poly_grown(arrow, 0.9), poly(arrow), dark(kGreen), kGreen);
    if (!save(cv, "exit.bmp")) return false;
  }
  {
    Canvas cv(18, 18);
    const std::vector<Pt> tick = {{2.6, 9.4}, {6.9, 13.8}, {15.4, 3.8}};
    outlined(cv, polyline(tick, 2.9), polyline(tick, 1.9), dark(kGreen), kGreen);
    if (!save(cv, "yes.bmp")) return false;
  }
  {
    Canvas cv(18, 18);
    const Shape x_rim = unite(segment({3.5, 3.5}, {14.5, 14.5}, 2.8), segment({14.5, 3.5}, {3.5, 14.5}, 2.8));
    const Shape x_in = unite(segment({3.5, 3.5}, {14.5, 14.5}, 1.8), segment({14.5, 3.5}, {3.5, 14.5}, 1.8));
    outlined(cv, x_rim, x_in, dark(kRed), kRed);
    if (!save(cv, "no.bmp")) return false;
  }
  {
    Canvas cv(18, 18);
    const Shape rim = unite(arc(9, 9, 4.2, 8.8, -M_PI, M_PI), segment({4.4, 4.4}, {13.6, 13.6}, 2.6));
    const Shape in = unite(arc(9, 9, 5.1, 7.9, -M_PI, M_PI), segment({4.4, 4.4}, {13.6, 13.6}, 1.7));
    outlined(cv, rim, in, dark(kRed), kRed);
    if (!save(cv, "cancel.bmp")) return false;
  }
  return true;
}

// ---- Racers: drawn in a 40 x 40 unit box facing up, placed with an Xform ----
// `shadow` draws only the silhouette in black at the given opacity (for the menu background).
void draw_racer1(Canvas &cv, Xform t, const Box *box, double shadow = 0) {
  auto F = [&](const Shape &s, RGB c) {
    if (shadow > 0) return;
    fill(cv, place(s, t), c, 1.0, box);
  };
  const std::vector<Pt> body = {{20, 2.4}, {22.6, 6}, {23.2, 14}, {26.2, 18}, {26.2, 30}, {24.2, 34.5},
                                {15.8, 34.5}, {13.8, 30}, {13.8, 18}, {16.8, 14}, {17.4, 6}};
  const Shape wheels = unite(unite(rrect(7, 23.5, 12.6, 33.5, 1.6), rrect(27.4, 23.5, 33, 33.5, 1.6)),
                             unite(rrect(8, 6.5, 12.6, 14.5, 1.4), rrect(27.4, 6.5, 32, 14.5, 1.4)));
  const Shape wings = unite(rrect(8.5, 33, 31.5, 37.5, 1), rrect(8.6, 2.6, 31.4, 6.2, 1.2));
  if (shadow > 0) {
    fill(cv, place(unite(unite(wheels, wings), poly(body)), t), rgb(0, 0, 0), shadow, box);
    return;
  }
  F(wheels, kTyre);
  F(unite(segment({12, 10.5}, {17.5, 10.5}, 0.7), segment({12, 28.5}, {14.5, 28.5}, 0.7)), rgb(70, 70, 70));
  F(unite(segment({28, 10.5}, {22.5, 10.5}, 0.7), segment({28, 28.5}, {25.5, 28.5}, 0.7)), rgb(70, 70, 70));
  F(rrect(8.5, 33, 31.5, 37.5, 1), rgb(35, 35, 38));
  F(unite(rect(8.5, 33, 10.5, 37.5), rect(29.5, 33, 31.5, 37.5)), dark(kRacer1));
  F(poly_grown(body, 0.8), scale(kRacer1, 0.4));
  fill(cv, place(poly(body), t), place(Paint([](double x, double) { return mix(kRacer1, rgb(255, 120, 110), std::max(0.0, 1 - std::abs(x - 18.5) / 4.5) * 0.6); }), t), 1.0, box);
  F(rrect(8.6, 2.6, 31.4, 6.2, 1.2), scale(kRacer1, 0.75));
  F(rect(8.6, 4.0, 31.4, 4.8), rgb(250, 250, 250));
  F(rect(19.2, 6.5, 20.8, 14), rgb(250, 250, 250));
  F(ellipse(20, 20.5, 3.0, 5.0), rgb(20, 20, 24));
  F(circle(20, 21.3, 2.4), rgb(255, 215, 0));
  F(arc(20, 21.3, 1.2, 2.4, -M_PI * 0.85, -M_PI * 0.15), rgb(60, 60, 80));
}

void draw_racer2(Canvas &cv, Xform t, const Box *box, double shadow = 0) {
  auto F = [&](const Shape &s, RGB c) { fill(cv, place(s, t), c, 1.0, box); };
  const Shape wheels = unite(unite(rrect(4.8, 6, 10.5, 15, 1.6), rrect(29.5, 6, 35.2, 15, 1.6)),
                             unite(rrect(4.8, 25.5, 10.5, 35, 1.6), rrect(29.5, 25.5, 35.2, 35, 1.6)));
  const Shape shell = rrect(8.6, 2.2, 31.4, 37.6, 5.5);
  if (shadow > 0) {
    fill(cv, place(unite(wheels, shell), t), rgb(0, 0, 0), shadow, box);
    return;
  }
  F(wheels, kTyre);
  F(shell, scale(kRacer2, 0.35));
  fill(cv, place(rrect(9.5, 3.1, 30.5, 36.7, 4.8), t),
       place(Paint([](double x, double) { return mix(kRacer2, rgb(120, 170, 255), std::max(0.0, 1 - std::abs(x - 15) / 7) * 0.5); }), t), 1.0, box);
  F(unite(rect(15.6, 3.2, 17.8, 36.6), rect(22.2, 3.2, 24.4, 36.6)), kStripe2);
  F(poly({{11.6, 13.6}, {28.4, 13.6}, {26.6, 19.4}, {13.4, 19.4}}), rgb(150, 215, 255));
  F(poly({{13.2, 14.8}, {17.5, 14.8}, {16.2, 17.8}, {13.9, 17.8}}), rgb(225, 245, 255));
  F(rrect(13.2, 19.6, 26.8, 30, 2), scale(kRacer2, 0.7));
  F(poly({{13.4, 30.2}, {26.6, 30.2}, {27.6, 33.4}, {12.4, 33.4}}), rgb(40, 55, 90));
  F(unite(circle(13.2, 5.4, 2.0), circle(26.8, 5.4, 2.0)), rgb(255, 250, 190));
  F(unite(rect(11, 35.6, 14.4, 37.2), rect(25.6, 35.6, 29, 37.2)), rgb(230, 20, 20));
}

bool draw_sprites() {
  {
    Canvas cv(kSprite, kSprite);
    draw_racer1(cv, Xform{kSprite / 40.0, 0, 0, 0}, nullptr);
    if (!save(cv, "racer1.bmp")) return false;
  }
  {
    Canvas cv(kSprite, kSprite);
    draw_racer2(cv, Xform{kSprite / 40.0, 0, 0, 0}, nullptr);
    if (!save(cv, "racer2.bmp")) return false;
  }
  {
    // A pinwheel: four curved yellow blades on an orange disc, so its turning is easy to see.
    Canvas cv(kTarget, kTarget);
    const double c = kTarget / 2.0, r = c - 0.6;
    fill(cv, circle(c, c, r), rgb(90, 35, 0));
    fill(cv, circle(c, c, r - 1.2), rgb(255, 130, 0));
    const Shape blades = [=](double x, double y) {
      const double dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
      if (d > r - 2.4 || d < 3.5) return false;
      double a = std::atan2(dy, dx) - d * 0.11;
      a = std::fmod(a + 8 * M_PI, M_PI / 2);
      return a < M_PI / 4.2;
    };
    fill(cv, blades, rgb(255, 230, 40));
    fill(cv, circle(c, c, 4.2), rgb(90, 35, 0));
    fill(cv, circle(c, c, 3.2), rgb(255, 255, 255));
    fill(cv, circle(c, c, 1.4), rgb(220, 20, 20));
    if (!save(cv, "target.bmp")) return false;
  }
  return true;
}

// ---- Menu background, 800 x 600: a circuit seen from above ----
double rrect_sdf(double x, double y, double cx, double cy, double hw, double hh, double r) {
  const double qx = std::abs(x - cx) - (hw - r), qy = std::abs(y - cy) - (hh - r);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// The transform that puts a racer's 40 x 40 unit box, scaled by k and turned, centred on (cx, cy).
Xform centred(double k, double angle, double cx, double cy) {
  const double c = std::cos(angle), s = std::sin(angle);
  return Xform{k, angle, cx - k * (20 * c - 20 * s), cy - k * (20 * s + 20 * c)};
}

// Distance travelled along a rounded rectangle's outline (clockwise from the top-left end of
// its top side) to the point nearest (dx, dy), given relative to its centre.
double outline_param(double dx, double dy, double hw, double hh, double r) {
  const double ax = hw - r, ay = hh - r, q = r * M_PI / 2;
  if (std::abs(dx) <= ax) return dy < 0 ? dx + ax : 2 * ax + 2 * ay + 2 * q + (ax - dx);
  if (std::abs(dy) <= ay) return dx > 0 ? 2 * ax + q + (dy + ay) : 4 * ax + 2 * ay + 3 * q + (ay - dy);
  if (dx > 0 && dy < 0) return 2 * ax + r * (std::atan2(dy + ay, dx - ax) + M_PI / 2);
  if (dx > 0) return 2 * ax + 2 * ay + q + r * std::atan2(dy - ay, dx - ax);
  if (dy > 0) return 4 * ax + 2 * ay + 2 * q + r * (std::atan2(dy - ay, dx + ax) - M_PI / 2);
  return 4 * ax + 4 * ay + 3 * q + r * (std::atan2(dy + ay, dx + ax) + M_PI);
}

bool draw_background() {
  Canvas cv(kBackW, kBackH);
  // Track centre line: a rounded rectangle on the right two thirds, clear of the menu column.
  const double tcx = 548, tcy = 340, thw = 205, thh = 195, trad = 120, half = 40, kerb = 7;
  const auto sdf = [=](double x, double y) { return rrect_sdf(x, y, tcx, tcy, thw, thh, trad); };
  const auto along = [=](double x, double y) { return outline_param(x - tcx, y - tcy, thw, thh, trad); };

  fill(cv, rect(0, 0, kBackW, kBackH), [](double x, double y) {
    const double n = value_noise(x, y, 23, 1) * 0.6 + value_noise(x, y, 7, 2) * 0.4;
    const double stripe = (static_cast<int>(std::floor((x + y * 0.6) / 46)) & 1) ? 0.08 : 0;
    const double g = 0.30 + 0.16 * n + stripe - 0.04 * hash01(static_cast<int>(x), static_cast<int>(y), 3);
    return RGB{g * 0.22, g, g * 0.16};
  });
  // Infield: a darker, shaded lawn.
  fill(cv, [=](double x, double y) { return sdf(x, y) < -half - kerb; }, rgb(0, 0, 0), 0.12);
  // Bushes and tyre stacks.
  const Pt bushes[] = {{560, 330}, {600, 360}, {530, 380}, {470, 300}, {650, 290}, {640, 420}, {440, 410},
                       {330, 585}, {250, 260}, {110, 330}, {780, 40}, {300, 30}, {790, 585}};
  for (size_t i = 0; i < sizeof bushes / sizeof bushes[0]; i++) {
    const Pt b = bushes[i];
    const double r = 14 + 10 * hash01(static_cast<int>(i), 0, 9);
    const Box bb{b.x - r - 30, b.y - r - 30, b.x + r + 30, b.y + r + 30};
    fill(cv, circle(b.x + 8, b.y + 8, r), rgb(0, 0, 0), 0.35, &bb);
    for (int k = 0; k < 5; k++) {
      const double ox = (hash01(static_cast<int>(i), k, 10) - 0.5) * r, oy = (hash01(static_cast<int>(i), k, 11) - 0.5) * r;
      fill(cv, circle(b.x + ox, b.y + oy, r * 0.6), [=](double x, double y) {
        return mix(rgb(20, 70, 20), rgb(60, 130, 40), std::clamp((b.y + oy - y + b.x + ox - x) / (r * 1.2) + 0.5, 0.0, 1.0));
      }, 1.0, &bb);
    }
  }
  // Asphalt with a dashed centre line, red and white kerbs.
  const Box tb{tcx - thw - half - kerb - 2, tcy - thh - half - kerb - 2, tcx + thw + half + kerb + 2, tcy + thh + half + kerb + 2};
  fill(cv, [=](double x, double y) { return std::abs(sdf(x, y)) <= half + kerb; }, [=](double x, double y) {
    return ((static_cast<int>(std::floor(along(x, y) / 14))) & 1) ? rgb(235, 235, 235) : rgb(210, 30, 30);
  }, 1.0, &tb);
  fill(cv, [=](double x, double y) { return std::abs(sdf(x, y)) <= half; }, [](double x, double y) {
    const double g = 0.25 + 0.06 * value_noise(x, y, 3, 4) + 0.03 * hash01(static_cast<int>(x), static_cast<int>(y), 5);
    return RGB{g, g, g * 1.05};
  }, 1.0, &tb);
  fill(cv, [=](double x, double y) {
    return std::abs(sdf(x, y)) <= 1.6 && ((static_cast<int>(std::floor(along(x, y) / 20))) & 1);
  }, rgb(240, 240, 220), 0.85, &tb);
  // Start and finish: a checkered band across the bottom straight.
  const double fx = 600, fy0 = tcy + thh - half, fy1 = tcy + thh + half;
  const Box fb{fx, fy0, fx + 16, fy1};
  fill(cv, rect(fx, fy0, fx + 16, fy1), [=](double x, double y) {
    return ((static_cast<int>((x - fx) / 8) + static_cast<int>((y - fy0) / 8)) & 1) ? rgb(20, 20, 20) : rgb(245, 245, 245);
  }, 1.0, &fb);
  // Two racers going round clockwise, with shadows.
  const double k = 1.7;
  const double r1x = 500, r1y = tcy + thh + 4, r2x = tcx + thw - 6, r2y = tcy + 10;
  const Box b1{r1x - 60, r1y - 60, r1x + 80, r1y + 80};
  const Box b2{r2x - 60, r2y - 60, r2x + 80, r2y + 80};
  draw_racer2(cv, centred(k, M_PI + 0.06, r2x + 12, r2y + 12), &b2, 0.4);
  draw_racer2(cv, centred(k, M_PI + 0.06, r2x, r2y), &b2);
  draw_racer1(cv, centred(k, -M_PI / 2, r1x + 12, r1y + 12), &b1, 0.4);
  draw_racer1(cv, centred(k, -M_PI / 2, r1x, r1y), &b1);
  // Keep the menu column (left) and the title strip (top) quiet so their texts read well.
  darken(cv, [](double x, double y) {
    const double column = std::clamp(1.0 - x / 340.0, 0.0, 1.0);
    const double strip = y < 36 ? 0.45 : std::clamp(0.45 - (y - 36) / 60.0, 0.0, 0.45);
    const double bottom = std::clamp((y - 540.0) / 60.0, 0.0, 1.0) * 0.35;
    return std::min(0.85, 0.72 * column * column + strip + bottom);
  });
  return save(cv, "menu_back.bmp", false);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_art OUTDIR\n");
    return 2;
  }
  g_out = argv[1];
  if (!draw_pointers() || !draw_glyphs() || !draw_sprites() || !draw_background()) return 1;
  return 0;
}
