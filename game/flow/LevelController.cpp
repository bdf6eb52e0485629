/*
 * Forwards each call from buttons and authored events to the singleton that does the work: the
 * finisher, the respawner, the pauser or the score. The singleton is looked up on every call and
 * nothing is cached, so a call made while it is absent does nothing. Only the star decorations are
 * handled here, from the score's current flags.
 */
#include "game/flow/LevelController.h"

#include "engine/assets/Schema.h"

#include "game/flow/LevelFinisher.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelRespawner.h"
#include "game/flow/LevelScore.h"

namespace KESTRELBAY::StrideKit {

void LevelController::Finish() {
    if (LevelFinisher* f = LevelFinisher::instance()) f->Finish();
}
void LevelController::Exit() {
    if (LevelFinisher* f = LevelFinisher::instance()) f->Exit();
}
// The flag is left unnamed because the finisher's method takes none; the parameter stays so that
// callers can pass one.
void LevelController::ExitToLevelSelection(bool) {
    if (LevelFinisher* f = LevelFinisher::instance()) f->ExitToLevelSelection();
}
void LevelController::SkipLevel() {
    if (LevelFinisher* f = LevelFinisher::instance()) f->SkipLevel();
}
void LevelController::Respawn(bool consumeRetries) {
    if (LevelRespawner* r = LevelRespawner::instance()) r->Respawn(consumeRetries);
}
void LevelController::Restart() {
    if (LevelRespawner* r = LevelRespawner::instance()) r->Restart();
}
void LevelController::Pause(bool value) {
    if (LevelPauser* p = LevelPauser::instance()) p->Pause(value);
}

// Adds to the run's current total through the setter: 5 coins and an amount of 3 set 8. A negative
// amount lowers the total.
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
    // The decoration list is authored and may differ in length from the star array. A decoration
    // past the last star is hidden, and an empty slot is skipped without shifting the others.
    for (std::size_t i = 0; i < starsAnimations.size(); ++i) {
        engine::SceneObject* decoration = starsAnimations[i].get();
        if (!decoration) continue;
        decoration->SetActive(i < stars->size() && (*stars)[i]);
    }
}

// Operations are registered under quoted names apart from the C++ ones, so renaming a method does
// not rename what authored data refers to.
void LevelController::Describe(engine::Schema<LevelController>& s) {
    s.Field("starsAnimations", &LevelController::starsAnimations);
    s.Operation("Finish", &LevelController::Finish);
    s.Operation("Exit", &LevelController::Exit);
    s.Operation("ExitToLevelSelection", &LevelController::ExitToLevelSelection);
    s.Operation("SkipLevel", &LevelController::SkipLevel);
    s.Operation("Respawn", &LevelController::Respawn);
    s.Operation("Restart", &LevelController::Restart);
    s.Operation("AddCoins", &LevelController::AddCoins);
    s.Operation("CollectStar", &LevelController::CollectStar);
    s.Operation("ConsolidateScore", &LevelController::ConsolidateScore);
    s.Operation("Pause", &LevelController::Pause);
    s.Operation("StarsAnimations", &LevelController::StarsAnimations);
}

}  // namespace KESTRELBAY::StrideKit
