#pragma once
// What a tutorial hint looks like: a small world-space panel with a line of text that floats above the
// player and turns to face the camera while it is shown. A listener switches its object on and off; a
// HUD can host the same text later by reading `text`.
//
//   {"type": "TutorialHint", "text": "Jump! (Space)", "label": "#label", "offset": [0, 2.8, 0]}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Text.h"

#include <string>

class TutorialHint : public engine::Component {
public:
    std::string text;
    engine::Ref<engine::Text> label;
    engine::Vector3 offset{0, 2.8f, 0};  // above the player's feet, in world units
    bool followPlayer = true;            // false: the panel stays where it was placed

    static void Describe(engine::Schema<TutorialHint>& s);

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Place();
    engine::Ref<engine::Transform> m_player;
};
