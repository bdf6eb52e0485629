#pragma once
// What every pass of one frame needs to know: the view, the light, the shadow map and the scene's
// surroundings, worked out once by the renderer.

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShadowCascade.h"

namespace engine {

struct Plane {
    Vector3 normal;
    float distance = 0.f;  // dot(normal, p) + distance >= 0 inside
};

struct RenderFrame {
    static constexpr int k_maxCascades = 2;

    int width = 0, height = 0;
    Matrix4x4 view, projection, viewProj, inverseViewProj;
    Vector3 cameraPosition, cameraRight, cameraUp, cameraForward;
    Plane frustum[6];

    RenderEnvironment env;
    float fog[4] = {0, 0, 0, 0};   // mode, start, end, density as the shaders take them
    // The sky as the shaders take it (see SkyColor in Shaders.cpp), in authored colours.
    Vector3 skyTop, skyHorizon, skyBottom, sunGlow;
    float skyHaze[4] = {0, 0, 0, 0};  // the colour the horizon melts into, and how much (0 without fog)

    Vector3 lightDirection;        // towards the light
    Vector3 lightColorLinear;      // colour times intensity, squared space
    Vector3 ambientSkyLinear, ambientGroundLinear;
    bool shadows = false;
    bool softShadows = false;      // two cascades and a wider filter
    float shadowStrength = 0.f;
    Vector3 lightForward;          // direction the light travels
    ShadowCascade cascades[k_maxCascades];
    int cascadeCount = 0;
    GLuint shadowMap = 0;
    int shadowMapWidth = 0, shadowMapHeight = 0;  // the atlas: one square per cascade slot
    double time = 0;
    float shaderTime = 0;          // time as the shaders take it: wrapped, so float precision lasts

    bool SphereVisible(Vector3 center, float radius) const {
        for (const Plane& p : frustum)
            if (Vector3::Dot(p.normal, center) + p.distance < -radius) return false;
        return true;
    }
};

}  // namespace engine
