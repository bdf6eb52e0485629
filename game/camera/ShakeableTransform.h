#pragma once
// A trauma shake of any transform about its parent's origin: each frame the local pose is Perlin noise
// scaled by trauma^traumaExponent, and trauma recovers at recoverySpeed per second. At trauma 0 the
// transform rests at its parent's origin with no rotation.
//
//   {"type": "ShakeableTransform", "maximumTranslationShake": [1, 1, 1], "maximumAngularShake": [15, 15, 15],
//    "frequency": 25, "traumaExponent": 1, "recoverySpeed": 1, "trauma": 0}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class ShakeableTransform : public engine::Component {
public:
    engine::Vector3 maximumTranslationShake = engine::Vector3::one();
    engine::Vector3 maximumAngularShake = engine::Vector3{15, 15, 15};
    float frequency = 25;
    float traumaExponent = 1;
    float recoverySpeed = 1;
    float trauma = 0;
    float seed = 0;  // drawn in [0, 1] on creation: two shakers never move alike

    static void Describe(engine::Schema<ShakeableTransform>& s);

    // Adds to the trauma, kept within [0, 1].
    void InduceStress(float stress);

protected:
    void OnCreate() override;
    void Update() override;
};
