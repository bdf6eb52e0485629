#include "game/flow/LevelController.h"

#include "game/flow/LevelOutcomeStubs.h"
#include "game/flow/LevelScore.h"

ENGINE_REGISTER_COMPONENT(KESTRELBAY::StrideKit::LevelController, "LevelController")

namespace KESTRELBAY::StrideKit {

void LevelController::Finish() { LevelOutcomes::Finish(); }
void LevelController::Exit() { LevelOutcomes::Exit(); }
void LevelController::ExitToLevelSelection(bool) { LevelOutcomes::ExitToLevelSelection(); }
void LevelController::SkipLevel() { LevelOutcomes::SkipLevel(); }
void LevelController::Respawn(bool consumeRetries) { LevelOutcomes::Respawn(consumeRetries); }
void LevelController::Restart() { LevelOutcomes::Restart(); }
void LevelController::Pause(bool value) { LevelOutcomes::Pause(value); }

void LevelController::AddCoins(int amount) {
    if (LevelScore* score = LevelScore::instance()) score->SetCoins(score->coins() + amount);
}

void LevelController::CollectStar(int index) {
    if (LevelScore* score = LevelScore::instance()) score->CollectStar(index);
}

void LevelController::ConsolidateScore() {
    if (LevelScore* score = LevelScore::instance()) score->Consolidate();
}

void LevelController::StarsAnimations() {
    LevelScore* score = LevelScore::instance();
    if (!score) return;
    const StarFlags& stars = score->starFlags();
    for (std::size_t i = 0; i < starsAnimations.size(); ++i) {
        engine::SceneObject* decoration = starsAnimations[i].get();
        if (!decoration) continue;
        decoration->SetActive(i < stars->size() && (*stars)[i]);
    }
}

}  // namespace KESTRELBAY::StrideKit
