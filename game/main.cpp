// Allegro's entry: the program is game_main (game/lifecycle.cpp).
#include "game/game.h"

#include <allegro.h>

int main(void) { return game_main(); }
END_OF_MAIN()
