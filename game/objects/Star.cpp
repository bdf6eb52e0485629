/*
 * Tells the level score when the star is collected, and switches the star's object off if the
 * loaded score already has its flag set. The score is optional: without one, nothing is listened
 * to and collecting goes straight to the base class.
 */
#include "game/objects/Star.h"

#include "engine/assets/Schema.h"

#include "game/flow/LevelScore.h"
#include "game/misc/GameTags.h"

namespace KESTRELBAY::StrideKit {

void Star::Describe(engine::Schema<Star>& s) {
    s.Base<Collectable>();
    s.Field("index", &Star::index);
    s.Operation("Disable", &Star::Disable);
}

void Star::OnCreate() {
    Collectable::OnCreate();
    if (LevelScore* score = LevelScore::instance()) score->OnScoreLoaded.AddListener(this, &Star::OnScoreLoaded);
}

void Star::OnScoreLoaded() {
    LevelScore* score = LevelScore::instance();
    if (!score || index < 0) return;
    const StarFlags& flags = score->starFlags();
    // The flags may be absent or too few, so both are checked before reading: with three flags,
    // index 3 leaves the star in place.
    if (flags && static_cast<size_t>(index) < flags->size() && (*flags)[static_cast<size_t>(index)]) Disable();
}

void Star::Collect(Player& player) {
    if (LevelScore* score = LevelScore::instance()) score->CollectStar(index);
    Collectable::Collect(player);
}

void Star::Disable() { sceneObject().SetActive(false); }

// Unlike a coin, the star spins and floats as a whole.
void Star::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(GameTags::Optimizer)) return;
    EnableNamedComponent(sceneObject(), "Rotator");
    EnableNamedComponent(sceneObject(), "Floater");
}

}  // namespace KESTRELBAY::StrideKit
