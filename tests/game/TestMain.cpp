// The game's test executable: every class of the game registered before any test loads a scene.

#include "game/GameClasses.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    RegisterGameClasses();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
