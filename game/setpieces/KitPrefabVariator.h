#pragma once
// The variant chooser of a modular kit (fences, props), an authoring tool: it carries the selection and
// the fence settings in the scene, and `stride scene vary FILE` applies them to the kit's children
// (which type, colour, style and pillar variant is active; a dynamic fence's length and pillars). It
// does nothing while the game runs.
//
// A kit is a hierarchy: root -> type roots (named "[Type]...", or the root itself) -> colours ->
// styles. A dynamic fence's colour has two children instead: 0 holds the styles, 1 the pillar variants.
// Children named "[Ignore]..." among the colours keep their state.
//
//   {"type": "KitPrefabVariator", "selectedType": 1, "selectedColor": 0, "selectedStyle": 2,
//    "isDynamicFence": true, "fenceLength": 10, "fencePillarsFrequency": 2}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"

#include <vector>

class KitPrefabVariator : public engine::Component {
public:
    int selectedType = 0;
    int selectedColor = 0;
    int selectedStyle = 0;
    int selectedPillars = 0;
    std::vector<engine::Ref<engine::Transform>> types;
    bool partsInitialized = false;
    engine::Ref<engine::Texture> headerLogo;
    bool typesSelector = false;
    bool isDynamicFence = false;
    float fenceLength = 10;
    float fencePillarsFrequency = 2;
    float fenceScaleMultiplier = 18;
    engine::Ref<engine::ParticleSystem> myPs;

    static void Describe(engine::Schema<KitPrefabVariator>& s);
};
