/*
 * Ends a level by finishing, leaving or skipping it. Finishing and leaving are sequences that lock
 * play first and act after loadingDelay; starting either one stops what was still waiting, so the
 * last call wins. Leaving from the last tutorial level also moves the game on to the next mode and
 * its save slot, while the exit is still waiting.
 */
#include "game/flow/LevelFinisher.h"

#include "game/ghost/GhostRecorder.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameLoader.h"
#include "game/flow/GameSaver.h"
#include "game/flow/LevelAnalytics.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelScore.h"
#include "game/ui/UIAnimator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void LevelFinisher::Finish() {
    StopAllSequences();
    StartSequence(FinishRoutine());
}

void LevelFinisher::Exit() {
    StopAllSequences();
    StartSequence(ExitRoutine());
}

engine::Sequence LevelFinisher::FinishRoutine() {
    LevelPauser::LockPlay();
    // The clock stops before the wait, so loadingDelay is not added to the run's time.
    if (LevelScore* score = LevelScore::instance()) score->stopTime = true;
    GhostRecorder::OnLevelFinished();
    if (UIAnimator* panel = CompletePanel.get()) {
        panel->sceneObject().SetActive(true);
        panel->Show();
    }
    co_await engine::WaitForSeconds{loadingDelay};
    // The unlock comes before the score is consolidated, so that the save made there includes the
    // opened level.
    if (unlockNextLevel)
        if (Game* game = Game::instance()) game->UnlockNextLevel();
    if (LevelScore* score = LevelScore::instance()) score->Consolidate();
    OnFinish.Invoke();
    SendLevelEvents("_levelcomplete_");
}

engine::Sequence LevelFinisher::ExitRoutine() {
    LevelPauser::LockPlay();
    co_await engine::WaitForSeconds{loadingDelay};
    if (GameLoader* loader = GameLoader::instance()) loader->Load(exitScene);
    else engine::Log::Error("LevelFinisher: no GameLoader to load \"" + exitScene + "\" with");
    // Raised even when no loader was found, so listeners cannot take it as proof that a scene is
    // loading.
    OnExit.Invoke();
}

void LevelFinisher::ExitToLevelSelection() {
    Exit();
    Game* game = Game::instance();
    if (!game || game->CurrentMode != TUTORIAL) return;
    // With 5 tutorial levels, index 3 returns here and index 4 goes on. The cast keeps an empty
    // list at -1 instead of wrapping to a huge unsigned value.
    if (game->GetCurrentLevelIndex() < static_cast<int>(game->Currentlevels().size()) - 1) return;
    // On into the next mode, with that mode's own slot loaded: slot n holds mode n, so the next save
    // must not land in the tutorial's slot.
    game->CurrentMode = STARTER;
    game->CurrentLevelNumber = 0;
    if (GameSaver* saver = GameSaver::instance()) {
        if (auto data = saver->Load(STARTER)) {
            game->LoadState(STARTER, *data);
            return;
        }
    }
    // Without loaded STARTER data the game must not stay tied to the tutorial's slot, or a later
    // save would write there.
    game->ForgetLoadedSlot();
    engine::Log::Warning("The STARTER slot could not be read; its progress is not saved until it is entered from the mode screen");
}

void LevelFinisher::SkipLevel() {
    // The unlock must come first, because the next call may change the current mode and the level
    // number.
    if (Game* game = Game::instance()) game->UnlockNextLevel();
    ExitToLevelSelection();
}

void LevelFinisher::Describe(engine::Schema<LevelFinisher>& s) {
    s.Event("OnFinish", &LevelFinisher::OnFinish);
    s.Event("OnExit", &LevelFinisher::OnExit);
    s.Field("unlockNextLevel", &LevelFinisher::unlockNextLevel);
    s.Field("nextScene", &LevelFinisher::nextScene);
    s.Field("exitScene", &LevelFinisher::exitScene);
    s.Field("loadingDelay", &LevelFinisher::loadingDelay);
    s.Field("CompletePanel", &LevelFinisher::CompletePanel);
    s.Operation("Finish", &LevelFinisher::Finish);
    s.Operation("Exit", &LevelFinisher::Exit);
    s.Operation("ExitToLevelSelection", &LevelFinisher::ExitToLevelSelection);
    s.Operation("SkipLevel", &LevelFinisher::SkipLevel);
}

}  // namespace KESTRELBAY::StrideKit
