#pragma once
// The one target that UI buttons, authored events and collectables call; it reaches the level's
// singletons at call time and keeps no state besides the star decorations.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class LevelController : public engine::Component {
public:
    // One decoration per star, shown for collected stars.
    std::vector<engine::Ref<engine::SceneObject>> starsAnimations = std::vector<engine::Ref<engine::SceneObject>>(3);

    static void Describe(engine::Schema<LevelController>& s);

    virtual void Finish();
    virtual void Exit();
    // The argument is not used.
    virtual void ExitToLevelSelection(bool isShowLevelSelection);
    virtual void SkipLevel();
    virtual void Respawn(bool consumeRetries);
    virtual void Restart();
    virtual void AddCoins(int amount);
    virtual void CollectStar(int index);
    virtual void ConsolidateScore();
    virtual void Pause(bool value);
    // Shows decoration i when star i of the run is collected, hides it otherwise.
    void StarsAnimations();
};

}  // namespace KESTRELBAY::StrideKit
