/*
 * Describes a box collider by its centre and size, handing that pair out as a shape description
 * and as raw bytes for a quick comparison.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size{1, 1, 1};

    template <class S>
    static void Describe(S& s) {
        s.template Base<Collider>();
        s.Field("center", &BoxCollider::center);
        s.Field("size", &BoxCollider::size);
    }

    detail::ShapeDesc shapeDesc() const override { return {detail::ShapeKind::Box, center, size}; }
    std::span<const std::byte> plainShapeFields() const override {
        // The range runs from center to the end of size, 24 bytes of 4-byte floats, so size must
        // stay declared right after center.
        return {reinterpret_cast<const std::byte*>(&center), reinterpret_cast<const std::byte*>(&size + 1)};
    }
};

}  // namespace engine
