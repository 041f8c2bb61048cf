// The gallery's pages: each one makes its widgets once and draws them every frame, in every state
// a user can meet them in.
#include "tools/vxgallery/gallery.h"

#include "gui/core_internal.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Indexed by GALLERY_PREVIOUS, GALLERY_NEXT and GALLERY_QUIT (0, 1, 2) in OpenGallery, so its
// order must follow that enum.
constexpr int kNavKeys[] = {KEY_PGUP, KEY_PGDN, KEY_ESC};

int TextH() { return text_height(font); }

// Passed through "%s", so a label containing % prints literally.
void Label(int x, int y, const char *text) { VX_TextPrintf(VX_DoubleBuffer, x, y, VX_ColShadow, "%s", text); }

// Every page's Draw starts with this, so nothing from the last frame or the last page shows
// through.
void Background() { clear_to_color(VX_DoubleBuffer, VX_ColViewerBack); }

// Puts the pointer at (x, y) with `buttons` held while a specimen is drawn, then puts it back.
// Widgets read Allegro's pointer variables directly; this is how a specimen is shown hovered.
class PointerAt {
 public:
  // Saves the real pointer before overwriting it. The destructor puts it back, so the scope of a
  // PointerAt decides which calls see the fake pointer.
  PointerAt(int x, int y, int buttons = 0) : x_(mouse_x), y_(mouse_y), b_(mouse_b) {
    mouse_x = x;
    mouse_y = y;
    mouse_b = buttons;
  }
  ~PointerAt() {
    mouse_x = x_;
    mouse_y = y_;
    mouse_b = b_;
  }
  // Not copyable, so the saved pointer is restored exactly once.
  PointerAt(const PointerAt &) = delete;
  PointerAt &operator=(const PointerAt &) = delete;

 private:
  int x_, y_, b_;
};

// Gives null either when allocation fails or when Open returns false. In the second case the page
// is deleted without Close, so an Open that fails must not leave anything for Close.
template <typename Page>
void *OpenPage() {
  Page *p = new (std::nothrow) Page();
  if (p && !p->Open()) {
    delete p;
    return nullptr;
  }
  return p;
}
// state must come from OpenPage of the same Page type; the cast is not checked.
template <typename Page>
void DrawPage(void *state) {
  static_cast<Page *>(state)->Draw();
}
template <typename Page>
void ClosePage(void *state) {
  Page *p = static_cast<Page *>(state);
  p->Close();
  delete p;
}

// ---------------------------------------------------------------------------------------------
// Buttons: icon buttons in each state, captioned buttons at the sizes VX_SetButtonSize gives.

struct ButtonsPage {
  // Six specimens, in the same order as kStates in Draw.
  VX_Button icon[6] = {};
  VX_Button captioned[5] = {};
  VX_Button live = {};
  BITMAP *bar = nullptr;
  // Kept in the page, so the count survives from frame to frame until the page is turned.
  int presses = 0;

  bool Open() {
    // A separator needs a picture: a thin upright bar.
    bar = create_bitmap(VX_GLYPH_SIZE, VX_GLYPH_SIZE);
    if (!bar) return false;
    clear_to_color(bar, VX_ColMask);
    rectfill(bar, 8, 1, 9, 16, VX_ColButtonDark);
    static const char *const kGlyphs[] = {"yes", "no", "question", "player"};
    // Each glyph name doubles as the caption. The buttons sit 100 pixels apart, at x 20, 120, 220
    // and 320.
    for (int i = 0; i < 4; i++) VX_CreateButton(&icon[i], kGlyphs[i], kGlyphs[i], 20 + 100 * i, 40, KEY_NONE);
    VX_CreateButtonEx(&icon[4], "Separator", bar, 420, 40, KEY_NONE, 1);
    VX_CreateButtonEx(&icon[5], "No glyph", nullptr, 520, 40, KEY_NONE, 0);
    // Button 3 is both disabled and, in Draw, hovered, which gives the "dis.+hover" specimen.
    icon[2].enabled = 0;
    icon[3].enabled = 0;

    VX_CreateButton(&captioned[0], "Ok", "yes", 20, 130, KEY_NONE);
    VX_SetButtonSize(&captioned[0], -1, -1);
    VX_CreateButton(&captioned[1], "Cancel", "cancel", 120, 130, KEY_ESC);
    // A fixed width of 100 with -1 for the height, between the all-automatic and all-fixed
    // specimens.
    VX_SetButtonSize(&captioned[1], 100, -1);
    VX_CreateButton(&captioned[2], "Tall and wide", "question", 260, 130, KEY_NONE);
    VX_SetButtonSize(&captioned[2], 160, 40);
    VX_CreateButton(&captioned[3], "Save", "yes", 460, 130, KEY_F2);
    VX_SetButtonSize(&captioned[3], -1, -1);
    VX_CreateButton(&captioned[4], "Disabled", "no", 600, 130, KEY_NONE);
    VX_SetButtonSize(&captioned[4], -1, -1);
    captioned[4].enabled = 0;

    VX_CreateButton(&live, "Press me", "player", 20, 300, KEY_SPACE);
    VX_SetButtonSize(&live, -1, -1);
    return true;
  }

  void Draw() {
    Background();
    const int th = TextH();
    Label(20, 8, "Icon buttons: normal, hovered (drawn pressed in), disabled, disabled and hovered,");
    Label(20, 8 + th + 2, "a separator, and one made without a glyph");
    static const char *const kStates[] = {"normal", "hovered", "disabled", "dis.+hover", "separator", "no glyph"};
    for (int i = 0; i < 6; i++) {
      VX_Button *b = &icon[i];
      if (i == 1 || i == 3) {
        // 9 pixels in from the corner puts the fake pointer inside the glyph. It is restored
        // before the label is drawn.
        PointerAt at(b->x + 9, b->y + 9);
        VX_DoButton(b);
      } else {
        VX_DoButton(b);
      }
      Label(b->x, b->y + VX_GLYPH_SIZE + 6, kStates[i]);
    }

    Label(20, 110, "Captioned buttons from VX_SetButtonSize; the hovered one shows its hint with the shortcut");
    for (int i = 0; i < 5; i++) {
      VX_Button *b = &captioned[i];
      if (i == 3) {
        // captioned[3] has the F2 shortcut, so its hint has a shortcut to show.
        PointerAt at(b->x + 5, b->y + 5);
        VX_DoButton(b);
      } else {
        VX_DoButton(b);
      }
      // Three lines, th + 2 apart, below each button report the sizes and offsets read back from
      // the button after it was drawn.
      VX_TextPrintf(VX_DoubleBuffer, b->x, b->y + b->height + 28, VX_ColShadow, "%d x %d", b->width, b->height);
      VX_TextPrintf(VX_DoubleBuffer, b->x, b->y + b->height + 28 + th + 2, VX_ColShadow, "icon +%d+%d",
                    b->icon_dx, b->icon_dy);
      VX_TextPrintf(VX_DoubleBuffer, b->x, b->y + b->height + 28 + 2 * (th + 2), VX_ColShadow, "text +%d+%d",
                    b->caption_dx, b->caption_dy);
    }
    Label(20, 240, "VX_SetButtonSize(-1, -1): caption width + 22 by the larger of text height + 2 and 20;");
    Label(20, 240 + th + 2, "icon and caption are centred as one group, 2 pixels apart.");

    Label(20, 280, "Live: click it, or press Space");
    // Runs with the real pointer and keys. Each frame it reports a press, the counter goes up by
    // one.
    if (VX_DoButton(&live)) presses++;
    VX_TextPrintf(VX_DoubleBuffer, live.x + live.width + 12, live.y + 6, VX_ColShadow, "pressed %d time(s)",
                  presses);
  }

  void Close() {
    for (VX_Button &b : icon) VX_DestroyButton(&b);
    for (VX_Button &b : captioned) VX_DestroyButton(&b);
    VX_DestroyButton(&live);
    // The bar is destroyed after every button, including the separator that draws it.
    destroy_bitmap(bar);
  }
};

// ---------------------------------------------------------------------------------------------
// Toolbars: plain, captioned, locked, rolled up, hanging off the edges, and over-wide buttons.

struct ToolbarsPage {
  // The enum doubles as the index into bars, and kCount sizes the array.
  enum { kPlain, kCaption, kLocked, kRolled, kOffLeft, kOffRight, kWide, kCount };
  VX_Toolbar bars[kCount] = {};

  static void AddThree(VX_Toolbar *t) {
    VX_AddToolbarButton(t, "Yes", "yes", KEY_NONE);
    VX_AddToolbarButton(t, "No", "no", KEY_NONE);
    VX_AddToolbarButton(t, "Help", "question", KEY_NONE);
  }

  bool Open() {
    VX_CreateToolbar(&bars[kPlain], 20, 40, 0);
    AddThree(&bars[kPlain]);

    VX_CreateToolbar(&bars[kCaption], 20, 110, 0);
    AddThree(&bars[kCaption]);
    VX_SetToolbarTitle(&bars[kCaption], "With a caption");
    VX_SetToolbarCaption(&bars[kCaption], "The caption sits right of the buttons");

    // The only toolbar made with 1 as the last argument, which is the locked specimen.
    VX_CreateToolbar(&bars[kLocked], 20, 180, 1);
    AddThree(&bars[kLocked]);
    VX_SetToolbarTitle(&bars[kLocked], "Locked, title held");

    VX_CreateToolbar(&bars[kRolled], 20, 250, 0);
    AddThree(&bars[kRolled]);
    VX_SetToolbarTitle(&bars[kRolled], "Rolled up: point at me");
    // Set directly after creation, so the bar starts rolled up without any pointer movement.
    bars[kRolled].roll_up = 1;

    VX_CreateToolbar(&bars[kOffLeft], 0, 320, 0);
    AddThree(&bars[kOffLeft]);
    VX_SetToolbarTitle(&bars[kOffLeft], "Partly off the left edge");
    // The position is overwritten after creation to put the bar 30 pixels past the left edge.
    bars[kOffLeft].x = -30;

    VX_CreateToolbar(&bars[kOffRight], 0, 390, 0);
    AddThree(&bars[kOffRight]);
    VX_SetToolbarTitle(&bars[kOffRight], "Partly off the right edge");
    // Leaves 90 pixels of the bar on screen, from the right edge.
    bars[kOffRight].x = SCREEN_W - 90;

    VX_CreateToolbar(&bars[kWide], 420, 40, 0);
    AddThree(&bars[kWide]);
    VX_SetToolbarTitle(&bars[kWide], "Captioned buttons");
    // Each button gets its captioned size, wider than the toolbar's button pitch, so neighbouring
    // buttons overlap.
    for (int i = 0; i < bars[kWide].button_count; i++) VX_SetButtonSize(&bars[kWide].buttons[i], -1, -1);
    return true;
  }

  void Draw() {
    Background();
    const int th = TextH();
    Label(20, 8, "Toolbars: drag the unlocked ones by the title bar;");
    Label(20, 8 + th + 2, "rest the pointer on a screen edge beside one to pull it back");
    {
      PointerAt at(bars[kPlain].x + 30, bars[kPlain].y + 4);  // hovering the title: the "Drag" hint
      VX_DoToolbar(&bars[kPlain]);
    }
    VX_DoToolbar(&bars[kCaption]);
    {
      // The button is held over the locked bar's title, which shows a press on a title that cannot
      // be dragged.
      PointerAt at(bars[kLocked].x + 30, bars[kLocked].y + 4, 1);
      VX_DoToolbar(&bars[kLocked]);
    }
    // Everything from kRolled through kWide runs with the real pointer. This relies on the enum
    // order.
    for (int i = kRolled; i < kCount; i++) VX_DoToolbar(&bars[i]);
    Label(420, 40 + th + 40, "Buttons wider than the 22-pixel");
    Label(420, 40 + th + 40 + th + 2, "pitch overlap. They run last to");
    Label(420, 40 + th + 40 + 2 * (th + 2), "first: the first lies on top.");
  }

  void Close() {
    for (VX_Toolbar &t : bars) VX_DestroyToolbar(&t);
  }
};

// ---------------------------------------------------------------------------------------------
// Edit fields: empty, focused with its cursor, scrolled, with label and count line, read only.

struct EditFieldsPage {
  // The enum names the specimens and indexes both texts and fields.
  enum { kEmpty, kFocused, kScrolled, kCounted, kReadOnly, kDigits, kCount };
  // Each field edits its own buffer in place. The buffers live in the page object, so they last as
  // long as the fields do.
  char texts[kCount][128] = {};
  VX_EditField fields[kCount] = {};

  bool Open() {
    static const struct {
      const char *text, *label;
      int y, width, max;
    } kFields[kCount] = {
        {"", "Empty", 40, 200, 40},
        {"Focused: type here, Tab moves on", "Focused, with the cursor", 100, 320, 60},
        {"A line far longer than its box, scrolled so that the cursor at its end stays in view",
         "Scrolled to the cursor", 160, 200, 120},
        {"Twelve chars", "With a count line", 220, 200, 30},
        {"Read only text is dimmed", "Read only", 300, 260, 40},
        {"12345", "Width from the limit (8 digits)", 360, -1, 8},
    };
    for (int i = 0; i < kCount; i++) {
      // Copies the starting text into the field's buffer, cutting it at 127 characters.
      std::snprintf(texts[i], sizeof texts[i], "%s", kFields[i].text);
      // kDigits passes -1 as the width, where the others give a fixed width. Its label calls it
      // the width taken from the limit.
      VX_CreateEditField(&fields[i], texts[i], kFields[i].label, 20, kFields[i].y, kFields[i].width, kFields[i].max);
    }
    fields[kCounted].show_count = 1;
    fields[kReadOnly].read_only = 1;
    // Gives the focus to the kFocused field, so its cursor shows on the first frame.
    VX_CurrentFocus = fields[kFocused].focus_id;
    return true;
  }

  void Draw() {
    Background();
    Label(20, 10, "Edit fields: click one or press Tab to move the focus; the cursor blinks with the tick");
    // Every field runs every frame. Clicks and Tab move the shared VX_CurrentFocus between them.
    for (VX_EditField &f : fields) VX_DoEditField(&f);
  }

  void Close() {
    for (VX_EditField &f : fields) VX_DestroyEditField(&f);
  }
};

// ---------------------------------------------------------------------------------------------
// List boxes: a selectable list with both bars and an offset, a word-wrapped document list.

constexpr const char *kDocument =
    "The document viewer wraps its text to the width of the list, less the width of the vertical scroll "
    "bar, breaking after the last blank that fits.\n\nAn empty line stays an empty row. "
    "Averyveryverylongwordwithoutanyblankisbrokenwhereitoverflowsthelineinstead.\n\n"
    "Lines of a file are read the same way, and a line that ends the text without a line feed is kept.";

struct ListsPage {
  VX_ListBox list = {};
  VX_ListBox document = {};
  VX_Button viewer = {};

  bool Open() {
    VX_CreateListBox(&list, 20, 40, 300, 10);
    static const char *const kGlyphs[] = {"yes", "no", "question", nullptr};
    char line[128];
    for (int i = 0; i < 24; i++) {
      // Rows 3, 8, 13, 18 and 23 (i = 2, 7, 12 ...) are the long ones that need the horizontal
      // bar.
      if (i % 5 == 2)
        std::snprintf(line, sizeof line, "Row %d is a long row that reaches beyond the right edge of the box", i + 1);
      else
        std::snprintf(line, sizeof line, "Row %d%s", i + 1, kGlyphs[i % 4] ? " (with a glyph)" : "");
      // Every fourth row (i = 3, 7, ...) has a null glyph and no "(with a glyph)" suffix.
      VX_AddListBoxItem(&list, line, kGlyphs[i % 4]);
    }
    // Adding a row resets both bars, so the view is set up after the last one.
    list.first = 3;
    list.selected = 5;
    list.horizontal_offset = 16;

    VX_CreateListBox(&document, 380, 40, 300, 12);
    // Set before the text is added, which makes this list a read-only viewer.
    document.selectable = 0;
    VX_AddTextToListBox(&document, kDocument);

    VX_CreateButton(&viewer, "Open the document viewer", "question", 380, 260, KEY_NONE);
    VX_SetButtonSize(&viewer, -1, -1);
    return true;
  }

  void Draw() {
    Background();
    Label(20, 8, "List box: selection, both bars,");
    Label(20, 18, "offset 16, rows with glyphs (kept,");
    Label(20, 28, "not drawn)");
    Label(380, 8, "Word-wrapped text, as the document");
    Label(380, 18, "viewer shows it");
    VX_DoListBox(VX_DoubleBuffer, &list);
    VX_DoListBox(VX_DoubleBuffer, &document);
    // Read back every frame, so the line follows the user's scrolling and selection.
    VX_TextPrintf(VX_DoubleBuffer, 20, 200, VX_ColShadow, "selected %d, first %d, offset %d", list.selected,
                  list.first, list.horizontal_offset);
    // Opened from inside Draw on the frame the button reports a press.
    if (VX_DoButton(&viewer)) VX_ViewDocument(kDocument, 0, "%s", "The document viewer");
  }

  void Close() {
    VX_DestroyListBox(&list);
    VX_DestroyListBox(&document);
    VX_DestroyButton(&viewer);
  }
};

// ---------------------------------------------------------------------------------------------
// Scroll bars: both directions at minimum, middle and maximum, a captioned one with its hint.

struct ScrollBarsPage {
  enum { kBars = 8 };
  // The bars hold pointers into this array, set in Open. Both live in the page object, so the
  // pointers stay valid until Close. The values 0, 50 and 100 are the minimum, middle and maximum
  // of the range 0 to 100.
  int values[kBars] = {0, 50, 100, 0, 50, 100, 64, 30};
  VX_ScrollBar bars[kBars] = {};

  bool Open() {
    for (int i = 0; i < 3; i++)
      VX_CreateScrollBar(&bars[i], nullptr, 20, 40 + 30 * i, 300, 12, 0, 100, 0, -1, &values[i], 20);
    for (int i = 0; i < 3; i++)
      VX_CreateScrollBar(&bars[3 + i], nullptr, 400 + 40 * i, 40, 12, 200, 0, 100, 1, -1, &values[3 + i], 20);
    VX_CreateScrollBar(&bars[6], "Volume", 20, 160, 300, 12, 0, 255, 0, -1, &values[6], 32);
    // The only bar given 40 in place of -1 before the value pointer, matching its "Fixed thumb"
    // caption.
    VX_CreateScrollBar(&bars[7], "Fixed thumb", 20, 230, 300, 12, 0, 100, 0, 40, &values[7], -1);
    return true;
  }

  void Draw() {
    Background();
    Label(20, 20, "Horizontal: minimum, middle, maximum");
    Label(400, 20, "Vertical: min, middle, max");
    Label(20, 145, "With a caption; the pointer rests on it");
    Label(20, 215, "A fixed 40-pixel thumb");
    Label(20, 290, "Hold the left button in a trough to move its thumb.");
    for (int i = 0; i < kBars; i++) {
      if (i == 6) {
        // 200 pixels along and 6 down puts the fake pointer on the middle of the 12-pixel-high
        // captioned bar.
        PointerAt at(bars[i].x + 200, bars[i].y + 6);
        VX_DoScrollBar(VX_DoubleBuffer, &bars[i]);
      } else {
        VX_DoScrollBar(VX_DoubleBuffer, &bars[i]);
      }
    }
  }

  void Close() {
    for (VX_ScrollBar &b : bars) VX_DestroyScrollBar(&b);
  }
};

// ---------------------------------------------------------------------------------------------
// Dialogs: the text dialog's frame drawn in place, and buttons opening the modal dialogs.

struct DialogsPage {
  // One byte more than VX_TEXT_DIALOG_MAX, for the terminator.
  char target[VX_TEXT_DIALOG_MAX + 1] = "Edit me";
  VX_TextDialog inline_dialog = {};
  VX_Button open[3] = {};
  // Kept between frames, so the last answer stays on screen until another dialog is answered.
  char answer[300] = "No dialog answered yet";

  bool Open() {
    VX_CreateTextDialog(&inline_dialog, target, "The text dialog, drawn in place of a frame:", 24);
    static const char *const kCaptions[] = {"Message box", "Yes or No", "Text input"};
    static const char *const kGlyphs[] = {"question", "yes", "player"};
    for (int i = 0; i < 3; i++) {
      VX_CreateButton(&open[i], kCaptions[i], kGlyphs[i], 20 + 150 * i, 150, KEY_NONE);
      VX_SetButtonSize(&open[i], 130, -1);
    }
    return true;
  }

  void Draw() {
    Background();
    // Only the results 1 and -1 change the answer. Any other value leaves it as it was.
    const int r = VX_DoTextDialog(&inline_dialog);
    if (r == 1) std::snprintf(answer, sizeof answer, "Text dialog: Ok, \"%s\"", target);
    if (r == -1) std::snprintf(answer, sizeof answer, "Text dialog: Cancel");
    Label(20, 120, "The modal dialogs dim the screen and run until answered:");
    // All three buttons run first. The else-if chain below then opens at most one dialog per
    // frame.
    for (int i = 0; i < 3; i++) VX_DoButton(&open[i]);
    Label(20, 190, answer);
    if (open[0].activated) {
      GalleryMessageBox();
      std::snprintf(answer, sizeof answer, "Message box: Ok");
    } else if (open[1].activated) {
      std::snprintf(answer, sizeof answer, "Yes or No: %s", GalleryYesNo() ? "Yes" : "No");
    } else if (open[2].activated) {
      // 25 bytes hold the 24 characters allowed and the terminator.
      char name[25] = "";
      const int ok = GalleryInputText(name, 24);
      std::snprintf(answer, sizeof answer, "Text input: %s \"%s\"", ok ? "Ok" : "Cancel", name);
      // After the modal input, the focus is handed back to the inline dialog's field.
      VX_CurrentFocus = inline_dialog.field.focus_id;
    }
  }

  void Close() { VX_DestroyTextDialog(&inline_dialog); for (VX_Button &b : open) VX_DestroyButton(&b); }
};

// ---------------------------------------------------------------------------------------------
// Drawing: bevels, panels, translucency, dimming, shadows, pointers and glyphs.

constexpr const char *kGlyphNames[] = {"player", "multiplayer", "question", "exit", "yes", "no", "cancel"};
// The number of glyph names, which sizes glyphs in DrawingPage.
constexpr int kGlyphCount = sizeof kGlyphNames / sizeof kGlyphNames[0];

struct DrawingPage {
  // A glyph that fails to load stays null. Draw and Close both check for it.
  BITMAP *glyphs[kGlyphCount] = {};
  BITMAP *arrow = nullptr;  // a sprite for the shadows: a wedge pointing up

  bool Open() {
    for (int i = 0; i < kGlyphCount; i++) glyphs[i] = VX_LoadGlyph(kGlyphNames[i]);
    arrow = create_bitmap(24, 32);
    if (!arrow) return false;
    clear_to_color(arrow, VX_ColMask);
    // The apex is at the top middle (12, 0), so an angle of 0 points the wedge up.
    triangle(arrow, 12, 0, 0, 31, 23, 31, VX_ColHighlight);
    rect(arrow, 10, 12, 13, 31, VX_ColBanner);
    return true;
  }

  // Draws 10-pixel columns that cycle through four colours. The last column can run up to 9 pixels
  // past x2: from 20 to 400, the last one covers 400 to 409.
  void Stripes(int x1, int y1, int x2, int y2) {
    const int colours[] = {VX_ColHighlight, VX_ColFieldFill, VX_ColBanner, VX_ColGreen};
    for (int i = 0; x1 + 10 * i <= x2; i++) rectfill(VX_DoubleBuffer, x1 + 10 * i, y1, x1 + 10 * i + 9, y2, colours[i % 4]);
  }

  void Draw() {
    BITMAP *b = VX_DoubleBuffer;
    Background();
    const int th = TextH();

    Label(20, 10, "Bevels, panels and boxes");
    VX_DrawBevel(b, 20, 30, 90, 70, VX_ColButtonLight, VX_ColButtonDark);
    VX_DrawBevel(b, 110, 30, 180, 70, VX_ColButtonDark, VX_ColButtonLight);
    VX_DrawFilledBevel(b, 200, 30, 270, 70, VX_ColTitleFace, VX_ColTitleLight, VX_ColTitleDark);
    VX_DrawRaisedPanel(b, 290, 30, 360, 70);
    VX_DrawTitledPanel(b, 380, 30, 520, 90, "Titled panel");
    // Unlike the bevels above, the sunken box takes a width and height, here 100 by th + 2.
    VX_DrawSunkenBox(b, 540, 30, 100, th + 2);
    VX_DrawTextCursor(b, 545, 31, VX_ColEditText);
    Label(20, 76, "raised");
    Label(110, 76, "sunken");
    Label(200, 76, "filled");
    Label(290, 76, "panel");
    Label(540, 46, "sunken box, cursor");
    Label(540, 60, "100% literal");

    Label(20, 100, "Translucent fills over stripes, and the dimmed screen");
    Stripes(20, 115, 400, 155);
    VX_FillTrans(b, 30, 120, 110, 150, VX_ColBanner);
    VX_FillTrans(b, 120, 120, 200, 150, VX_ColGreen);
    VX_FillTrans(b, 210, 120, 290, 150, VX_ColDim);
    VX_FillTrans(b, 300, 120, 390, 150, VX_ColHighlight);
    Stripes(420, 115, 640, 155);
    Label(430, 124, "VX_DarkenBitmap");
    // The sub-bitmap covers x 530 to 640 and y 115 to 155, the right part of the second stripes.
    // It draws into the buffer itself, so only that part is darkened. It is made and destroyed
    // each frame.
    if (BITMAP *part = create_sub_bitmap(b, 530, 115, 111, 41)) {
      VX_DarkenBitmap(part);
      destroy_bitmap(part);
    }

    Label(20, 170, "Drop shadows at angles 0, 32, 64 ... 224");
    rectfill(b, 20, 185, 780, 265, VX_ColFieldFill);
    for (int i = 0; i < 8; i++) {
      const int x = 30 + 90 * i;
      // Allegro angles run 256 to a turn, so steps of 32 are eighths of a turn.
      const unsigned char angle = static_cast<unsigned char>(32 * i);
      // The shadow is drawn before the sprite, so the wedge lies on top of it.
      VX_DrawShadow(b, arrow, x + 12, 200 + 12, angle);
      rotate_sprite(b, arrow, x, 200, itofix(angle));
    }

    Label(20, 280, "Pointers: arrow, vert, horiz, move, translucent sprite (pointer position marked)");
    rectfill(b, 20, 295, 560, 350, VX_ColListBack);
    // Loops over the pointer kinds from POINTER_ARROW to POINTER_MOVE, relying on their values
    // being consecutive.
    for (int kind = POINTER_ARROW; kind <= POINTER_MOVE; kind++) {
      const int x = 60 + 100 * kind, y = 320;
      // Marks the pointer position. The arrow's top-left is drawn there, and the other pointers
      // are centred on it.
      putpixel(b, x, y, VX_ColBanner);
      if (BITMAP *p = vx_pointer_bitmap(kind)) {
        if (kind == POINTER_ARROW)
          draw_sprite(b, p, x, y);
        else
          draw_sprite(b, p, x - p->w / 2, y - p->h / 2);
      }
    }
    // The first glyph, drawn with Allegro's translucent sprite call, is the last specimen in the
    // pointer row.
    if (glyphs[0]) draw_trans_sprite(b, glyphs[0], 460 - glyphs[0]->w / 2, 320 - glyphs[0]->h / 2);

    Label(20, 365, "Glyphs");
    for (int i = 0; i < kGlyphCount; i++) {
      const int x = 20 + 100 * i;
      if (glyphs[i]) draw_sprite(b, glyphs[i], x, 380);
      Label(x, 380 + VX_GLYPH_SIZE + 4, kGlyphNames[i]);
    }
  }

  void Close() {
    for (BITMAP *g : glyphs)
      if (g) destroy_bitmap(g);
    destroy_bitmap(arrow);
  }
};

// ---------------------------------------------------------------------------------------------
// Colours: every named colour of the scheme as a swatch with its name and value.

struct NamedColour {
  const char *name;
  const int *value;
};

// Holds addresses rather than values, so each frame shows the scheme as it stands when drawn.
constexpr NamedColour kColours[] = {
    {"VX_ColMask", &VX_ColMask},
    {"VX_ColShadow", &VX_ColShadow},
    {"VX_ColBanner", &VX_ColBanner},
    {"VX_ColHighlight", &VX_ColHighlight},
    {"VX_ColGreen", &VX_ColGreen},
    {"VX_ColDim", &VX_ColDim},
    {"VX_ColBarEmpty", &VX_ColBarEmpty},
    {"VX_ColViewerBack", &VX_ColViewerBack},
    {"VX_ColFieldFill", &VX_ColFieldFill},
    {"VX_ColFieldTop", &VX_ColFieldTop},
    {"VX_ColFieldBottom", &VX_ColFieldBottom},
    {"VX_ColEditText", &VX_ColEditText},
    {"VX_ColEditTextDimmed", &VX_ColEditTextDimmed},
    {"VX_ColButtonFace", &VX_ColButtonFace},
    {"VX_ColButtonFaceHot", &VX_ColButtonFaceHot},
    {"VX_ColButtonLight", &VX_ColButtonLight},
    {"VX_ColButtonDark", &VX_ColButtonDark},
    {"VX_ColButtonText", &VX_ColButtonText},
    {"VX_ColPanelFace", &VX_ColPanelFace},
    {"VX_ColPanelLight", &VX_ColPanelLight},
    {"VX_ColPanelDark", &VX_ColPanelDark},
    {"VX_ColHintBack", &VX_ColHintBack},
    {"VX_ColHintText", &VX_ColHintText},
    {"VX_ColScrollFace", &VX_ColScrollFace},
    {"VX_ColScrollLight", &VX_ColScrollLight},
    {"VX_ColScrollDark", &VX_ColScrollDark},
    {"VX_ColToolbarCaption", &VX_ColToolbarCaption},
    {"VX_ColToolbarTitle", &VX_ColToolbarTitle},
    {"VX_ColTitleFace", &VX_ColTitleFace},
    {"VX_ColTitleLight", &VX_ColTitleLight},
    {"VX_ColTitleDark", &VX_ColTitleDark},
    {"VX_ColTitleText", &VX_ColTitleText},
    {"VX_ColListBack", &VX_ColListBack},
    {"VX_ColListText", &VX_ColListText},
    {"VX_ColListFrameTop", &VX_ColListFrameTop},
    {"VX_ColListFrameBottom", &VX_ColListFrameBottom},
    {"VX_ColListSelBar", &VX_ColListSelBar},
    {"VX_ColListSelText", &VX_ColListSelText},
};

struct ColoursPage {
  bool Open() { return true; }
  void Draw() {
    BITMAP *b = VX_DoubleBuffer;
    Background();
    Label(20, 10, "The colour scheme (red, green, blue as the current colour depth keeps them)");
    // 38 colours at 13 a column fill three columns of 13, 13 and 12. For example, i = 14 lands at
    // x 280, y 70.
    const int rows = 13;
    const int count = sizeof kColours / sizeof kColours[0];
    for (int i = 0; i < count; i++) {
      const int x = 20 + 260 * (i / rows);
      const int y = 30 + 40 * (i % rows);
      const int c = *kColours[i].value;
      // The swatch fills the inside of the 40 by 30 bevel drawn next, leaving its one-pixel
      // border.
      rectfill(b, x + 1, y + 1, x + 39, y + 29, c);
      VX_DrawBevel(b, x, y, x + 40, y + 30, VX_ColButtonDark, VX_ColButtonLight);
      Label(x + 48, y + 6, kColours[i].name);
      // getr, getg and getb split the value by the current colour depth, so the numbers can differ
      // between depths.
      VX_TextPrintf(b, x + 48, y + 18, VX_ColShadow, "%d, %d, %d", getr(c), getg(c), getb(c));
    }
  }
  void Close() {}
};

}  // namespace

// The array order is the page order. main's 1-based argument and the nav title both count from it.
const GalleryPage GalleryPages[] = {
    {"Buttons", OpenPage<ButtonsPage>, DrawPage<ButtonsPage>, ClosePage<ButtonsPage>},
    {"Toolbars", OpenPage<ToolbarsPage>, DrawPage<ToolbarsPage>, ClosePage<ToolbarsPage>},
    {"Edit fields", OpenPage<EditFieldsPage>, DrawPage<EditFieldsPage>, ClosePage<EditFieldsPage>},
    {"Lists", OpenPage<ListsPage>, DrawPage<ListsPage>, ClosePage<ListsPage>},
    {"Scroll bars", OpenPage<ScrollBarsPage>, DrawPage<ScrollBarsPage>, ClosePage<ScrollBarsPage>},
    {"Dialogs", OpenPage<DialogsPage>, DrawPage<DialogsPage>, ClosePage<DialogsPage>},
    {"Drawing", OpenPage<DrawingPage>, DrawPage<DrawingPage>, ClosePage<DrawingPage>},
    {"Colours", OpenPage<ColoursPage>, DrawPage<ColoursPage>, ClosePage<ColoursPage>},
};
const int GalleryPageCount = sizeof GalleryPages / sizeof GalleryPages[0];

void GalleryMessageBox(void) { VX_MessageBox("A message box: one line of text and an Ok button"); }

int GalleryYesNo(void) { return VX_YesNo("Do you like this question?"); }

int GalleryInputText(char *buffer, int max_length) {
  return VX_InputText(buffer, max_length, "%s", "Your name, please:");
}

static void SetNavTitle(Gallery *g) {
  // Shows the page 1-based, for example "page 3 of 8: Edit fields".
  VX_SetToolbarTitle(&g->nav, "VX gallery, page %d of %d: %s", g->page + 1, GalleryPageCount,
                     GalleryPages[g->page].name);
}

int OpenGallery(Gallery *g, int page) {
  // In C++ the % of a negative number is negative, so the sum and second % wrap in both
  // directions. With 8 pages, -1 gives 7 and 8 gives 0.
  g->page = ((page % GalleryPageCount) + GalleryPageCount) % GalleryPageCount;
  g->state = GalleryPages[g->page].open();
  // The nav bar is made even when the page fails to open, so DrawGalleryFrame and CloseGallery can
  // always use it.
  VX_CreateToolbar(&g->nav, 0, SCREEN_H, 1);
  // The nav buttons are added in the order of the GALLERY_ values 0, 1 and 2, which main compares
  // the frame's result against.
  VX_AddToolbarButton(&g->nav, "Previous page", "no", kNavKeys[GALLERY_PREVIOUS]);
  VX_AddToolbarButton(&g->nav, "Next page", "yes", kNavKeys[GALLERY_NEXT]);
  VX_AddToolbarButton(&g->nav, "Quit", "exit", kNavKeys[GALLERY_QUIT]);
  VX_SetToolbarCaption(&g->nav, "%s", "Page Up / Page Down turn the page, Escape quits");
  SetNavTitle(g);
  return g->state != nullptr;
}

int TurnGalleryPage(Gallery *g, int page) {
  // The old page closes before the new one opens, so only one page's widgets exist at a time. A
  // page that had failed to open has nothing to close.
  if (g->state) GalleryPages[g->page].close(g->state);
  g->page = ((page % GalleryPageCount) + GalleryPageCount) % GalleryPageCount;
  g->state = GalleryPages[g->page].open();
  SetNavTitle(g);
  return g->state != nullptr;
}

int DrawGalleryFrame(Gallery *g) {
  // With no open page, the frame is cleared to the shadow colour so the nav bar can still turn the
  // page or quit.
  if (g->state)
    GalleryPages[g->page].draw(g->state);
  else
    clear_to_color(VX_DoubleBuffer, VX_ColShadow);
  return VX_DoToolbar(&g->nav);
}

void CloseGallery(Gallery *g) {
  if (g->state) GalleryPages[g->page].close(g->state);
  // Cleared so that a second CloseGallery does not close the page again.
  g->state = nullptr;
  VX_DestroyToolbar(&g->nav);
}
