#pragma once
// The failure of a level: the failed panel, and a moment later the run recorded and saved like a
// finished one. The panel's buttons decide what follows.

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

class UIAnimator;

class LevelFailed : public Singleton<LevelFailed> {
public:
    engine::Event<> OnFinish;
    engine::Event<> OnExit;
    engine::Ref<UIAnimator> FailedPanel;
    engine::Ref<UIAnimator> RevivePanel;
    engine::Ref<engine::SceneObject> SkipLevelButton;
    float loadingDelay = 1.f;

    static void Describe(engine::Schema<LevelFailed>& s);

    virtual void FailedLevel();
    void ShowSkippButton() {}

protected:
    virtual engine::Sequence FinishRoutine();
};

}  // namespace KESTRELBAY::StrideKit
