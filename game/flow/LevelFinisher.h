#pragma once
// Completes, leaves or skips the level. Finishing shows the complete panel, records the run a
// moment later (next level opened first when unlockNextLevel is set) and saves the slot; the panel's
// buttons decide what follows. Leaving waits loadingDelay and loads exitScene, the level selection.

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

#include <string>

namespace KESTRELBAY::StrideKit {

class UIAnimator;

class LevelFinisher : public Singleton<LevelFinisher> {
public:
    engine::Event<> OnFinish;
    engine::Event<> OnExit;
    bool unlockNextLevel = false;
    std::string nextScene;
    std::string exitScene;
    float loadingDelay = 1.f;
    engine::Ref<UIAnimator> CompletePanel;

    static void Describe(engine::Schema<LevelFinisher>& s);

    virtual void Finish();
    virtual void Exit();
    virtual void ExitToLevelSelection();
    // Opens the next level and leaves, without saving: the rewarded video's reward.
    virtual void SkipLevel();

protected:
    virtual engine::Sequence FinishRoutine();
    virtual engine::Sequence ExitRoutine();
};

}  // namespace KESTRELBAY::StrideKit
