#pragma once
// The built-in primitive meshes, by name: "Box" (unit cube), "Plane" (10 x 10 on XZ, facing up),
// "Quad" (1 x 1 on XY, facing -Z), "Cylinder" (radius 0.5, height 2), "Sphere" (radius 0.5),
// "Capsule" (radius 0.5, height 2). All are centred on the origin. Mesh colliders use them now; the
// renderer will draw the same data.
//
// Front faces wind clockwise as seen from the front in our left-handed frame, which is the same as
// Cross(v1 - v0, v2 - v0) pointing out of the front.

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PrimitiveMesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;  // three per triangle
    Bounds bounds;

    size_t triangleCount() const { return indices.size() / 3; }

    // Built once, on first use; null for names that are not primitives.
    static const PrimitiveMesh* Find(std::string_view name);
    static const std::vector<std::string_view>& names();
};

}  // namespace engine
