#pragma once
// Start-up shared by every command: data folder, log, preferences, the engine and its tables.

#include "app/Options.h"
#include "engine/core/Runtime.h"

#include <memory>

// Returns null (after printing why) when the engine cannot start.
std::unique_ptr<engine::Runtime> StartEngine(const Options& options, bool loadPreferences);
// Opens the sound output of a run with a window. The game calls it after its first frame is drawn:
// opening a driver (and finding that there is no sound card) costs more than building that frame.
void StartAudio(engine::Runtime& runtime);
