/*
 * Runs the failure of a level as one timed sequence: play is locked and the clock stopped at once,
 * the panel is shown, and after loadingDelay the run is recorded, listeners are told and the event
 * is sent.
 */
#include "game/flow/LevelFailed.h"

#include "engine/assets/Schema.h"

#include "game/flow/LevelAnalytics.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelScore.h"
#include "game/ui/UIAnimator.h"

namespace KESTRELBAY::StrideKit {

// A second call during the wait drops the first sequence and starts over, so the run is recorded
// once.
void LevelFailed::FailedLevel() {
    StopAllSequences();
    StartSequence(FinishRoutine());
}

engine::Sequence LevelFailed::FinishRoutine() {
    LevelPauser::LockPlay();
    if (LevelScore* score = LevelScore::instance()) score->stopTime = true;
    if (UIAnimator* panel = FailedPanel.get()) {
        panel->sceneObject().SetActive(true);
        panel->Show();
    }
    co_await engine::WaitForSeconds{loadingDelay};
    // The score is looked up again because it may have gone during the wait.
    if (LevelScore* score = LevelScore::instance()) score->Consolidate();
    OnFinish.Invoke();
    SendLevelEvents("_levelfailed_");
}

void LevelFailed::Describe(engine::Schema<LevelFailed>& s) {
    s.Event("OnFinish", &LevelFailed::OnFinish);
    s.Event("OnExit", &LevelFailed::OnExit);
    s.Field("FailedPanel", &LevelFailed::FailedPanel);
    s.Field("RevivePanel", &LevelFailed::RevivePanel);
    s.Field("SkipLevelButton", &LevelFailed::SkipLevelButton);
    s.Field("loadingDelay", &LevelFailed::loadingDelay);
    s.Operation("FailedLevel", &LevelFailed::FailedLevel);
    s.Operation("ShowSkippButton", &LevelFailed::ShowSkippButton);
}

}  // namespace KESTRELBAY::StrideKit
