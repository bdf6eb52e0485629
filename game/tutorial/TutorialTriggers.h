#pragma once
// A tutorial zone: the player entering or leaving it raises the scene-wide level trigger event with the
// zone's kind (entering and leaving are not told apart; the listeners toggle).
//
//   {"type": "TutorialTriggers", "triggerType": "JUMP"}   with a trigger collider
//
// Subscribers: the hint listeners (TutorialTriggerListner) and the sound settings component, which
// plays its notification sound on every raise: it subscribes to levelTriggerEvent when enabled and
// unsubscribes when disabled, like the listeners do.

#include "game/tutorial/TriggerTypes.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"

using LevelTriggerEvent = engine::Event<TriggerTypes>;

class TutorialTriggers : public engine::Component {
public:
    TriggerTypes triggerType = TriggerTypes::NONE;
    // Lives for the whole run, outside any scene; subscribers are skipped once their owner is destroyed.
    static inline LevelTriggerEvent levelTriggerEvent;

    static void Describe(engine::Schema<TutorialTriggers>& s);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void Raise();
};
