#pragma once
// Fewer-sided versions of the round primitives (Sphere, Capsule, Cylinder) for objects that are small on
// screen or in the shadow map. A software rasteriser sets up every triangle on one thread, so far
// coins and pillars drawn at full detail cost more than the pixels they cover.

#include "engine/physics/PrimitiveMesh.h"

#include <memory>
#include <string_view>

namespace engine {

// Same size, pivot and faces outwards as the primitive of that name; null for shapes without one
// (Box, Plane and Quad are already as coarse as they get).
std::unique_ptr<PrimitiveMesh> MakeCoarseMesh(std::string_view name);

}  // namespace engine
