/*
 * Turns player contact with a zone into an event carrying the zone's kind.
 */
#include "game/tutorial/TutorialTriggers.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

void TutorialTriggers::Describe(engine::Schema<TutorialTriggers>& s) {
    s.Field("triggerType", &TutorialTriggers::triggerType);
}

void TutorialTriggers::OnTriggerEnter(engine::Collider& other) {
    // Listeners toggle on each raise, so another collider getting through here would put them out
    // of step with the player.
    if (other.CompareTag(KESTRELBAY::StrideKit::GameTags::Player)) Raise();
}

void TutorialTriggers::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag(KESTRELBAY::StrideKit::GameTags::Player)) Raise();
}

void TutorialTriggers::Raise() {
    if (levelTriggerEvent.HasListeners()) levelTriggerEvent.Invoke(triggerType);
}
