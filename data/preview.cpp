// Draws a contact sheet of the built content as Allegro loads it: the menu background, both
// racers at 16 headings with their drop shadows on the field's grass, the target part-way
// through its spin, the toolkit's pointers and glyphs, the game font's character set, the four
// sound effects as waveforms and the music entries' vital figures.
// Usage: zib_preview RUN_DIR OUT.png
#include <allegro.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/field.h"  // SHADOW_OFFSET only: the sheet shows shadows where the game puts them
#include "music/music.h"

namespace {

// Every section below sits at fixed pixel coordinates in this canvas (headings at y 40, 380, 520
// and 740), so a taller section must still end before the next one and before row 930.
const int kSheetW = 1280, kSheetH = 930;
// Used as the alpha of set_trans_blender in Shadow: 115 of 255, so the black silhouette darkens
// what lies under it by about 45%.
const int kShadowAlpha = 115;  // as the toolkit draws shadows in true colour

// Stays null until main takes entry 4 of zib.dat, which happens before the first Label or Heading.
FONT *g_font = nullptr;
// makecol packs for the current colour depth, so these values match the sheet only after
// set_color_depth(32) in main.
int Col(int r, int g, int b) { return makecol(r, g, b); }

// A background of -1 makes textout_ex leave the pixels between glyph strokes untouched.
void Label(BITMAP *b, int x, int y, int colour, const std::string &s) { textout_ex(b, g_font, s.c_str(), x, y, colour, -1); }

// Underlines the text one pixel below the font height, as wide as the text.
void Heading(BITMAP *b, int x, int y, const std::string &s) {
  Label(b, x, y, Col(255, 255, 0), s);
  hline(b, x, y + text_height(g_font) + 1, x + text_length(g_font, s.c_str()), Col(255, 255, 0));
}

// Speckles in the field's colours: green grass, turning into the ragged brown border on the right.
void Grass(BITMAP *b, int x0, int y0, int w, int h) {
  // Reseeding on each call makes the sheet identical from run to run.
  srand(1);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The `||` short-circuits, so the second draw happens only when the first fails, the same
      // order of draws as FillFieldBackground. Only columns from w - 208 can turn brown (824 wide:
      // from 616), and only the bottom 18 rows, since y + r > h + 60 needs y >= h - 18 when r is
      // at most 79.
      const bool border = x + rand() % 210 > w || y + rand() % 80 > h + 60;
      // One shade from 0 to 39, added to the red channel of the border or the green of the grass.
      const int r3 = rand() % 40;
      putpixel(b, x0 + x, y0 + y, border ? Col(157, 70 + r3, 7) : Col(0, 100 + r3, 0));
    }
}

// A translucent black silhouette of the sprite, turned like it, centred where the sprite is.
void Shadow(BITMAP *dst, BITMAP *sprite, int x, int y, int angle) {
  // Pixels in the mask colour are transparent; they are copied as mask so only the sprite's opaque
  // shape turns black.
  const int mask = bitmap_mask_color(sprite);
  BITMAP *sil = create_bitmap(sprite->w, sprite->h);
  for (int j = 0; j < sprite->h; j++)
    for (int i = 0; i < sprite->w; i++) putpixel(sil, i, j, getpixel(sprite, i, j) == mask ? mask : Col(0, 0, 0));
  // w + h is at least the diagonal, so the sprite fits at any angle: a 32 x 20 sprite gets a
  // 52-pixel square, and its diagonal is about 37.7.
  const int side = sprite->w + sprite->h;
  BITMAP *turned = create_bitmap(side, side);
  // Filling with the mask colour keeps the corners around the turned silhouette transparent when
  // drawn.
  clear_to_color(turned, mask);
  // The silhouette is placed so its centre is the square's centre; rotate_sprite turns about that
  // centre, with 256 units to a full turn.
  rotate_sprite(turned, sil, (side - sprite->w) / 2, (side - sprite->h) / 2, itofix(angle));
  set_trans_blender(0, 0, 0, kShadowAlpha);
  // Moving back by the same margin puts the square's centre over the sprite's own centre at (x,
  // y).
  draw_trans_sprite(dst, turned, x - (side - sprite->w) / 2, y - (side - sprite->h) / 2);
  destroy_bitmap(turned);
  destroy_bitmap(sil);
}

void Waveform(BITMAP *b, int x0, int y0, int w, int h, const SAMPLE *s) {
  rectfill(b, x0, y0, x0 + w - 1, y0 + h - 1, Col(20, 24, 36));
  hline(b, x0, y0 + h / 2, x0 + w - 1, Col(60, 70, 90));
  // Allegro keeps 16-bit samples unsigned, with silence at 0x8000, so each value has 0x8000 taken
  // off below.
  const uint16_t *p = static_cast<const uint16_t *>(s->data);
  // Draw against a fixed half-second scale, so lengths compare at a glance.
  const double per_px = s->freq * 0.5 / w;
  for (int x = 0; x < w; x++) {
    const unsigned long a = static_cast<unsigned long>(x * per_px), e = std::min<unsigned long>(s->len, static_cast<unsigned long>((x + 1) * per_px));
    if (a >= s->len) break;
    int lo = 0, hi = 0;
    // lo and hi start at 0, so each column's bar reaches the centre line even when the signal
    // there is all one sign.
    for (unsigned long k = a; k < e; k++) lo = std::min(lo, p[k] - 0x8000), hi = std::max(hi, p[k] - 0x8000);
    // With h = 90 the half-height is 45, and a full-scale 32767 maps to 44 pixels above the centre
    // in integer arithmetic.
    vline(b, x0 + x, y0 + h / 2 - hi * (h / 2) / 32768, y0 + h / 2 - lo * (h / 2) / 32768, Col(90, 220, 120));
  }
}

bool SavePng(BITMAP *b, const char *path) {
  FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error after this point, and the writer is torn down before
  // returning false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // 8 bits for each of R, G and B, with no alpha, matching the three bytes written per pixel
  // below.
  png_set_IHDR(png, info, b->w, b->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(b->w) * 3);
  for (int y = 0; y < b->h; y++) {
    for (int x = 0; x < b->w; x++) {
      const int p = getpixel(b, x, y);
      row[x * 3] = static_cast<png_byte>(getr(p));
      row[x * 3 + 1] = static_cast<png_byte>(getg(p));
      row[x * 3 + 2] = static_cast<png_byte>(getb(p));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zib_preview RUN_DIR OUT.png\n");
    return 2;
  }
  // SYSTEM_NONE installs no display or input driver; the sheet is drawn in memory only.
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  // Converts bitmaps loaded from the datafiles to the 32-bit depth set above, so getpixel and getr
  // read them consistently.
  set_color_conversion(COLORCONV_TOTAL);
  // Called before the datafile is loaded; entries 5 and 6 are used as ZODED modules further down.
  music_register_type();
  const std::string run = argv[1];
  // Entries are used by index: 0 background, 1 and 2 racers, 3 target, 4 font, 5 and 6 music, 7 to
  // 10 sound effects.
  DATAFILE *data = load_datafile((run + "/zib.dat").c_str());
  if (!data) {
    std::fprintf(stderr, "zib_preview: cannot load %s/zib.dat\n", argv[1]);
    return 1;
  }
  g_font = static_cast<FONT *>(data[4].dat);
  const int th = text_height(g_font);
  BITMAP *sheet = create_bitmap(kSheetW, kSheetH);
  clear_to_color(sheet, Col(36, 40, 52));

  // Title and the menu background, scaled to half size.
  Label(sheet, 16, 10, Col(255, 255, 255), "Zibrace! content: zib.dat and vuri.dat as the game loads them");
  BITMAP *back = static_cast<BITMAP *>(data[0].dat);
  Heading(sheet, 16, 40, "0  menu background (800 x 600, shown at half size)");
  stretch_blit(back, sheet, 0, 0, back->w, back->h, 16, 40 + th + 6, 400, 300);

  // Racers at 16 headings on grass, with shadows; then the target's spin.
  const int gx = 440, gy = 40 + th + 6, gw = 824, gh = 300;
  Heading(sheet, gx, 40, "1, 2  racers at 16 headings;  3  target every 7 frames of its spin");
  Grass(sheet, gx, gy, gw, gh);
  for (int r = 0; r < 2; r++) {
    BITMAP *sprite = static_cast<BITMAP *>(data[1 + r].dat);
    for (int i = 0; i < 16; i++) {
      // Eight per row, 100 pixels apart; racer r takes rows 2r and 2r + 1, 60 pixels each, so four
      // rows end 240 pixels down, above the target's row.
      const int x = gx + 8 + (i % 8) * 100, y = gy + 4 + (r * 2 + i / 8) * 60;
      // 16 steps of 16 units make the full 256-unit turn, 22.5 degrees apart; the shadow is drawn
      // first so the sprite covers it.
      Shadow(sheet, sprite, x + SHADOW_OFFSET, y + SHADOW_OFFSET, i * 16);
      rotate_sprite(sheet, sprite, x, y, itofix(i * 16));
    }
  }
  BITMAP *target = static_cast<BITMAP *>(data[3].dat);
  for (int i = 0; i < 8; i++) {
    const int x = gx + 30 + i * 100, y = gy + 254;
    // Eight steps of 21 units cover 0 to 147 units, a little over half a turn.
    Shadow(sheet, target, x + SHADOW_OFFSET, y - 12 + SHADOW_OFFSET / 2, i * 21);
    rotate_sprite(sheet, target, x, y - 12, itofix(i * 21));
  }

  // Toolkit resources from vuri.dat, by name: 1x, then 3x.
  int y0 = 380;
  Heading(sheet, 16, y0, "vuri.dat  pointers (hot spot in red) and 18 x 18 glyphs, actual size and 3x");
  const char *pointers[] = {"_bmp_mouse", "vert", "horiz", "move"};
  const char *glyphs[] = {"player", "multiplayer", "question", "exit", "yes", "no", "cancel"};
  int x = 16;
  // Four pointers followed by seven glyphs makes the 11 names iterated here.
  for (int i = 0; i < 11; i++) {
    const bool is_pointer = i < 4;
    const char *name = is_pointer ? pointers[i] : glyphs[i - 4];
    // Each object is read alone by name and freed at the end of its iteration.
    DATAFILE *d = load_datafile_object((run + "/vuri.dat").c_str(), name);
    if (!d) {
      Label(sheet, x, y0 + th + 10, Col(255, 80, 80), std::string("missing: ") + name);
      x += 110;
      continue;
    }
    BITMAP *b = static_cast<BITMAP *>(d->dat);
    const int top = y0 + th + 10;
    // A grey backing wide enough for the 1x copy, the 3x copy and the gaps; its fixed height of 73
    // fits an image up to 23 pixels high at 3x.
    rectfill(sheet, x, top, x + 3 * b->w + b->w + 14, top + 3 * 23 + 4, Col(150, 150, 150));
    draw_sprite(sheet, b, x + 4, top + 4);
    BITMAP *big = create_bitmap(b->w * 3, b->h * 3);
    stretch_blit(b, big, 0, 0, b->w, b->h, 0, 0, big->w, big->h);
    draw_sprite(sheet, big, x + b->w + 10, top + 4);
    if (is_pointer) {
      // The first pointer's hot spot is taken as its top-left corner, the others' as their centre.
      const int hx = i == 0 ? 0 : b->w / 2, hy = i == 0 ? 0 : b->h / 2;
      // A 3 x 3 red square on the 3x copy, at three times the hot spot's offset.
      rect(sheet, x + b->w + 10 + hx * 3, top + 4 + hy * 3, x + b->w + 12 + hx * 3, top + 6 + hy * 3, Col(255, 0, 0));
    }
    Label(sheet, x, top + 3 * 23 + 8, Col(220, 220, 220), name);
    // Advances by the wider of the backing box plus an 8-pixel gap and the label.
    x += std::max(4 * b->w + 22, text_length(g_font, name) + 8);
    destroy_bitmap(big);
    unload_datafile_object(d);
  }

  // The font: every character, then a sample in the menu's colours.
  y0 = 520;
  Heading(sheet, 16, y0, "4  font (mono, DejaVu Sans rendered at build time), characters 32 to 255");
  const int firsts[] = {32, 64, 96, 160, 192, 224};  // 127 to 159 hold no glyphs
  for (int row = 0; row < 6; row++) {
    std::string line;
    // The `c != 127` test ends the third row at 126, so it shows 31 characters instead of 32.
    for (int c = firsts[row]; c < firsts[row] + 32 && c != 127; c++) {
      char buf[8];
      // usetc writes c in the current text encoding and returns its byte count; 8 bytes hold any
      // single character.
      buf[usetc(buf, c)] = 0;
      line += buf;
      line += ' ';
    }
    Label(sheet, 16, y0 + th + 8 + row * (th + 2), Col(255, 255, 255), line);
  }
  const int sy = y0 + th + 8 + 6 * (th + 2) + 6;
  rectfill(sheet, 16, sy, 640, sy + 3 * th + 8, Col(0, 0, 0));
  Label(sheet, 20, sy + 2, Col(0, 255, 0), "New Single Player Game   New 2 Player Game   Help");
  Label(sheet, 20, sy + th + 4, Col(255, 255, 0), "Zibrace! v1.3   Player 1: 12/25   End Game and Return to Menu?");
  Label(sheet, 20, sy + 2 * th + 6, Col(129, 162, 255), "The quick brown fox jumps over the lazy dog. 0123456789");

  // Sound effects and music.
  y0 = 740;
  Heading(sheet, 16, y0, "7-10  sound effects (0.5 s across)");
  const char *sounds[] = {"back", "move", "select", "score"};
  for (int i = 0; i < 4; i++) {
    // Entries 7 to 10 are in the same order as the names in `sounds`.
    const SAMPLE *s = static_cast<const SAMPLE *>(data[7 + i].dat);
    const int wx = 16 + i * 200;
    Waveform(sheet, wx, y0 + th + 8, 190, 90, s);
    char text[80];
    // Length in seconds is samples over rate: select.wav's 5733 samples at 22050 Hz give 0.26 s.
    std::snprintf(text, sizeof text, "%d %s  %.2f s", 7 + i, sounds[i], static_cast<double>(s->len) / s->freq);
    Label(sheet, wx, y0 + th + 102, Col(220, 220, 220), text);
  }
  Heading(sheet, 840, y0, "5, 6  music");
  for (int i = 0; i < 2; i++) {
    const ZODED *m = static_cast<const ZODED *>(data[5 + i].dat);
    double seconds = 0;
    for (int o = 0; o < m->song_length; o++)
      if (m->orders[o] < m->pattern_count) seconds += m->patterns[m->orders[o]].rows * m->speed * 2.5 / m->tempo;
    char text[160];
    // Index 0 is labelled match and index 1 menu.
    std::snprintf(text, sizeof text, "%d %s: \"%s\"", 5 + i, i ? "menu" : "match", m->name);
    Label(sheet, 840, y0 + th + 8 + i * (2 * th + 10), Col(255, 255, 255), text);
    std::snprintf(text, sizeof text, "    %d channels, %d instruments, %d bpm, %.1f s before it loops", m->channel_count,
                  m->instrument_count, m->tempo, seconds);
    Label(sheet, 840, y0 + 2 * th + 10 + i * (2 * th + 10), Col(200, 200, 200), text);
  }

  // The PNG is written before the sheet and datafile are freed; a failed write gives exit status
  // 1.
  const bool ok = SavePng(sheet, argv[2]);
  destroy_bitmap(sheet);
  unload_datafile(data);
  if (!ok) std::fprintf(stderr, "zib_preview: cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
