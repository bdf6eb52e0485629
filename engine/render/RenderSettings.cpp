/*
 * Ties the settings to their names in scene data and picks the one component whose values apply.
 * The choice is made afresh on each call, so enabling a component or changing its priority counts
 * from the next one.
 */
#include "engine/render/RenderSettings.h"

#include "engine/assets/Schema.h"

namespace engine {

const std::vector<std::pair<const char*, FogMode>>& EnumTraits<FogMode>::entries() {
    static const std::vector<std::pair<const char*, FogMode>> k{{"Linear", FogMode::Linear},
                                                                {"Exponential", FogMode::Exponential},
                                                                {"ExponentialSquared", FogMode::ExponentialSquared}};
    return k;
}

// A field added to RenderEnvironment needs a line here as well to be read from a scene.
void RenderSettings::Describe(Schema<RenderSettings>& s) {
    s.Field("ambientColor", &RenderSettings::ambientColor);
    s.Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
    s.Field("fog", &RenderSettings::fog);
    s.Field("fogMode", &RenderSettings::fogMode);
    s.Field("fogColor", &RenderSettings::fogColor);
    s.Field("fogStartDistance", &RenderSettings::fogStartDistance);
    s.Field("fogEndDistance", &RenderSettings::fogEndDistance);
    s.Field("fogDensity", &RenderSettings::fogDensity);
    s.Field("skyTopColor", &RenderSettings::skyTopColor);
    s.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    s.Field("skyBottomColor", &RenderSettings::skyBottomColor);
    s.Field("sunSize", &RenderSettings::sunSize);
    s.Field("shadowDistance", &RenderSettings::shadowDistance);
    s.Field("shadowNearDistance", &RenderSettings::shadowNearDistance);
    s.Field("priority", &RenderSettings::priority);
}

// The id comparison makes the result independent of list order: priorities 0, 5, 5 with ids 3, 9,
// 7 pick 3, then 9, then 7.
RenderSettings* RenderSettings::active() {
    RenderSettings* first = nullptr;
    for (RenderSettings* r : s_enabled.items())
        if (r->isActiveAndEnabled() &&
            (!first || r->priority > first->priority || (r->priority == first->priority && r->instanceId() < first->instanceId())))
            first = r;
    return first;
}

const RenderEnvironment& RenderSettings::current() {
    static const RenderEnvironment k_defaults;
    // Returns the component's own base part, not a copy, so the reference lasts only as long as
    // the component.
    if (RenderSettings* r = active()) return *r;
    return k_defaults;
}

}  // namespace engine
