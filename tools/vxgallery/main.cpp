// vxgallery: shows the toolkit's gallery pages in an 800 x 600 window. Run it from the run folder,
// where "vuri.dat" is. An optional argument names the page to start on (1 ...).
#include "tools/vxgallery/gallery.h"

#include <allegro.h>

#include <cstdlib>

int main(int argc, char **argv) {
  if (allegro_init() != 0) return 1;
  install_timer();
  install_keyboard();
  if (install_mouse() < 0) {
    allegro_message("vxgallery: no mouse was found");
    return 1;
  }
  const int depth = desktop_color_depth();
  set_color_depth(depth >= 15 ? depth : 32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) != 0) {
    allegro_message("vxgallery: unable to open an 800 by 600 window: %s", allegro_error);
    return 1;
  }
  set_window_title("VX gallery");
  if (!VX_Init(30)) return 1;

  Gallery g;
  const int first = argc > 1 ? std::atoi(argv[1]) - 1 : 0;
  if (!OpenGallery(&g, first)) VX_LogError("vxgallery: unable to open page %d", first + 1);
  for (bool quit = false; !quit;) {
    const int action = DrawGalleryFrame(&g);
    vsync();
    VX_Present(POINTER_ARROW, nullptr);
    if (action == GALLERY_PREVIOUS || action == GALLERY_NEXT) {
      if (!TurnGalleryPage(&g, g.page + (action == GALLERY_NEXT ? 1 : -1)))
        VX_LogError("vxgallery: unable to open page %d", g.page + 1);
    }
    quit = action == GALLERY_QUIT;
  }
  CloseGallery(&g);
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  VX_Shutdown();
  return 0;
}
END_OF_MAIN()
