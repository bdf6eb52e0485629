#pragma once
// Start-up shared by every command: data folder, log, preferences, the engine and its tables.

#include "app/Options.h"
#include "engine/core/Runtime.h"

#include <memory>

// Returns null (after printing why) when the engine cannot start.
std::unique_ptr<engine::Runtime> StartEngine(const Options& options, bool loadPreferences);
