/*
 * Describes the collider's shape from a primitive mesh looked up by name, cached until the name
 * changes.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/assets/Schema.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PrimitiveMesh.h"

namespace engine {

detail::ShapeDesc MeshCollider::shapeDesc() const {
    if (mesh != m_resolvedName) {
        // Stored even when the lookup fails, so an unknown name is not searched and logged at each
        // call.
        m_resolvedName = mesh;
        m_resolved = PrimitiveMesh::Find(mesh);
        if (!m_resolved)
            Log::Warning("MeshCollider on \"" + sceneObject().name() + "\": no primitive mesh \"" + mesh +
                         "\"; it collides with nothing");
    }
    detail::ShapeDesc d;
    d.kind = detail::ShapeKind::Mesh;
    d.mesh = m_resolved;
    return d;
}

}  // namespace engine
