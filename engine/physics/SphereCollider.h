/*
 * Gives the physics code a sphere's shape as a centre and a radius, and its plain fields as raw
 * bytes.
 */
#pragma once
// A sphere; with non-uniform scale its radius follows the largest axis.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    template <class S>
    static void Describe(S& s) {
        s.template Base<Collider>();
        s.Field("center", &SphereCollider::center);
        s.Field("radius", &SphereCollider::radius);
    }

    detail::ShapeDesc shapeDesc() const override { return {detail::ShapeKind::Sphere, center, {radius, 0, 0}}; }
    // The span runs from center to the end of radius, so the two must stay adjacent and in this
    // order.
    std::span<const std::byte> plainShapeFields() const override {
        return {reinterpret_cast<const std::byte*>(&center), reinterpret_cast<const std::byte*>(&radius + 1)};
    }
};

}  // namespace engine
