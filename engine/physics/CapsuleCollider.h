#pragma once
// A capsule along one local axis; `height` includes both end caps (a capsule never gets shorter than
// its diameter). The radius follows the larger scale of the two other axes.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0, 1, 2 = X, Y, Z

    template <class S>
    static void Describe(S& s) {
        s.template Base<Collider>();
        s.Field("center", &CapsuleCollider::center);
        s.Field("radius", &CapsuleCollider::radius);
        s.Field("height", &CapsuleCollider::height);
        s.Field("direction", &CapsuleCollider::direction);
    }

    detail::ShapeDesc shapeDesc() const override {
        return {detail::ShapeKind::Capsule, center, {radius, height, static_cast<float>(direction)}};
    }
    std::span<const std::byte> plainShapeFields() const override {
        return {reinterpret_cast<const std::byte*>(&center), reinterpret_cast<const std::byte*>(&direction + 1)};
    }
};

}  // namespace engine
