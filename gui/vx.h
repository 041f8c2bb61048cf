/*
 * VX: the game's immediate-mode GUI toolkit over Allegro 4.
 *
 * Every screen draws a whole frame into VX_DoubleBuffer and then calls VX_Present, which puts the
 * software mouse pointer and the hints queued during the frame on top and copies the frame to the
 * screen. Widgets follow one pattern: VX_Create* makes a record, VX_Do* is called once per frame to
 * draw it and report what the user did in that frame, VX_Destroy* frees it. Inside, every VX_Do*
 * is the same recipe: the widget's rectangle, the shared pointer step of gui/widget_input.h
 * (hovered, held), drawing, then the result.
 *
 * Ownership: the toolkit owns its two frame buffers, the pointer bitmaps, the hint queue and (in
 * 8-bit modes) Allegro's colour map. Widgets own copies of the texts given to them; text buffers a
 * widget edits stay their caller's. Glyphs and resource bitmaps handed out belong to the caller.
 *
 * Threads: Allegro's timer thread runs only the tick handler, which advances one atomic 8-bit
 * counter. Everything else here belongs to the main thread.
 *
 * Failures are written to "vxuierr.log" with VX_LogError; VX_Shutdown then tells the user once.
 */
#ifndef VX_H
#define VX_H

#include <allegro.h>
#include <stdarg.h>

/* ---- Core: buffers, present, colours, resources, timer, error log ---- */

extern BITMAP *VX_DoubleBuffer;       /* the frame being drawn */
extern BITMAP *VX_InternalBackBuffer; /* the modal dialogs' saved backdrop */

/* Resource datafiles searched by object name, the local one first. */
#define VX_RESOURCE_NAME_SIZE 256
extern char VX_LocalResourceFile[VX_RESOURCE_NAME_SIZE];
extern char VX_MainResourceFile[VX_RESOURCE_NAME_SIZE];

#define VX_LOG_FILE "vxuierr.log"

/* Pointer kinds for VX_Present. Any other value draws the arrow. */
#define POINTER_SPRITE_CENTRED (-3)
#define POINTER_SPRITE (-2)
#define POINTER_NONE (-1)
#define POINTER_ARROW 0
#define POINTER_VERT 1
#define POINTER_HORIZ 2
#define POINTER_MOVE 3

/* Colour scheme: full colour values of the current depth, set by VX_InitColours. */
extern int VX_ColMask, VX_ColShadow, VX_ColBanner, VX_ColHighlight, VX_ColGreen, VX_ColDim;
extern int VX_ColBarEmpty, VX_ColViewerBack;
extern int VX_ColFieldFill, VX_ColFieldTop, VX_ColFieldBottom;
extern int VX_ColEditText, VX_ColEditTextDimmed;
extern int VX_ColButtonFace, VX_ColButtonFaceHot, VX_ColButtonLight, VX_ColButtonDark, VX_ColButtonText;
extern int VX_ColPanelFace, VX_ColPanelLight, VX_ColPanelDark;
extern int VX_ColHintBack, VX_ColHintText;
extern int VX_ColScrollFace, VX_ColScrollLight, VX_ColScrollDark;
extern int VX_ColToolbarCaption, VX_ColToolbarTitle;
extern int VX_ColTitleFace, VX_ColTitleLight, VX_ColTitleDark, VX_ColTitleText;
extern int VX_ColListBack, VX_ColListText, VX_ColListFrameTop, VX_ColListFrameBottom;
extern int VX_ColListSelBar, VX_ColListSelText;

/* Focus table shared by edit fields: 256 slots, free (0) or taken (1). */
#define VX_FOCUS_SLOTS 256
extern unsigned char VX_FocusSlots[VX_FOCUS_SLOTS];
extern unsigned char VX_CurrentFocus;

int VX_Init(int rate);
void VX_Shutdown(void);
void VX_Present(signed char kind, BITMAP *sprite);
void VX_InitColours(void);
BITMAP *VX_GetResource(const char *name);
void VX_FixMaskColour(BITMAP *bmp);
void VX_SetTranslucency(int level);
void VX_DimScreen(void);
void VX_StartTimer(int rate);
void VX_StopTimer(void);
int VX_TimerPhase(int scale);
/* Every formatting function has a ...V twin taking a va_list; the variadic one only forwards. */
void VX_LogError(const char *format, ...) __attribute__((format(printf, 1, 2)));
void VX_LogErrorV(const char *format, va_list args) __attribute__((format(printf, 1, 0)));
int VX_ErrorsLogged(void); /* 1 when this run has written to the log */

/* ---- Texts ---- */

/* A copy in memory from malloc, for the caller to free; null when out of memory or text is null. */
char *VX_CopyText(const char *text);

/* ---- Drawing primitives ---- */

void VX_TextPrintf(BITMAP *bmp, int x, int y, int colour, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
void VX_TextPrintfV(BITMAP *bmp, int x, int y, int colour, const char *format, va_list args)
    __attribute__((format(printf, 5, 0)));
void VX_FillTrans(BITMAP *bmp, int x1, int y1, int x2, int y2, int colour);
void VX_DarkenBitmap(BITMAP *bmp);
int VX_MouseIn(int x1, int y1, int x2, int y2);
void VX_DrawBevel(BITMAP *bmp, int x1, int y1, int x2, int y2, int light, int dark);
void VX_DrawFilledBevel(BITMAP *bmp, int x1, int y1, int x2, int y2, int fill, int light, int dark);
void VX_DrawRaisedPanel(BITMAP *bmp, int x1, int y1, int x2, int y2);
void VX_DrawTitledPanel(BITMAP *bmp, int x1, int y1, int x2, int y2, const char *title);
void VX_DrawSunkenBox(BITMAP *bmp, int x, int y, int width, int height);
void VX_DrawTextCursor(BITMAP *bmp, int x, int y, int colour);
int VX_DigitsWidth(FONT *f, int count);

/* ---- Glyphs, angles and drop shadows ---- */

#define VX_GLYPH_SIZE 18
/* The glyph name that asks for a separator button; spelt so on purpose: callers pass this name. */
#define VX_SEPARATOR_GLYPH "seperator"

BITMAP *VX_LoadGlyph(const char *name);
void VX_MoveAlongAngle(double *x, double *y, double angle, double distance);
double VX_AngleTowards(double x1, double y1, double x2, double y2);
double VX_WrapAngle(double angle);
double VX_Percent(double value, double maximum);
void VX_RotatedSize(unsigned char angle, int width, int height, int *new_width, int *new_height);
void VX_DrawShadow(BITMAP *target, BITMAP *sprite, int x, int y, unsigned char angle);
/* Allegro's rotate_sprite (turned by angle about the sprite's centre, top-left of the unturned
 * box at x, y), safe for a position left of or above the target. */
void VX_DrawRotatedSprite(BITMAP *target, BITMAP *sprite, int x, int y, unsigned char angle);

/* ---- Hints: queued by widgets during a frame, drawn by VX_Present ---- */

typedef struct VX_Hint {
  char *text;
  int x;
  int y;
} VX_Hint;

extern VX_Hint *VX_Hints;
extern int VX_HintCount;

void VX_ShowHint(int x, int y, const char *format, ...) __attribute__((format(printf, 3, 4)));
void VX_ShowHintV(int x, int y, const char *format, va_list args) __attribute__((format(printf, 3, 0)));
void VX_DrawHint(BITMAP *target, int x, int y, const char *text);
void VX_DrawHints(BITMAP *target);
void VX_ClearHints(void);

/* ---- Widgets ---- */
/*
 * Every widget record below belongs to its caller; the texts, icons, views and arrays it points to
 * belong to the record and are released by its VX_Destroy*. Text buffers a widget edits or fills
 * (edit field text, the text dialog's target, a scroll bar's variable) stay the caller's. Widgets
 * read Allegro's mouse_x, mouse_y, mouse_b and key[] directly and run on the main thread only.
 */

#ifndef KEY_NONE
#define KEY_NONE (-1) /* a button without a keyboard shortcut */
#endif

/* -- Modal dialogs: blocking calls that run their own frame loop until answered. -- */

typedef struct VX_TextDialog VX_TextDialog; /* defined after the edit field and buttons it holds */

void VX_MessageBox(const char *format, ...) __attribute__((format(printf, 1, 2)));
void VX_MessageBoxV(const char *format, va_list args) __attribute__((format(printf, 1, 0)));
void VX_ReadErrorBox(const char *path);
int VX_YesNo(const char *format, ...) __attribute__((format(printf, 1, 2)));
int VX_YesNoV(const char *format, va_list args) __attribute__((format(printf, 1, 0)));
int VX_InputText(char *buffer, int max_length, const char *prompt_format, ...)
    __attribute__((format(printf, 3, 4)));
int VX_InputTextV(char *buffer, int max_length, const char *prompt_format, va_list args)
    __attribute__((format(printf, 3, 0)));
void VX_CreateTextDialog(VX_TextDialog *d, char *target, const char *prompt, int max_length);
int VX_DoTextDialog(VX_TextDialog *d); /* 1 = Ok, -1 = Cancel, 0 = not yet */
void VX_DestroyTextDialog(VX_TextDialog *d);

/* -- Toolbar: a floating window with a title bar, a row of icon buttons and a caption. -- */

typedef struct VX_Button VX_Button;

typedef struct VX_Toolbar {
  VX_Button *buttons; /* owned array, one element per added button */
  char *title;        /* owned */
  char *caption;      /* owned while has_caption is set */
  int x, y;
  int width;  /* recomputed by VX_LayoutToolbar */
  int height; /* text height + 30 */
  int button_count;
  unsigned char locked;
  unsigned char has_caption;
  unsigned char dragging;
  int drag_anchor_x, drag_anchor_y;
  unsigned char roll_up;    /* option: show only the title until the pointer touches it */
  unsigned char rolled_up;
  int home_x, home_y;       /* where an unrolling toolbar returns to */
} VX_Toolbar;

void VX_CreateToolbar(VX_Toolbar *t, int x, int y, int locked);
void VX_AddToolbarButton(VX_Toolbar *t, const char *caption, const char *glyph_name, int key);
void VX_AddToolbarButtonEx(VX_Toolbar *t, const char *caption, BITMAP *icon, int key, int separator);
void VX_SetToolbarTitle(VX_Toolbar *t, const char *format, ...) __attribute__((format(printf, 2, 3)));
void VX_SetToolbarTitleV(VX_Toolbar *t, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
void VX_SetToolbarCaption(VX_Toolbar *t, const char *format, ...) __attribute__((format(printf, 2, 3)));
void VX_SetToolbarCaptionV(VX_Toolbar *t, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
void VX_LayoutToolbar(VX_Toolbar *t);
void VX_CentreToolbar(VX_Toolbar *t);
int VX_DoToolbar(VX_Toolbar *t); /* index of the button activated in this call, else -1 */
void VX_DestroyToolbar(VX_Toolbar *t);

/* -- Buttons and key names -- */

#define BUTTON_ICON 0      /* icon only */
#define BUTTON_SEPARATOR 1 /* inert spacer */
#define BUTTON_CAPTIONED 2 /* icon and caption side by side */

struct VX_Button {
  int x, y;
  char *caption;  /* owned; null for a separator */
  BITMAP *icon;   /* owned 18 x 18 bitmap, drawn masked */
  int key;        /* shortcut scancode or KEY_NONE */
  char *key_name; /* owned copy of VX_KeyName(key); null without a shortcut */
  unsigned char enabled;
  unsigned char style;
  /* Shortcut state: seen up once first, then down, then up again = activation. */
  unsigned char key_release_first;
  unsigned char key_awaiting_release;
  unsigned char key_pressed;
  int width, height;
  int icon_dx, icon_dy;
  int caption_dx, caption_dy;
  unsigned char activated; /* result of the latest VX_DoButton */
};

int VX_CreateButtonEx(VX_Button *b, const char *caption, BITMAP *icon, int x, int y, int key, int separator);
int VX_CreateButton(VX_Button *b, const char *caption, const char *glyph_name, int x, int y, int key);
void VX_SetButtonSize(VX_Button *b, int width, int height);
int VX_DoButton(VX_Button *b);
void VX_DestroyButton(VX_Button *b);
const char *VX_KeyName(int key);

/* -- Text edit field and the focus table -- */

typedef struct VX_EditField {
  char *text; /* the caller's buffer, at least max_length + 1 bytes, edited in place */
  int x, y;
  int max_length;
  unsigned char focus_id;
  char *label; /* owned, or null */
  unsigned char show_count;
  unsigned char read_only;
  int width, height;
  int cursor; /* character index, 0 ... length */
  int scroll; /* first character shown */
  BITMAP *view; /* owned sub-bitmap of VX_DoubleBuffer over the box */
} VX_EditField;

void VX_CreateEditField(VX_EditField *f, char *text, const char *label, int x, int y, int width, int max_length);
void VX_DoEditField(VX_EditField *f);
void VX_DestroyEditField(VX_EditField *f);
int VX_AllocFocusId(void);
void VX_ReleaseFocusId(int id);
void VX_FocusNext(void);
void VX_InsertChar(char *s, int c, int pos);
void VX_DeleteChar(char *s, int pos);

/* The text input dialog's record (see the modal dialogs above). */
#define VX_TEXT_DIALOG_MAX 255 /* longest text the dialog edits */

struct VX_TextDialog {
  char *target; /* receives the edited text when Ok is chosen */
  char edit_copy[VX_TEXT_DIALOG_MAX + 1];
  int x, y;
  int width, height;
  VX_EditField field;
  VX_Button ok;
  VX_Button cancel;
};

/* -- Scroll bar: shows and sets the caller's integer (here because the list box holds two). -- */

typedef struct VX_ScrollBar {
  char *caption; /* owned, or null */
  int x, y;
  int width, height;
  int minimum, maximum;
  int *value; /* the caller's variable */
  unsigned char vertical;
  int thumb_size; /* pixels, or -1 to derive it from the page size */
  int page_size;  /* values visible at once, or -1 */
} VX_ScrollBar;

void VX_CreateScrollBar(VX_ScrollBar *b, const char *caption, int x, int y, int width, int height, int minimum,
                        int maximum, int vertical, int thumb_size, int *value, int page_size);
void VX_DoScrollBar(BITMAP *target, VX_ScrollBar *b);
void VX_DestroyScrollBar(VX_ScrollBar *b);

/* -- List box and document viewer -- */

typedef struct VX_ListBoxItem {
  char *text;    /* owned, without a trailing line feed */
  BITMAP *glyph; /* owned, or null; not drawn */
} VX_ListBoxItem;

typedef struct VX_ListBox {
  int count;
  int selected;
  int x, y;
  int width;
  int rows;
  int horizontal_offset; /* the horizontal bar's variable */
  int first;             /* the vertical bar's variable */
  VX_ListBoxItem *lines;
  VX_ScrollBar vertical_bar;
  VX_ScrollBar horizontal_bar;
  unsigned char has_horizontal_bar;
  unsigned char has_vertical_bar;
  unsigned char selectable;
  BITMAP *view; /* owned sub-bitmap of VX_DoubleBuffer over the box */
  unsigned char has_view;
  /* Private bookkeeping so that adding a line costs the same however many came before. */
  int capacity; /* elements allocated in lines */
  int measured; /* lines [0, measured) are included in widest */
  int widest;   /* largest text_length of those lines */
} VX_ListBox;

/* One wrapped line: character positions start ... end, both inclusive. */
typedef struct VX_LineSpan {
  int start, end;
} VX_LineSpan;

typedef struct VX_SpanList {
  VX_LineSpan *spans; /* owned by the list: free with VX_FreeSpans */
  int count;
  int capacity;
} VX_SpanList;

#define VX_SPAN_MAX 511 /* longest line a span may hold */

void VX_CreateListBox(VX_ListBox *l, int x, int y, int width, int rows);
void VX_AddListBoxItem(VX_ListBox *l, const char *text, const char *glyph_name);
void VX_AddTextToListBox(VX_ListBox *l, const char *text);
int VX_LoadFileToListBox(VX_ListBox *l, const char *path);
void VX_WrapText(VX_SpanList *spans, const char *text, FONT *f, int max_width);
void VX_FreeSpans(VX_SpanList *spans);
void VX_UpdateListBox(VX_ListBox *l);
void VX_DoListBox(BITMAP *target, VX_ListBox *l);
void VX_DestroyListBox(VX_ListBox *l);
void VX_ViewDocument(const char *source, int is_file, const char *caption_format, ...)
    __attribute__((format(printf, 3, 4)));
void VX_ViewDocumentV(const char *source, int is_file, const char *caption_format, va_list args)
    __attribute__((format(printf, 3, 0)));

#endif /* VX_H */
