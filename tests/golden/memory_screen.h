// A "screen" that is a plain memory bitmap: Allegro's screen and its graphics driver record point
// at it, so every screen of the program draws, dims and presents exactly as it does in a window,
// at any colour depth, without a window or a round trip to the X server.
//
// vsync is where the program waits for the display, once per frame of every loop, the modal ones
// included. Here it is the place to look at the last presented frame and to work the keys, which
// is how a test gets a blocking dialog's picture and then answers it.
#ifndef TESTS_GOLDEN_MEMORY_SCREEN_H
#define TESTS_GOLDEN_MEMORY_SCREEN_H

#include <allegro.h>

namespace golden {

// Sets the colour depth with the pixel layout of a common X server (red in the high bits), the
// default palette in 8-bit mode, and a w by h memory screen. Needs install_allegro.
bool OpenMemoryScreen(int depth, int w, int h);
void CloseMemoryScreen();

// From now on the `capture_at`-th vsync copies the screen (the frame presented just before it),
// and from then on `answer_key` goes up and down every few frames until the loop ends.
// A loop that has not ended 400 frames later stops the program: it would never answer.
void ArmDialogScript(int capture_at, int answer_key);
// The captured frame (null until captured); the script is disarmed.
BITMAP *TakeCapture();

}  // namespace golden

#endif
