#pragma once
// Shows and hides one hint object for one kind of tutorial zone: each matching raise of the level
// trigger event toggles the hint, and a hint just shown is hidden again 2 s later. So entering a zone
// shows the hint for at most 2 s, and leaving hides it at once if it is still up.
//
//   {"type": "TutorialTriggerListner", "triggerType": "JUMP", "triggerGameObject": "#jumpHint"}

#include "game/tutorial/TriggerTypes.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

class TutorialTriggerListner : public engine::Component {
public:
    TriggerTypes triggerType = TriggerTypes::NONE;
    engine::Ref<engine::SceneObject> triggerGameObject;
    bool myStatus = false;  // whether the hint is meant to be shown

    static constexpr float k_showSeconds = 2;

    static void Describe(engine::Schema<TutorialTriggerListner>& s);

    void TutorialListner(TriggerTypes type);
    void DisableObject();

protected:
    void OnEnable() override;
    void OnDisable() override;
};
