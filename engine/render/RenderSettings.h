#pragma once
// The look of a scene's surroundings: ambient light, fog, the sky, and how far shadows reach. Of the
// enabled ones, the one with the highest priority counts, the first created on a tie: a level can
// carry its own, above the scene's, and so choose its palette. Without any the defaults below apply.
//
//   {"type": "RenderSettings", "ambientColor": "#9DB4CC", "ambientGroundColor": "#6B6150",
//    "fog": true, "fogMode": "Linear", "fogColor": "#CFE3EE", "fogStartDistance": 40, "fogEndDistance": 180,
//    "fogDensity": 0.01, "skyTopColor": "#3F7FCB", "skyHorizonColor": "#CFE3EE", "skyBottomColor": "#6F8BA8",
//    "sunSize": 2, "shadowDistance": 35, "shadowNearDistance": 22, "priority": 0}
//
// fogStart/EndDistance apply to Linear fog, fogDensity to Exponential and ExponentialSquared. The sky
// runs from skyHorizonColor up to skyTopColor and down to skyBottomColor; with fog on, the horizon melts
// into fogColor, and fogged surfaces fade into the sky behind them. sunSize is the angular radius of
// the sun's disc in degrees (0: no disc). Shadows are sharpest within shadowNearDistance of the camera
// and reach out to shadowDistance.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/ComponentSet.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

template <>
struct EnumTraits<FogMode> {
    static const std::vector<std::pair<const char*, FogMode>>& entries();
};

struct RenderEnvironment {
    Color ambientColor{0.62f, 0.70f, 0.80f, 1.f};        // light from the sky side
    Color ambientGroundColor{0.42f, 0.39f, 0.34f, 1.f};  // light bounced up from the ground
    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.80f, 0.88f, 0.93f, 1.f};
    float fogStartDistance = 45.f;
    float fogEndDistance = 220.f;
    float fogDensity = 0.01f;
    Color skyTopColor{0.28f, 0.52f, 0.84f, 1.f};
    Color skyHorizonColor{0.80f, 0.88f, 0.93f, 1.f};
    Color skyBottomColor{0.44f, 0.55f, 0.67f, 1.f};
    float sunSize = 2.f;
    float shadowDistance = 35.f;      // the shadow maps spread over this much of the view: shorter is sharper
    float shadowNearDistance = 22.f;  // the sharper near cascade reaches this far (at most shadowDistance)
};

class RenderSettings : public Component, public RenderEnvironment {
public:
    int priority = 0;

    static void Describe(Schema<RenderSettings>& s);

    // The enabled settings of highest priority (the first created of those); the defaults when there are none.
    static const RenderEnvironment& current();
    static RenderSettings* active();

protected:
    void OnEnable() override { s_enabled.Add(this); }
    void OnDisable() override { s_enabled.Remove(this); }

public:
    ~RenderSettings() override { s_enabled.Remove(this); }

private:
    static inline ComponentSet<RenderSettings> s_enabled;
};

}  // namespace engine
