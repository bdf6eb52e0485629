#pragma once
// Scrolls a water material's texture: the offset starts at (0, 0) and then follows xSpeed and ySpeed,
// which grow by xSmoothness and ySmoothness per second. The material is shared, so every surface
// using it scrolls alike.
//
//   {"type": "WaterAnimating", "animatedMaterial": "materials/Water.json", "xSmoothness": 0.2, "ySmoothness": 0.2}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

class WaterAnimating : public engine::Component {
public:
    engine::Ref<engine::Material> animatedMaterial;
    float xSpeed = 1;        // current horizontal offset
    float xSmoothness = 0.2f;  // horizontal scroll per second
    float ySpeed = 1;
    float ySmoothness = 0.2f;

    static void Describe(engine::Schema<WaterAnimating>& s);

protected:
    void Start() override;
    void Update() override;
};
