#pragma once
// Fades and blocks a whole UI subtree at once: every Image and Text below is drawn with its colour's
// alpha multiplied by the alphas of the groups above it, and while a group is not interactable or does
// not block raycasts, pointer presses and keyboard or gamepad selection pass by its elements.
//
//   {"type": "CanvasGroup", "alpha": 1, "interactable": true, "blocksRaycasts": true}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void Describe(Schema<CanvasGroup>& s);

    // The product of the alphas of the enabled groups on `object` and above it (1 without any).
    static float GroupAlpha(const SceneObject& object);
    // False when an enabled group on `object` or above it blocks no raycasts.
    static bool ReceivesPointer(const SceneObject& object);
    // False when an enabled group on `object` or above it is not interactable.
    static bool AllowsInteraction(const SceneObject& object);
};

}  // namespace engine
