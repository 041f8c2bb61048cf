// The document viewer: a full-screen, blocking reader for a help text, a word-wrapped list box
// below a locked toolbar whose only button is "Done".
#include "gui/vx.h"

#include <cstdarg>
#include <cstdio>

void VX_ViewDocument(const char *source, int is_file, const char *caption_format, ...) {
  va_list args;
  va_start(args, caption_format);
  VX_ViewDocumentV(source, is_file, caption_format, args);
  va_end(args);
}

void VX_ViewDocumentV(const char *source, int is_file, const char *caption_format, va_list args) {
  char caption[256];
  vsnprintf(caption, sizeof caption, caption_format, args);
  const int th = text_height(font);
  VX_ListBox list;
  VX_CreateListBox(&list, 5, th + 26, SCREEN_W - 10, (SCREEN_H - (th + 26)) / (th + 1));
  list.selectable = 0;
  if (is_file) {
    if (!VX_LoadFileToListBox(&list, source)) {
      VX_ReadErrorBox(source);
      VX_DestroyListBox(&list);
      return;
    }
  } else {
    VX_AddTextToListBox(&list, source);
  }

  VX_Toolbar bar;
  VX_CreateToolbar(&bar, 0, 0, 1);
  VX_AddToolbarButton(&bar, "Done", "yes", KEY_ENTER);
  VX_SetToolbarTitle(&bar, "%s", caption);

  // The toolbar is drawn after the list and covers its top 4 pixels. Scrolling is by the bars only.
  for (bool done = false; !done;) {
    clear_to_color(VX_DoubleBuffer, VX_ColViewerBack);
    VX_DoListBox(VX_DoubleBuffer, &list);
    done = VX_DoToolbar(&bar) == 0;
    vsync();
    VX_Present(POINTER_ARROW, nullptr);
  }
  VX_DestroyListBox(&list);
  VX_DestroyToolbar(&bar);
}
