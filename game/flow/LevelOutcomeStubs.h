#pragma once
// Stand-ins for the level's outcome sequences (finishing, failing, respawning, restarting, pausing)
// until their components exist. Each does the least that keeps a run sound, at once and without
// panels or fades, and says in the log what it did. The level controller and the level start call
// only these functions, so replacing their bodies is all it takes to switch to the real sequences.

namespace KESTRELBAY::StrideKit {

class Player;

namespace LevelOutcomes {

// Seconds between a death and the put-back.
inline constexpr float k_respawnDelay = 1.0f;

// Play locked: no pausing, the player's input off.
void LockPlay();

// Stops the clock, opens the next level, records the bests, saves and reports the completion.
void Finish();
// Stops play; leaving the scene is the scene loader's task, which is not here yet.
void Exit();
// Exit, and past the last tutorial level the current mode becomes STARTER.
void ExitToLevelSelection();
// Opens the next level without saving, then leaves for the level selection.
void SkipLevel();
// Stops the clock, records the bests, saves and reports the failure.
void FailedLevel();
// Spends a retry when asked (a death with none left fails the level) and, k_respawnDelay later, puts
// the player back at its respawn point.
void Respawn(bool consumeRetries);
// Loads the active scene again.
void Restart();
// Time scale 0 while paused, the game speed (AssistSettings::PlayTimeScale) otherwise; pausing only
// while allowed.
void Pause(bool value);

bool canPause();
void SetCanPause(bool value);
bool paused();

// Called by the level start with the scene's player: a death respawns it, spending a retry.
void WatchPlayer(Player& player);

}  // namespace LevelOutcomes
}  // namespace KESTRELBAY::StrideKit
