// The modal dialogs: a message box, a yes/no question and a text input window. Each darkens the
// screen, keeps that picture as its backdrop and runs its own frame loop until answered.
#include "gui/vx.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One frame of a dialog: the caller has drawn the frame; pace it like every screen and show it.
void PresentFrame() {
  // vsync waits for the vertical retrace, so a dialog loop draws one frame per refresh instead of
  // spinning.
  vsync();
  VX_Present(POINTER_ARROW, nullptr);
}

// Runs a dimmed, centred toolbar over the screen until one of its buttons fires; returns its index.
int RunToolbarDialog(VX_Toolbar *bar) {
  // The toolbar is centred once, before its loop, and keeps that place while it runs.
  VX_CentreToolbar(bar);
  for (;;) {
    // The backdrop the caller saved in VX_InternalBackBuffer is copied in on every frame, so the
    // toolbar is drawn over the dimmed screen and never over its own previous frame.
    blit(VX_InternalBackBuffer, VX_DoubleBuffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
    const int r = VX_DoToolbar(bar);
    PresentFrame();
    // A negative result means no button fired this frame, and the loop goes on drawing until one
    // does.
    if (r >= 0) return r;
  }
}

}  // namespace

void VX_MessageBox(const char *format, ...) {
  va_list args;
  va_start(args, format);
  VX_MessageBoxV(format, args);
  va_end(args);
}

void VX_MessageBoxV(const char *format, va_list args) {
  // The screen is dimmed first, so the picture copied next becomes the dialog's dimmed backdrop.
  VX_DimScreen();
  blit(screen, VX_InternalBackBuffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
  char message[256];
  // vsnprintf writes at most 255 characters plus the terminator, so a longer message is cut short.
  vsnprintf(message, sizeof message, format, args);

  VX_Toolbar bar;
  VX_CreateToolbar(&bar, 0, 0, 0);
  VX_SetToolbarTitle(&bar, "! Message");
  // The message goes in as a "%s" argument, so any "%" it contains is printed as it is and not
  // read as a directive.
  VX_SetToolbarCaption(&bar, "%s", message);
  VX_AddToolbarButton(&bar, "Ok", "yes", KEY_ENTER);
  // Ok is the only button, at index 0, so the first press ends the box.
  while (RunToolbarDialog(&bar) != 0) {
  }
  VX_DestroyToolbar(&bar);
}

void VX_ReadErrorBox(const char *path) { VX_MessageBox("Error Reading \"%s\"!", path); }

int VX_YesNo(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int answer = VX_YesNoV(format, args);
  va_end(args);
  return answer;
}

int VX_YesNoV(const char *format, va_list args) {
  char question[128];
  // The question is formatted before the screen is dimmed and is cut at 127 characters.
  vsnprintf(question, sizeof question, format, args);
  VX_DimScreen();
  // This backdrop comes from the double buffer, while VX_MessageBoxV takes it from the screen.
  blit(VX_DoubleBuffer, VX_InternalBackBuffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);

  VX_Toolbar bar;
  VX_CreateToolbar(&bar, 0, 0, 0);
  VX_SetToolbarTitle(&bar, "Yes or No?");
  VX_SetToolbarCaption(&bar, "%s", question);
  VX_AddToolbarButton(&bar, "Yes", "yes", KEY_ENTER);
  // Yes is index 0 and answers to Enter; No is index 1 and answers to Escape.
  VX_AddToolbarButton(&bar, "No", "no", KEY_ESC);
  int answer;
  for (;;) {
    const int r = RunToolbarDialog(&bar);
    // Yes (index 0) gives 1 and No (index 1) gives 0; any other index keeps the dialog open.
    if (r == 0 || r == 1) {
      answer = r == 0;
      break;
    }
  }
  VX_DestroyToolbar(&bar);
  return answer;
}

void VX_CreateTextDialog(VX_TextDialog *d, char *target, const char *prompt, int max_length) {
  const int th = text_height(font);
  // The edit copy holds at most VX_TEXT_DIALOG_MAX characters, whatever the caller asks for.
  if (max_length > VX_TEXT_DIALOG_MAX) max_length = VX_TEXT_DIALOG_MAX;
  // A negative length is treated as 0, so the field accepts no characters.
  if (max_length < 0) max_length = 0;
  d->target = target;
  // The edit copy starts as the caller's text, cut to fit, or empty when there is no target; the
  // target stays untouched until Ok.
  std::snprintf(d->edit_copy, sizeof d->edit_copy, "%s", target ? target : "");
  d->x = d->y = 10;

  // The field sits two text rows and 6 pixels below the panel top, under its title and prompt; a
  // width of -1 lets the field size itself from max_length.
  VX_CreateEditField(&d->field, d->edit_copy, prompt, d->x + 10, d->y + 2 * th + 6, -1, max_length);
  // The panel is as wide as the widest of 450, the prompt plus 20 and the field plus 20; a
  // 300-pixel prompt gives 320, which is raised to 450.
  int least = text_length(font, prompt) + 20;
  if (least < 450) least = 450;
  d->width = d->field.width + 20;
  if (d->width < least) d->width = least;
  // With an 8-pixel font this gives 18 + 32 = 50 pixels.
  d->height = (th > 18 ? th : 18) + 4 * th;

  // A button that cannot be made stays zeroed: disabled, drawn blank, never firing.
  d->ok = VX_Button{};
  d->cancel = VX_Button{};
  VX_CreateButton(&d->ok, "Ok", "yes", 0, 0, KEY_ENTER);
  VX_CreateButton(&d->cancel, "Cancel", "cancel", 0, 0, KEY_ESC);
  VX_SetButtonSize(&d->ok, 100, -1);
  VX_SetButtonSize(&d->cancel, 100, -1);
  // The two 100-pixel buttons end 120 and 10 pixels from the right edge, with 10 pixels between
  // them, and both sit 5 pixels above the bottom.
  d->ok.x = d->x + d->width - 220;
  d->ok.y = d->y + d->height - d->ok.height - 5;
  d->cancel.x = d->x + d->width - 110;
  d->cancel.y = d->y + d->height - d->cancel.height - 5;

  // The new field takes the keyboard focus at once, so typing goes straight into it.
  VX_CurrentFocus = d->field.focus_id;
}

int VX_DoTextDialog(VX_TextDialog *d) {
  VX_DrawTitledPanel(VX_DoubleBuffer, d->x, d->y, d->x + d->width, d->y + d->height, "Edit Text String");
  VX_DoEditField(&d->field);
  VX_DoButton(&d->ok);
  VX_DoButton(&d->cancel);
  if (d->ok.activated) {
    // Only Ok writes the edited text back; Cancel and plain frames leave the target as it was.
    if (d->target) std::strcpy(d->target, d->edit_copy);
    return 1;
  }
  return d->cancel.activated ? -1 : 0;
}

void VX_DestroyTextDialog(VX_TextDialog *d) {
  VX_DestroyEditField(&d->field);
  VX_DestroyButton(&d->ok);
  VX_DestroyButton(&d->cancel);
}

int VX_InputText(char *buffer, int max_length, const char *prompt_format, ...) {
  va_list args;
  va_start(args, prompt_format);
  const int result = VX_InputTextV(buffer, max_length, prompt_format, args);
  va_end(args);
  return result;
}

int VX_InputTextV(char *buffer, int max_length, const char *prompt_format, va_list args) {
  if (max_length < 0) return 0;
  if (max_length > VX_TEXT_DIALOG_MAX) max_length = VX_TEXT_DIALOG_MAX;
  // calloc zero-fills one byte past max_length, so the string stays terminated even when strncpy
  // stops at max_length without writing a terminator.
  char *work = static_cast<char *>(std::calloc(max_length + 1, 1));
  if (!work) return 0;
  std::strncpy(work, buffer, max_length);

  char prompt[512];
  vsnprintf(prompt, sizeof prompt, prompt_format, args);

  // Emptying the key buffer keeps a key pressed earlier from answering the new dialog.
  clear_keybuf();
  VX_DimScreen();
  // The dialog keeps its own backdrop bitmap; if it cannot be made, the call returns 0 and leaves
  // the buffer unchanged.
  BITMAP *backdrop = create_bitmap(VX_DoubleBuffer->w, VX_DoubleBuffer->h);
  if (!backdrop) {
    std::free(work);
    return 0;
  }
  blit(VX_DoubleBuffer, backdrop, 0, 0, 0, 0, backdrop->w, backdrop->h);

  VX_TextDialog dialog;
  // The dialog edits the work copy, so the caller's buffer changes only when Ok is pressed.
  VX_CreateTextDialog(&dialog, work, prompt, max_length);
  int result = 0;
  for (;;) {
    blit(backdrop, VX_DoubleBuffer, 0, 0, 0, 0, backdrop->w, backdrop->h);
    const int r = VX_DoTextDialog(&dialog);
    PresentFrame();
    if (r == -1) break;
    if (r == 1) {
      // On Ok, VX_DoTextDialog has already copied the edit text into work, and that text now
      // reaches the caller.
      std::strcpy(buffer, work);
      result = 1;
      break;
    }
  }
  std::free(work);
  VX_DestroyTextDialog(&dialog);
  destroy_bitmap(backdrop);
  return result;
}
