#pragma once
// What a run does around the frames besides the frames themselves: input replay and recording,
// the per-frame trace, and the game's part of the report. The loops in Game.cpp call these.

#include "app/Options.h"
#include "engine/core/Runtime.h"

#include <nlohmann/json.hpp>

// After the start scene is loaded and before the first frame. False (after printing why) stops the run.
bool BeginRunExtras(const Options& options, engine::Runtime& runtime);
// After every frame.
void AfterFrameExtras(engine::Runtime& runtime);
// True once a replay has played its last step and the run has no --frames limit of its own.
bool RunExtrasFinished();
// After the last frame: finish recording and trace files. False when one could not be written.
bool EndRunExtras();
// The game's fields of the --report file (player, level, score).
void AddReportFields(nlohmann::ordered_json& report, engine::Runtime& runtime);
