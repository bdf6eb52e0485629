#pragma once
// A static triangle mesh made from a primitive mesh ("Box", "Plane", "Quad", "Cylinder", "Sphere",
// "Capsule"; see PrimitiveMesh.h), scaled by its object. An unknown name collides with nothing and is
// reported once in the log.

#include "engine/physics/Collider.h"

#include <string>

namespace engine {

class MeshCollider : public Collider {
public:
    std::string mesh = "Box";

    template <class S>
    static void Describe(S& s) {
        s.template Base<Collider>();
        s.Field("mesh", &MeshCollider::mesh);
    }

    detail::ShapeDesc shapeDesc() const override;

private:
    mutable std::string m_resolvedName;
    mutable const PrimitiveMesh* m_resolved = nullptr;
};

}  // namespace engine
