// The colour scheme every screen draws with. Values depend on the colour depth, so they are made
// after the graphics mode is set.
#include "gui/vx.h"

// These are Allegro colour values for the current depth. Each stays 0 until VX_InitColours fills
// it, so anything drawn earlier gets colour 0.
int VX_ColMask, VX_ColShadow, VX_ColBanner, VX_ColHighlight, VX_ColGreen, VX_ColDim;
int VX_ColBarEmpty, VX_ColViewerBack;
int VX_ColFieldFill, VX_ColFieldTop, VX_ColFieldBottom;
int VX_ColEditText, VX_ColEditTextDimmed;
int VX_ColButtonFace, VX_ColButtonFaceHot, VX_ColButtonLight, VX_ColButtonDark, VX_ColButtonText;
int VX_ColPanelFace, VX_ColPanelLight, VX_ColPanelDark;
int VX_ColHintBack, VX_ColHintText;
int VX_ColScrollFace, VX_ColScrollLight, VX_ColScrollDark;
int VX_ColToolbarCaption, VX_ColToolbarTitle;
int VX_ColTitleFace, VX_ColTitleLight, VX_ColTitleDark, VX_ColTitleText;
int VX_ColListBack, VX_ColListText, VX_ColListFrameTop, VX_ColListFrameBottom;
int VX_ColListSelBar, VX_ColListSelText;

void VX_InitColours(void) {
  // makecol packs for the colour depth current at the time of the call, so these values hold only
  // for that mode; VX_Init calls this after making its buffers.
  const int white = makecol(255, 255, 255);

  // In 8-bit modes colour 0 is Allegro's transparent index.
  const int depth = screen ? bitmap_color_depth(screen) : get_color_depth();
  VX_ColMask = depth == 8 ? 0 : makecol(255, 0, 255);
  VX_ColShadow = makecol(0, 0, 0);
  VX_ColBanner = makecol(0, 0, 240);
  VX_ColHighlight = makecol(255, 255, 0);
  VX_ColGreen = makecol(0, 255, 0);
  VX_ColDim = makecol(47, 47, 47);
  VX_ColBarEmpty = makecol(151, 151, 151);
  VX_ColViewerBack = makecol(129, 162, 255);
  VX_ColFieldFill = makecol(255, 255, 255);
  VX_ColFieldTop = makecol(0, 0, 0);
  VX_ColFieldBottom = makecol(212, 208, 200);
  VX_ColEditText = makecol(0, 0, 0);
  VX_ColEditTextDimmed = makecol(128, 128, 128);
  VX_ColButtonFace = makecol(147, 147, 147);
  VX_ColButtonFaceHot = makecol(55, 55, 255);
  VX_ColButtonLight = makecol(211, 211, 211);
  VX_ColButtonDark = makecol(107, 107, 107);
  VX_ColButtonText = makecol(0, 0, 0);
  // Panels share the button face and light edge, so any change to those button colours here
  // changes panels too.
  VX_ColPanelFace = VX_ColButtonFace;
  VX_ColPanelLight = VX_ColButtonLight;
  VX_ColPanelDark = makecol(107, 107, 107);
  VX_ColHintBack = white;
  VX_ColHintText = VX_ColShadow;
  VX_ColScrollFace = makecol(131, 131, 131);
  VX_ColScrollLight = makecol(179, 179, 179);
  VX_ColScrollDark = makecol(79, 79, 79);
  VX_ColToolbarCaption = makecol(35, 35, 35);
  VX_ColToolbarTitle = VX_ColHighlight;
  VX_ColTitleFace = makecol(3, 3, 255);
  VX_ColTitleLight = makecol(83, 83, 255);
  VX_ColTitleDark = makecol(3, 3, 131);
  VX_ColTitleText = white;
  VX_ColListBack = makecol(219, 219, 219);
  VX_ColListText = VX_ColShadow;
  VX_ColListFrameTop = makecol(111, 111, 111);
  VX_ColListFrameBottom = white;
  // The selection bar uses the list text colour and its text uses the list background, so a
  // selected row shows inverted.
  VX_ColListSelBar = VX_ColListText;
  VX_ColListSelText = VX_ColListBack;

  // Allegro's own dialog colours are set too, so its stock GUI matches the panel face and toolbar
  // caption.
  gui_bg_color = VX_ColPanelFace;
  gui_fg_color = VX_ColToolbarCaption;
}
