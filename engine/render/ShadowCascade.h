#pragma once
// One cascade of the sun's shadow map: the part of the view between two distances from the camera,
// seen by the sun. Cascades share one depth texture (the atlas), each in a square of its own.
//
// A cascade covers the smallest sphere around its slice of the view: the sphere does not change size
// when the camera turns, and its centre moves in whole shadow-map texels, so shadow edges stand still
// while the camera moves.

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

struct ShadowCascade {
    Vector3 center;
    float radius = 0.f;
    float texelWorld = 0.f;     // world units per shadow-map texel
    float from = 0.f, to = 0.f;  // the view distances it covers
    Matrix4x4 lightViewProj;    // world to the cascade's clip space (drawn into its own viewport)
    Matrix4x4 shadowMatrix;     // world to atlas coordinates and depth

    // A square of the atlas, in atlas coordinates (0 to 1 across the whole texture).
    struct Region {
        float x = 0.f, y = 0.f, width = 1.f, height = 1.f;
    };
    Region region;

    struct View {
        Vector3 position;
        Vector3 forward;
        float fieldOfView = 60.f;  // vertical, degrees
        float aspect = 16.f / 9.f;
    };

    // The cascade covering view distances [from, to], drawn `texels` wide into `region` of the atlas.
    static ShadowCascade Fit(const View& view, float from, float to, Vector3 lightForward, int texels, Region region);
};

}  // namespace engine
