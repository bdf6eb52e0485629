/*
 * The constants are plain text that converts to the string the analytics senders take. Each value
 * equals its identifier, so renaming one alone breaks that match.
 */
#pragma once
// Names of the screen-opening analytics events.

struct ScreenOnBoarding {
    static constexpr const char* MainMenu_Opened = "MainMenu_Opened";
    static constexpr const char* ModeSelection_Opened = "ModeSelection_Opened";
    static constexpr const char* Tutorial_LevelSelection_Opened = "Tutorial_LevelSelection_Opened";
    static constexpr const char* Starter_LevelSelection_Opened = "Starter_LevelSelection_Opened";
    static constexpr const char* GamePlay_Opened = "GamePlay_Opened";
};
