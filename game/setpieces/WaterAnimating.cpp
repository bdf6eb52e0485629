#include "game/setpieces/WaterAnimating.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"

#include <cmath>

void WaterAnimating::Describe(engine::Schema<WaterAnimating>& s) {
    s.Field("animatedMaterial", &WaterAnimating::animatedMaterial);
    s.Field("xSpeed", &WaterAnimating::xSpeed);
    s.Field("xSmoothness", &WaterAnimating::xSmoothness);
    s.Field("ySpeed", &WaterAnimating::ySpeed);
    s.Field("ySmoothness", &WaterAnimating::ySmoothness);
}

void WaterAnimating::Start() {
    if (animatedMaterial) animatedMaterial->textureOffset = engine::Vector2::zero();
}

void WaterAnimating::Update() {
    const float dt = engine::Time::deltaTime();
    // The texture repeats every unit: wrapping keeps the offsets small (and precise) in a long session
    // without moving the picture.
    xSpeed = std::fmod(xSpeed + dt * xSmoothness, 1.f);
    ySpeed = std::fmod(ySpeed + dt * ySmoothness, 1.f);
    if (animatedMaterial) animatedMaterial->textureOffset = {xSpeed, ySpeed};
}
