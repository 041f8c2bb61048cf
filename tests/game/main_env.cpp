// Registers the shared window and play field for every game test.
#include "game_env.h"

static ::testing::Environment *const game_environment =
    ::testing::AddGlobalTestEnvironment(new gametest::GameEnvironment);
