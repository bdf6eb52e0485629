#pragma once
// What every pass of one frame needs to know: the view, the light, the shadow map and the scene's
// surroundings, worked out once by the renderer.

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderSettings.h"

namespace engine {

struct Plane {
    Vector3 normal;
    float distance = 0.f;  // dot(normal, p) + distance >= 0 inside
};

struct RenderFrame {
    int width = 0, height = 0;
    Matrix4x4 view, projection, viewProj, inverseViewProj;
    Vector3 cameraPosition, cameraRight, cameraUp, cameraForward;
    Plane frustum[6];

    RenderEnvironment env;
    float fog[4] = {0, 0, 0, 0};   // mode, start, end, density as the shaders take them
    Vector3 fogColorLinear;        // for the lit shader, which mixes in squared space
    Vector3 fogColor;              // for passes that mix as authored

    Vector3 lightDirection;        // towards the light
    Vector3 lightColorLinear;      // colour times intensity, squared space
    Vector3 ambientSkyLinear, ambientGroundLinear;
    bool shadows = false;
    float shadowStrength = 0.f;
    Vector3 shadowCenter;          // the sphere the shadow map covers
    float shadowRadius = 0.f;
    Vector3 lightForward;          // direction the light travels
    Matrix4x4 lightViewProj;       // world to the shadow map's clip space
    Matrix4x4 shadowMatrix;        // world to shadow map texture coordinates and depth
    float shadowTexelWorld = 0.f;
    GLuint shadowMap = 0;
    int shadowMapSize = 0;
    double time = 0;

    bool SphereVisible(Vector3 center, float radius) const {
        for (const Plane& p : frustum)
            if (Vector3::Dot(p.normal, center) + p.distance < -radius) return false;
        return true;
    }
};

}  // namespace engine
