// A small program that shows each toolkit dialog and widget in a real window, one scene after
// another, for interact.sh to drive with xdotool. Every scene prints "READY <scene> ..." when it
// waits for the user and "RESULT <scene> ..." with what the user did.
#include "gui/vx.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::putchar('\n');
  std::fflush(stdout);
}

// A recognisable backdrop, so that a dialog's darkening shows.
void DrawBackdrop() {
  clear_to_color(VX_DoubleBuffer, makecol(0, 160, 0));
  textout_ex(VX_DoubleBuffer, font, "backdrop", 10, 10, makecol(255, 255, 255), -1);
}

void ShowFrame() {
  vsync();
  VX_Present(POINTER_ARROW, nullptr);
}

// Shows the backdrop until the given key has been seen down (the key that "opens" a dialog).
void WaitForKeyDown(int scancode) {
  while (!key[scancode]) {
    DrawBackdrop();
    ShowFrame();
  }
}

// Where a centred toolbar's button 0 lands, computed the way the toolbar lays itself out.
void CentredToolbar(const char *title, const char *caption, int buttons, int *x, int *y, int *width) {
  int w = 22 * buttons + 4 + text_length(font, caption) + 2;
  const int tw = text_length(font, title) + 6;
  if (tw > w) w = tw;
  *width = w;
  *x = (SCREEN_W - w) / 2;
  *y = (SCREEN_H - (text_height(font) + 30)) / 2;
}

// A reference picture of a toolbar caption, for comparison with a screenshot.
void SaveTextPicture(const char *path, const char *text, int fg, int bg) {
  BITMAP *bmp = create_bitmap(text_length(font, text), text_height(font));
  clear_to_color(bmp, bg);
  textout_ex(bmp, font, text, 0, 0, fg, -1);
  save_bitmap(path, bmp, nullptr);
  destroy_bitmap(bmp);
}

void SceneButton() {
  VX_Button b;
  VX_CreateButton(&b, "Fire", nullptr, 100, 100, KEY_NONE);
  VX_SetButtonSize(&b, 100, -1);
  Say("READY button %d %d %d %d", b.x, b.y, b.width, b.height);
  int fired = 0;
  while (!key[KEY_ESC]) {
    DrawBackdrop();
    if (VX_DoButton(&b)) Say("FIRED %d", ++fired);
    ShowFrame();
  }
  while (key[KEY_ESC]) rest(5);
  VX_DestroyButton(&b);
  Say("RESULT button fired=%d", fired);
}

void SceneYesNo(const char *scene, int opening_key) {
  WaitForKeyDown(opening_key);
  int x, y, w;
  CentredToolbar("Yes or No?", "Quit?", 2, &x, &y, &w);
  Say("READY %s %d %d", scene, x + 2, y + text_height(font) + 4);
  const int answer = VX_YesNo("Quit?");
  Say("RESULT %s %d", scene, answer);
}

void SceneInput(const char *scene, const char *initial) {
  char name[64];
  std::strcpy(name, initial);
  // The field shows at most the 24 characters it may hold, black on white.
  const std::string shown = std::string(initial).substr(0, 24);
  SaveTextPicture("expect-field.bmp", shown.empty() ? " " : shown.c_str(), VX_ColEditText, VX_ColFieldFill);
  WaitForKeyDown(KEY_SPACE);
  Say("READY %s", scene);
  const int ok = VX_InputText(name, 24, "%s: Enter your name", "Racer 1");
  Say("RESULT %s %d [%s]", scene, ok, name);
}

void SceneMessageBox() {
  WaitForKeyDown(KEY_SPACE);
  int x, y, w;
  CentredToolbar("! Message", "Hello 100% there", 1, &x, &y, &w);
  Say("READY msgbox %d %d %d", x, y, w);
  VX_MessageBox("Hello %s there", "100%");
  Say("RESULT msgbox closed");
}

void SceneViewer() {
  FILE *f = std::fopen("help.txt", "w");
  for (int i = 1; i <= 300; i++) std::fprintf(f, "Help line %d of the document.\n", i);
  std::fclose(f);
  WaitForKeyDown(KEY_SPACE);
  Say("READY viewer");
  VX_ViewDocument("help.txt", 1, "%s v%s Documentation", "Zibrace!", "1.3");
  Say("RESULT viewer closed");
}

void SceneMissingFile() {
  std::remove("zib.txt");
  const char *caption = "Error Reading \"zib.txt\"!";
  SaveTextPicture("expect-caption.bmp", caption, VX_ColToolbarCaption, VX_ColPanelFace);
  int x, y, w;
  CentredToolbar("! Message", caption, 1, &x, &y, &w);
  WaitForKeyDown(KEY_SPACE);
  Say("READY missing %d %d %d", x + 22 + 2, y + text_height(font) + 4, text_length(font, caption));
  VX_ViewDocument("zib.txt", 1, "%s v%s Documentation", "Zibrace!", "1.3");
  Say("RESULT missing returned");
}

// The shutdown notice would open a blocking box under X: print it for the script instead.
void PrintMessage(const char *text) { Say("MESSAGE %s", text); }

}  // namespace

int main(void) {
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return 1;
  install_timer();
  install_keyboard();
  set_keyboard_rate(900, 50);
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
    std::fprintf(stderr, "no graphics mode: %s\n", allegro_error);
    return 1;
  }
  install_mouse();
  system_driver->message = PrintMessage;
  if (!VX_Init(30)) return 1;
  Say("STARTED");

  SceneButton();
  SceneYesNo("yesno-enter", KEY_ENTER);
  SceneYesNo("yesno-escape", KEY_SPACE);
  SceneYesNo("yesno-click", KEY_SPACE);
  SceneInput("input-ok", "");
  SceneInput("input-cancel", "Keep me: 30 characters, not 24");  // longer than the 24 the dialog edits
  SceneMessageBox();
  SceneViewer();
  SceneMissingFile();

  VX_Shutdown();
  allegro_exit();
  Say("FINISHED");
  return 0;
}
END_OF_MAIN()
