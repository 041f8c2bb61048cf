// List boxes: word-wrapping into spans, lines and scroll bars, rows and selection, reading files,
// and the document viewer's geometry on a 640 x 480 screen.
#include "widget_env.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using wt::Pixel;
using wt::Pointer;
using wt::Rgb;

// Each test works on the single box l, which TearDown destroys after the test body, even when an
// ASSERT has ended it early.
class ListBoxTest : public wt::WidgetTest {
 protected:
  void TearDown() override {
    VX_DestroyListBox(&l);
    wt::WidgetTest::TearDown();
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < l.count; i++) lines.push_back(l.lines[i].text);
    return lines;
  }
  // The viewer's list: 49 rows at y = 34, 630 pixels wide.
  void MakeViewerList() { VX_CreateListBox(&l, 5, text_height(font) + 26, 630, (480 - 34) / 9); }
  // Value-initialised, so every field starts at zero before VX_CreateListBox fills it.
  VX_ListBox l{};
};

// Wraps text the way the list box does, returns each span as the substring it covers, and frees
// the span list afterwards.
std::vector<std::string> Wrap(const std::string &text, int max_width) {
  VX_SpanList spans = {nullptr, 0, 0};
  VX_WrapText(&spans, text.c_str(), font, max_width);
  std::vector<std::string> out;
  for (int i = 0; i < spans.count; i++)
    out.push_back(text.substr(spans.spans[i].start, spans.spans[i].end - spans.spans[i].start + 1));
  VX_FreeSpans(&spans);
  return out;
}

std::string Repeat(const std::string &unit, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += unit;
  return s;
}

TEST(WrapText, SpansForEachKindOfLine) {
  using V = std::vector<std::string>;
  // At 8 pixels a character, 48 pixels hold six, and "hello " is exactly 48, so the break falls
  // after the blank. A 511-byte cap on one span splits 600 x's into 511 and 89. It splits 60
  // ten-byte words into 51 words and 9, because 51 words are 510 bytes and 52 would need 520.
  struct {
    std::string text;
    int max_width;  // 8 pixels per character
    V spans;
  } cases[] = {
      {"", 100, {}},
      {"a", 100, {"a"}},
      {"ab\n\ncd", 100, {"ab", "\n", "cd"}},
      {"a\n", 100, {"a\n"}},                       // the final line feed stays in the last span
      {"\nab", 100, {"\n", "ab"}},
      {"hello world foo", 48, {"hello ", "world ", "foo"}},  // broken after the blank
      {"abcdefghij", 24, {"abc", "def", "ghi", "j"}},        // no blank: cut after the overflow
      {"one two\nthree", 1000, {"one two", "three"}},
      {"ab\n", 100, {"ab\n"}},
      {Repeat("x", 600), 100000, {Repeat("x", 511), Repeat("x", 89)}},  // the span buffer bounds a run
      {Repeat("abcdefghi ", 60), 100000, {Repeat("abcdefghi ", 51), Repeat("abcdefghi ", 9)}},
      {"50% of %s", 1000, {"50% of %s"}},
  };
  // An empty line becomes a span holding just its line feed, while the feed ending a text line
  // stays out of that line's span unless it ends the whole text.
  for (const auto &c : cases) EXPECT_EQ(c.spans, Wrap(c.text, c.max_width)) << "\"" << c.text << "\"";
}

TEST(WrapText, BytesBeyondAsciiAreMeasuredSafely) {
  const std::string text = "caf\xe9 na\xefve \xff\xfe\xfd\n\xc3";
  const auto spans = Wrap(text, 40);
  std::string joined;
  // Joining the spans shows whether any byte was lost or repeated, whatever widths those bytes
  // get.
  for (const auto &s : spans) joined += s;
  EXPECT_EQ("caf\xe9 na\xefve \xff\xfe\xfd\xc3", joined) << "every byte but the line feed lands in one span";
}

TEST_F(ListBoxTest, ViewerListShowsAVerticalBarOnlyBeyondItsRows) {
  MakeViewerList();
  EXPECT_EQ(49, l.rows);
  EXPECT_EQ(34, l.y);
  for (int i = 0; i < 49; i++) VX_AddListBoxItem(&l, "line", nullptr);
  EXPECT_FALSE(l.has_vertical_bar);
  VX_AddListBoxItem(&l, "line 50", nullptr);
  ASSERT_TRUE(l.has_vertical_bar);
  // The maximum is the number of rows that can be scrolled past: 50 items - 49 rows = 1.
  EXPECT_EQ(1, l.vertical_bar.maximum);
  EXPECT_EQ(0, l.vertical_bar.minimum);
  // The bar lies against the right edge, 5 + 630 - 8 = 627, and runs down all the rows, 49 * 9 =
  // 441 pixels.
  EXPECT_EQ(627, l.vertical_bar.x);
  EXPECT_EQ(34, l.vertical_bar.y);
  EXPECT_EQ(8, l.vertical_bar.width);
  EXPECT_EQ(441, l.vertical_bar.height);
  EXPECT_EQ(3 * 98, l.vertical_bar.thumb_size);  // (8 * 49 / 100) * (49 / 50 * 100)
  // The bar is bound to the list's first field, so moving the thumb scrolls the rows.
  EXPECT_EQ(&l.first, l.vertical_bar.value);
  EXPECT_FALSE(l.has_horizontal_bar);
}

TEST_F(ListBoxTest, WideLineAddsAHorizontalBarUnderTheBox) {
  VX_CreateListBox(&l, 10, 10, 100, 5);
  VX_AddListBoxItem(&l, "12 characters", nullptr);  // 13 * 8 = 104 pixels + 3 > 100
  ASSERT_TRUE(l.has_horizontal_bar);
  // The maximum is the overflow: 107 - 100 = 7 pixels.
  EXPECT_EQ(7, l.horizontal_bar.maximum);
  EXPECT_EQ(10, l.horizontal_bar.x);
  // Directly under the five 9-pixel rows: 10 + 45 + 1 = 56.
  EXPECT_EQ(10 + 9 * 5 + 1, l.horizontal_bar.y);
  EXPECT_EQ(100, l.horizontal_bar.width);
  EXPECT_EQ(8, l.horizontal_bar.height);
  EXPECT_EQ(16, l.horizontal_bar.thumb_size) << "100 / (107 / 100) is the whole bar: the default";
  EXPECT_EQ(&l.horizontal_offset, l.horizontal_bar.value);
  VX_DestroyListBox(&l);
  VX_CreateListBox(&l, 10, 10, 100, 5);
  VX_AddListBoxItem(&l, Repeat("w", 40).c_str(), nullptr);  // 323 wide
  // 323 - 100 = 223 pixels of overflow. With integer division the thumb is 100 / (323 / 100) = 100
  // / 3 = 33.
  EXPECT_EQ(223, l.horizontal_bar.maximum);
  EXPECT_EQ(33, l.horizontal_bar.thumb_size);
}

TEST_F(ListBoxTest, AddedTextBecomesLinesWithBlankRowsAndNoTrailingEmptyRow) {
  // A blank line becomes a row holding one space, and a final line feed adds no empty row. Percent
  // signs are kept as plain text.
  struct {
    const char *text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\n\ntwo", {"one", " ", "two"}},
      {"last line ends\n", {"last line ends"}},
      {"x", {"x"}},
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"100% sure %s %d", {"100% sure %s %d"}},
  };
  for (const auto &c : cases) {
    VX_CreateListBox(&l, 10, 10, 300, 5);
    VX_AddTextToListBox(&l, c.text);
    EXPECT_EQ(c.lines, Lines()) << c.text;
    VX_DestroyListBox(&l);
  }
  VX_CreateListBox(&l, 10, 10, 300, 5);
  VX_AddListBoxItem(&l, nullptr, nullptr);
  EXPECT_EQ(0, l.count);
}

TEST_F(ListBoxTest, ViewerWrapsAt621Pixels) {
  MakeViewerList();
  const std::string words = Repeat("word ", 60);  // 300 characters, 2400 pixels
  VX_AddTextToListBox(&l, words.c_str());
  ASSERT_GT(l.count, 3);
  for (int i = 0; i < l.count; i++) {
    const std::string line = l.lines[i].text;
    // Because the cut falls after the character that reaches 621, a line can run up to one
    // character width past it.
    EXPECT_LE(text_length(font, line.c_str()), 621 + 8) << i;
    if (i + 1 < l.count) {
      EXPECT_EQ(' ', line.back()) << "broken after a blank";
    }
  }
  // 78 characters reach 624 >= 621; the line breaks after the blank before them.
  EXPECT_EQ(75, static_cast<int>(std::string(l.lines[0].text).size()));
}

TEST_F(ListBoxTest, AddedTextWrapsBesideTheVerticalBarLessOnePixel) {
  // A run without blanks is cut after the character that reaches the wrap width, so the first
  // line's length pins that width to the pixel: width - text height - 1.
  struct {
    int width;
    int first_line;
  } cases[] = {
      {630, 78},  // 621: 78 characters reach 624
      {100, 12},  // 91: 12 characters reach 96 (width - 1 would give 13)
      {105, 12},  // 96: exactly reached by 12
      {106, 13},  // 97
  };
  for (const auto &c : cases) {
    VX_CreateListBox(&l, 5, 34, c.width, 10);
    // Three hundred x's have no blank, so the first line ends where the cut falls.
    VX_AddTextToListBox(&l, Repeat("x", 300).c_str());
    ASSERT_GT(l.count, 1);
    EXPECT_EQ(c.first_line, static_cast<int>(std::string(l.lines[0].text).size())) << "width " << c.width;
    VX_DestroyListBox(&l);
  }
}

TEST_F(ListBoxTest, RowsSelectionAndClicks) {
  VX_CreateListBox(&l, 10, 10, 200, 5);
  for (const char *t : {"zero", "one", "two", "three", "four", "five", "six"}) VX_AddListBoxItem(&l, t, nullptr);
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(Rgb(111, 111, 111), Pixel(10, 10));    // sunken frame
  EXPECT_EQ(Rgb(255, 255, 255), Pixel(100, 10 + 45));
  EXPECT_EQ(0, Pixel(11 + 150, 11 + 4)) << "row 0 is selected: black bar";
  EXPECT_EQ(Rgb(219, 219, 219), Pixel(11 + 150, 20 + 4));
  EXPECT_EQ(0, wt::TextDiff(11, 19, "one", 0, Rgb(219, 219, 219), 1));

  // y = 10 + 2 * 9 + 3 = 31 falls in row 2, which spans 28 to 36.
  Pointer(50, 10 + 2 * 9 + 3, 1);  // row 2
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(2, l.selected);
  // In this 200-wide box at x 10, the vertical bar covers x 202 to 209, so x 205 hits the bar
  // rather than row 3.
  Pointer(205, 10 + 3 * 9 + 3, 1);  // on the vertical bar, not the row
  l.first = 0;
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_NE(3, l.selected);
  Pointer(0, 0);

  // Scrolling drags the selection along with the visible rows.
  l.selected = 0;
  l.first = 2;
  // The selection is held inside the visible rows: with first 2 and five rows, row 0 is pulled up
  // to 2.
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(2, l.selected);
  l.selected = 6;
  l.first = 1;
  // The visible rows are now 1 to 5, so 6 is pulled down to 5.
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(5, l.selected);
  l.selected = 99;
  l.first = 2;
  // An index past the end is pulled to the last row, 6. With first 2, that row is drawn in slot 4,
  // at y 10 + 4 * 9.
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(6, l.selected);
  EXPECT_EQ(0, wt::TextDiff(11, 10 + 4 * 9, "six", Rgb(219, 219, 219), 0, 1)) << "last row selected";
}

TEST_F(ListBoxTest, NotSelectableShowsNoBarAndScrollBarsMoveTheText) {
  VX_CreateListBox(&l, 10, 10, 200, 5);
  l.selectable = 0;
  for (int i = 0; i < 20; i++) VX_AddListBoxItem(&l, ("line " + std::to_string(i)).c_str(), nullptr);
  Pointer(50, 10 + 9 + 3, 1);
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(1, l.selected) << "the index follows the click";
  Pointer(0, 0);
  // Cleared so that the pixel checked below comes from this frame alone.
  clear_to_color(VX_DoubleBuffer, 0);
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(Rgb(219, 219, 219), Pixel(150, 10 + 9 + 4)) << "but no bar is drawn";

  // x 205 is on the bar and y 54 is at the bottom of the 45-pixel box. That takes the value to its
  // maximum: 20 lines - 5 rows = 15.
  Pointer(205, 10 + 44, 1);  // bottom of the vertical bar
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(15, l.first);
  Pointer(0, 0);
  VX_DoListBox(VX_DoubleBuffer, &l);
  EXPECT_EQ(0, wt::TextDiff(11, 10, "line 15", 0, Rgb(219, 219, 219), 1));
  VX_AddListBoxItem(&l, "one more", nullptr);
  EXPECT_EQ(0, l.first) << "every added line scrolls back to the top";
}

TEST_F(ListBoxTest, HorizontalOffsetShiftsEveryRowLeftByExactlyThatManyPixels) {
  const std::string lines[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789 abcdefghij"};
  // The longer line overflows the 100-pixel box at 26 * 8 + 3 = 211 pixels, so offsets up to 111
  // are in range and kept as set.
  for (int offset : {0, 1, 13, 100}) {
    VX_CreateListBox(&l, 10, 10, 100, 3);
    l.selectable = 0;
    for (const auto &line : lines) VX_AddListBoxItem(&l, line.c_str(), nullptr);
    ASSERT_TRUE(l.has_horizontal_bar);
    l.horizontal_offset = offset;
    VX_DoListBox(VX_DoubleBuffer, &l);
    EXPECT_EQ(offset, l.horizontal_offset);
    // Each row drawn alone at x + 1 - offset, compared over the inside of the box (x 11 ... 108).
    for (int row = 0; row < 2; row++) {
      BITMAP *ref = create_bitmap(400, text_height(font));
      clear_to_color(ref, Rgb(219, 219, 219));
      // The text is drawn at x 0 of the reference with a -1 background, which leaves the grey face
      // showing behind the glyphs.
      textout_ex(ref, font, lines[row].c_str(), 0, 0, 0, -1);
      int differing = 0;
      // Column x of the box matches column x - 11 + offset of the reference. Row 0 of each 9-pixel
      // row is not compared.
      for (int x = 11; x <= 108; x++)
        for (int y = 1; y < text_height(font); y++)
          differing += getpixel(ref, x - 11 + offset, y) != Pixel(x, 10 + row * 9 + y);
      destroy_bitmap(ref);
      EXPECT_EQ(0, differing) << "offset " << offset << " row " << row;
    }
    VX_DestroyListBox(&l);
  }
}

TEST_F(ListBoxTest, FilesReadAsTextWithAnyLineEnding) {
  struct {
    const char *bytes;
    size_t size;
    std::vector<std::string> lines;
  } cases[] = {
      {"first\r\nsecond\r\n", 15, {"first", "second"}},
      {"no final line feed", 18, {"no final line feed"}},
      {"a\n\nb\n", 5, {"a", " ", "b"}},
      {"", 0, {}},
      {"nul\0hidden", 10, {"nul"}},
  };
  // A CR LF ending reads as one line end and a blank line as one space. An empty file gives no
  // rows, and a NUL byte ends what is read.
  for (const auto &c : cases) {
    FILE *f = std::fopen("doc.txt", "wb");
    // Binary mode writes the bytes as given, carriage returns included.
    std::fwrite(c.bytes, 1, c.size, f);
    std::fclose(f);
    VX_CreateListBox(&l, 10, 10, 300, 5);
    EXPECT_EQ(1, VX_LoadFileToListBox(&l, "doc.txt"));
    EXPECT_EQ(c.lines, Lines()) << c.bytes;
    VX_DestroyListBox(&l);
  }
  // A single 1500-byte line must come back as rows of at most 511 bytes that join to the same
  // text.
  const std::string long_line = Repeat("y", 1500);
  FILE *f = std::fopen("doc.txt", "wb");
  std::fputs(long_line.c_str(), f);
  std::fclose(f);
  VX_CreateListBox(&l, 10, 10, 300, 5);
  ASSERT_EQ(1, VX_LoadFileToListBox(&l, "doc.txt"));
  std::string joined;
  for (const auto &line : Lines()) {
    EXPECT_LE(line.size(), 511u);
    joined += line;
  }
  EXPECT_EQ(long_line, joined);
}

TEST_F(ListBoxTest, MissingFileIsLoggedAndRefused) {
  wt::RemoveLog();
  VX_CreateListBox(&l, 10, 10, 300, 5);
  EXPECT_EQ(0, VX_LoadFileToListBox(&l, "no-such-file.txt"));
  EXPECT_EQ(0, l.count);
  EXPECT_NE(std::string::npos,
            wt::ReadLog().find(">VX_LoadFileToListBox: The file \"no-such-file.txt\" could not be opened as \"r\".\n\n"));
}

TEST_F(ListBoxTest, BoxesWithNoWidthNoRowsOrOffTheScreenStaySafe) {
  struct {
    int x, y, width, rows;
    bool view, vertical_bar, horizontal_bar;
  } cases[] = {
      {10, 10, 0, 5, false, false, false},  // a horizontal thumb would divide by a zero width
      {10, 10, 100, 0, true, true, false},  // every line lies below the visible rows
      {-20, 10, 100, 5, false, false, false},
      {700, 10, 100, 5, false, false, false},
  };
  for (const auto &c : cases) {
    VX_CreateListBox(&l, c.x, c.y, c.width, c.rows);
    for (int i = 0; i < 3; i++) VX_AddListBoxItem(&l, "short", nullptr);  // 43 pixels with the margin
    EXPECT_EQ(3, l.count);
    EXPECT_EQ(c.view, l.view != nullptr) << c.x << " " << c.width << " " << c.rows;
    EXPECT_EQ(c.vertical_bar, l.has_vertical_bar != 0) << c.x << " " << c.width << " " << c.rows;
    EXPECT_EQ(c.horizontal_bar, l.has_horizontal_bar != 0) << c.x << " " << c.width << " " << c.rows;
    Pointer(c.x + 5, c.y + 3, 1);
    VX_DoListBox(VX_DoubleBuffer, &l);
    Pointer(0, 0);
    VX_DestroyListBox(&l);
  }
}

TEST_F(ListBoxTest, DestroyReleasesEverything) {
  VX_CreateListBox(&l, 10, 10, 100, 2);
  // Five items in two rows, with text wider than 100 pixels, give both bars. Each item also
  // carries a glyph named "no-glyph".
  for (int i = 0; i < 5; i++) VX_AddListBoxItem(&l, "a line wider than the box", "no-glyph");
  ASSERT_TRUE(l.has_vertical_bar && l.has_horizontal_bar && l.has_view);
  ASSERT_NE(nullptr, l.lines[0].glyph);
  VX_DestroyListBox(&l);
  // Destroy leaves a zero count and cleared flags, so the box that TearDown destroys again is
  // already empty.
  EXPECT_EQ(0, l.count);
  EXPECT_FALSE(l.has_vertical_bar || l.has_horizontal_bar || l.has_view);
}

}  // namespace
