/*
 * Rewrites the local pose every frame from noise scaled by the current trauma, then lowers the
 * trauma, so InduceStress only has to raise it. Anything else that sets this transform's local
 * pose is overwritten.
 */
#include "game/camera/ShakeableTransform.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>

void ShakeableTransform::Describe(engine::Schema<ShakeableTransform>& s) {
    s.Field("maximumTranslationShake", &ShakeableTransform::maximumTranslationShake);
    s.Field("maximumAngularShake", &ShakeableTransform::maximumAngularShake);
    s.Field("frequency", &ShakeableTransform::frequency);
    s.Field("traumaExponent", &ShakeableTransform::traumaExponent);
    s.Field("recoverySpeed", &ShakeableTransform::recoverySpeed);
    s.Field("trauma", &ShakeableTransform::trauma);
    s.Operation("InduceStress", &ShakeableTransform::InduceStress);
}

// Drawn once and kept, because a new seed would move the sampling to another part of the noise and
// make the pose jump.
void ShakeableTransform::OnCreate() {
    seed = engine::Random::Global().value();
}

void ShakeableTransform::InduceStress(float stress) {
    trauma = engine::Mathf::Clamp(trauma + stress, 0.f, 1.f);
}

void ShakeableTransform::Update() {
    // With an exponent of 2, a trauma of 0.5 shakes at a quarter of the maximum. An exponent of 0
    // gives 1 even at trauma 0, so the shake would never end.
    const float shake = std::pow(trauma, traumaExponent);
    // The game's clock in double, wrapped by the noise's period of 256, keeps its precision in long runs.
    const float t = static_cast<float>(std::fmod(engine::Time::timeAsDouble() * frequency, 256.0));
    // Maps noise from 0..1 to -1..1. Each k samples a different row, so the axes move
    // independently.
    auto n = [&](float k) { return 2.f * engine::Mathf::PerlinNoise(seed + k, t) - 1.f; };
    transform().SetLocalPosition({maximumTranslationShake.x * shake * n(0), maximumTranslationShake.y * shake * n(1),
                                  maximumTranslationShake.z * shake * n(2)});
    transform().SetLocalRotation(engine::Quaternion::Euler(maximumAngularShake.x * shake * n(3), maximumAngularShake.y * shake * n(4),
                                                           maximumAngularShake.z * shake * n(5)));
    // Lowered after posing, so new stress shows before it decays. The floor of 0 matters: a
    // negative trauma with a fractional exponent would make pow return NaN.
    trauma = std::max(0.f, trauma - recoverySpeed * engine::Time::deltaTime());
}
