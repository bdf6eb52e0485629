/*
 * Registers the kit's selection and fence settings with the schema, and contains no logic that
 * applies them.
 */
#include "game/setpieces/KitPrefabVariator.h"

#include "engine/assets/Schema.h"

void KitPrefabVariator::Describe(engine::Schema<KitPrefabVariator>& s) {
    // The strings are the keys used in scene data, such as "selectedType" in the header's example.
    // A member can be renamed freely, but changing its string would cut it off from values already
    // saved.
    s.Field("selectedType", &KitPrefabVariator::selectedType);
    s.Field("selectedColor", &KitPrefabVariator::selectedColor);
    s.Field("selectedStyle", &KitPrefabVariator::selectedStyle);
    s.Field("selectedPillars", &KitPrefabVariator::selectedPillars);
    s.Field("types", &KitPrefabVariator::types);
    s.Field("partsInitialized", &KitPrefabVariator::partsInitialized);
    s.Field("headerLogo", &KitPrefabVariator::headerLogo);
    s.Field("typesSelector", &KitPrefabVariator::typesSelector);
    s.Field("isDynamicFence", &KitPrefabVariator::isDynamicFence);
    s.Field("fenceLength", &KitPrefabVariator::fenceLength);
    s.Field("fencePillarsFrequency", &KitPrefabVariator::fencePillarsFrequency);
    s.Field("fenceScaleMultiplier", &KitPrefabVariator::fenceScaleMultiplier);
    s.Field("myPs", &KitPrefabVariator::myPs);
}
