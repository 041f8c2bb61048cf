// The list box: text lines in a sunken box with scroll bars, filled line by line, by word-wrapping
// a text or by reading a text file.
#include "gui/vx.h"
#include "gui/widget_input.h"
#include "gui/widget_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

int RowHeight() { return text_height(font) + 1; }

// Lines are appended one at a time; the array grows by doubling so that a long text does not
// copy the whole array on every line.
bool Reserve(VX_ListBox *l, int count) {
  if (count <= l->capacity) return true;
  int capacity = l->capacity > 0 ? l->capacity : 16;
  while (capacity < count) capacity *= 2;
  VX_ListBoxItem *grown = static_cast<VX_ListBoxItem *>(std::realloc(l->lines, sizeof(VX_ListBoxItem) * capacity));
  if (!grown) return false;
  l->lines = grown;
  l->capacity = capacity;
  return true;
}

void FreeLines(VX_ListBox *l) {
  for (int i = 0; i < l->count; i++) {
    std::free(l->lines[i].text);
    if (l->lines[i].glyph) destroy_bitmap(l->lines[i].glyph);
  }
  std::free(l->lines);
  l->lines = nullptr;
  l->count = 0;
  l->capacity = 0;
  l->measured = 0;
  l->widest = 0;
}

void DestroyBars(VX_ListBox *l) {
  if (l->has_vertical_bar) VX_DestroyScrollBar(&l->vertical_bar);
  if (l->has_horizontal_bar) VX_DestroyScrollBar(&l->horizontal_bar);
  l->has_vertical_bar = l->has_horizontal_bar = 0;
}

// The widest line, measuring only lines added since the last call: each line is measured once.
int Widest(VX_ListBox *l) {
  if (l->measured > l->count) l->measured = l->widest = 0;
  for (; l->measured < l->count; l->measured++) {
    const int w = text_length(font, l->lines[l->measured].text);
    if (w > l->widest) l->widest = w;
  }
  return l->widest;
}

bool AddSpan(VX_SpanList *spans, int start, int end) {
  if (spans->count == spans->capacity) {
    const int capacity = spans->capacity > 0 ? spans->capacity * 2 : 64;
    VX_LineSpan *grown = static_cast<VX_LineSpan *>(std::realloc(spans->spans, sizeof(VX_LineSpan) * capacity));
    if (!grown) return false;
    spans->spans = grown;
    spans->capacity = capacity;
  }
  spans->spans[spans->count++] = VX_LineSpan{start, end};
  return true;
}

// Width of text[start ... end], extended one character at a time while the start stays put.
// Plain ASCII is summed from per-character widths (Allegro's fonts have no kerning); a span with
// any other byte is measured whole, as the font's text encoding reads it.
class SpanMeter {
 public:
  SpanMeter(const char *text, FONT *f) : text_(text), font_(f) { std::fill(std::begin(widths_), std::end(widths_), -1); }

  int Width(int start, int end) {
    if (start != start_ || end < end_) {
      start_ = start;
      end_ = start - 1;
      width_ = 0;
      plain_ = true;
    }
    for (; end_ < end; end_++) {
      const unsigned char c = static_cast<unsigned char>(text_[end_ + 1]);
      if (c >= 128 || c == 0) plain_ = false;
      if (plain_) width_ += CharWidth(c);
    }
    if (plain_) return width_;
    char part[VX_SPAN_MAX + 1];
    const int n = end - start + 1 < VX_SPAN_MAX ? end - start + 1 : VX_SPAN_MAX;
    std::memcpy(part, text_ + start, n);
    part[n] = '\0';
    return text_length(font_, part);
  }

 private:
  int CharWidth(unsigned char c) {
    if (widths_[c] < 0) {
      const char one[2] = {static_cast<char>(c), '\0'};
      widths_[c] = text_length(font_, one);
    }
    return widths_[c];
  }

  const char *text_;
  FONT *font_;
  int start_ = -1, end_ = -1, width_ = 0;
  bool plain_ = true;
  int widths_[128];
};

}  // namespace

void VX_CreateListBox(VX_ListBox *l, int x, int y, int width, int rows) {
  l->count = 0;
  l->selected = 0;
  l->x = x;
  l->y = y;
  l->width = width;
  l->rows = rows < 0 ? 0 : rows;
  l->horizontal_offset = 0;
  l->first = 0;
  l->lines = nullptr;
  l->has_horizontal_bar = l->has_vertical_bar = 0;
  l->selectable = 1;
  l->view = nullptr;
  l->has_view = 0;
  l->capacity = l->measured = l->widest = 0;
  VX_UpdateListBox(l);
}

void VX_UpdateListBox(VX_ListBox *l) {
  const int th = text_height(font);
  const int box_height = (th + 1) * l->rows + 1;
  // A view already covering exactly this box is kept: making a new one would give the same view.
  BITMAP *view = l->has_view ? l->view : nullptr;
  const bool same = view && is_sub_bitmap(view) && view->x_ofs == l->x && view->y_ofs == l->y &&
                    view->w == l->width && view->h == box_height;
  if (!same) {
    if (l->has_view) destroy_bitmap(l->view);
    l->view = vx_create_view(l->x, l->y, l->width, box_height);
    l->has_view = l->view != nullptr;
  }

  DestroyBars(l);
  l->horizontal_offset = 0;
  l->first = 0;

  if (l->rows < l->count) {
    const int thumb = static_cast<int>((th * l->rows) / 100 * (static_cast<double>(l->rows) / l->count * 100));
    VX_CreateScrollBar(&l->vertical_bar, nullptr, l->x + l->width - th, l->y, th, (th + 1) * l->rows, 0,
                       l->count - l->rows, 1, thumb, &l->first, l->rows);
    l->has_vertical_bar = 1;
  }
  const int widest = Widest(l);
  if (l->width > 0 && widest + 3 > l->width) {
    VX_CreateScrollBar(&l->horizontal_bar, nullptr, l->x, l->y + box_height, l->width, th, 0,
                       widest + 3 - l->width, 0, l->width / ((widest + 3) / l->width), &l->horizontal_offset,
                       l->width);
    l->has_horizontal_bar = 1;
  }
}

void VX_AddListBoxItem(VX_ListBox *l, const char *text, const char *glyph_name) {
  if (!text) return;
  if (!Reserve(l, l->count + 1)) {
    VX_LogError("VX_AddListBoxItem: Unable to allocate item object");
    FreeLines(l);  // all lines are dropped, and their memory with them
    VX_UpdateListBox(l);
    return;
  }
  char *copy = VX_CopyText(text);
  if (!copy) {
    VX_LogError("VX_AddListBoxItem: Unable to allocate buffer for caption: \"%s\".", text);
    return;
  }
  const size_t length = std::strlen(copy);
  if (length > 0 && copy[length - 1] == '\n') copy[length - 1] = '\0';
  l->lines[l->count] = VX_ListBoxItem{copy, glyph_name ? VX_LoadGlyph(glyph_name) : nullptr};
  l->count++;
  VX_UpdateListBox(l);
}

void VX_FreeSpans(VX_SpanList *spans) {
  std::free(spans->spans);
  spans->spans = nullptr;
  spans->count = spans->capacity = 0;
}

void VX_WrapText(VX_SpanList *spans, const char *text, FONT *f, int max_width) {
  spans->count = 0;
  const int n = text ? static_cast<int>(std::strlen(text)) : 0;
  if (n == 0) return;

  SpanMeter meter(text, f);
  int start = 0, end = 1;
  while (end < n - 1) {
    if (text[start] == '\n') {
      if (!AddSpan(spans, start, start)) return;
      start = start + 1;
      end = start + 1;
    } else if (text[end] == '\n') {
      if (!AddSpan(spans, start, end - 1)) return;
      start = end + 1;
      end = start + 1;
    } else if (end - start + 1 >= VX_SPAN_MAX || meter.Width(start, end) >= max_width) {
      // Break after the last blank; a line without one is cut after the overflowing character.
      // A run that fills the span buffer is broken the same way, even if it still fits.
      int c = end;
      while (c > start && text[c] != ' ') c--;
      if (c == start) c = end;
      if (!AddSpan(spans, start, c)) return;
      start = c + 1;
      end = start + 1;
    } else {
      end++;
    }
  }
  AddSpan(spans, start, n - 1);
}

void VX_AddTextToListBox(VX_ListBox *l, const char *text) {
  if (!text) return;
  VX_SpanList spans = {nullptr, 0, 0};
  VX_WrapText(&spans, text, font, l->width - text_height(font) - 1);
  char line[VX_SPAN_MAX + 1];
  for (int i = 0; i < spans.count; i++) {
    const VX_LineSpan s = spans.spans[i];
    if (s.start == s.end && text[s.start] == '\n') {
      VX_AddListBoxItem(l, " ", nullptr);  // a blank row rather than an empty one
      continue;
    }
    int n = s.end - s.start + 1;
    if (n > VX_SPAN_MAX) n = VX_SPAN_MAX;
    std::memcpy(line, text + s.start, n);
    line[n] = '\0';
    VX_AddListBoxItem(l, line, nullptr);
  }
  VX_FreeSpans(&spans);
}

int VX_LoadFileToListBox(VX_ListBox *l, const char *path) {
  FILE *file = std::fopen(path, "r");
  if (!file) {
    VX_LogError("VX_LoadFileToListBox: The file \"%s\" could not be opened as \"r\".", path);
    return 0;
  }
  char chunk[8192];
  long length = 0;
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) length += static_cast<long>(got);
  std::rewind(file);

  char *buffer = static_cast<char *>(std::malloc(length + 1));
  if (!buffer) {
    VX_LogError("VX_LoadFileToListBox: Unable to allocate %ld bytes for file buffer", length);
    std::fclose(file);
    return 0;
  }
  // The file may have shrunk since it was measured: keep only what was read.
  const size_t got = std::fread(buffer, 1, length, file);
  std::fclose(file);
  // Each CR LF pair reads as one line feed, as a text-mode read gives it on every platform.
  size_t out = 0;
  for (size_t in = 0; in < got; in++) {
    if (buffer[in] == '\r' && in + 1 < got && buffer[in + 1] == '\n') continue;
    buffer[out++] = buffer[in];
  }
  buffer[out] = '\0';
  VX_AddTextToListBox(l, buffer);
  std::free(buffer);
  return 1;
}

void VX_DoListBox(BITMAP *target, VX_ListBox *l) {
  const int th = text_height(font);
  const int rh = RowHeight();
  if (l->selectable) {
    if (l->selected < 0) l->selected = 0;
    if (l->selected >= l->count) l->selected = l->count - 1;
    if (l->selected < l->first && l->first > 0)
      l->selected = l->first;
    else if (l->selected >= l->first + l->rows && l->first < l->count - l->rows)
      l->selected = l->first + l->rows - 1;
  }

  if (BITMAP *view = l->view) {
    rectfill(view, 1, 1, view->w - 2, view->h - 2, VX_ColListBack);
    VX_DrawBevel(view, 0, 0, l->width - 1, view->h - 1, VX_ColListFrameTop, VX_ColListFrameBottom);
    const int right = l->x + l->width - 1 - (l->has_vertical_bar ? th : 0);
    for (int i = 0; i < l->rows && l->first + i < l->count; i++) {
      const int n = l->first + i;
      if (n < 0) continue;  // a first moved below 0 by its owner shows nothing above the top line
      int colour = VX_ColListText;
      if (n == l->selected && l->selectable) {
        rectfill(view, 1, i * rh + 1, l->width - 2, (i + 1) * rh - 1, VX_ColListSelBar);
        colour = VX_ColListSelText;
      } else if (vx_pointer_over(VxRect{l->x + 1, l->y + i * rh, right, l->y + (i + 1) * rh}).held) {
        l->selected = n;  // shown selected from the next frame
      }
      textout_ex(view, font, l->lines[n].text, 1 - l->horizontal_offset, i * rh, colour, -1);
    }
  }
  if (l->has_vertical_bar) VX_DoScrollBar(target, &l->vertical_bar);
  if (l->has_horizontal_bar) VX_DoScrollBar(target, &l->horizontal_bar);
}

void VX_DestroyListBox(VX_ListBox *l) {
  FreeLines(l);
  l->selected = 0;
  DestroyBars(l);
  l->horizontal_offset = 0;
  l->first = 0;
  if (l->has_view) destroy_bitmap(l->view);
  l->view = nullptr;
  l->has_view = 0;
}
