/*
 * Keeps a renderer's mesh and material and answers what it is drawn with and how much space it
 * takes. The mesh comes by name, from JSON or from SetMesh, and is resolved at once to a shared
 * primitive. The material is the object's own copy if material() has made one, otherwise the
 * shared asset, otherwise the default.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {
std::string MeshNames() {
    std::string names;
    for (std::string_view n : PrimitiveMesh::names()) names += (names.empty() ? "" : ", ") + std::string(n);
    return names;
}
}  // namespace

// On an error `out` keeps its earlier value, unlike SetMesh, which stores an unknown name with a
// null mesh.
void FieldCodec<MeshName>::Read(MeshName& out, const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_string()) { ctx.Error("expected a mesh name, found " + JsonTypeName(v)); return; }
    const std::string name = v.get<std::string>();
    const PrimitiveMesh* mesh = PrimitiveMesh::Find(name);
    if (!mesh) { ctx.Error("unknown mesh \"" + name + "\" (one of: " + MeshNames() + ")"); return; }
    out = MeshName{name, mesh};
}

void MeshRenderer::Describe(Schema<MeshRenderer>& s) {
    s.Field("mesh", &MeshRenderer::m_mesh);
    s.Field("material", &MeshRenderer::m_sharedMaterial);
    s.Field("castShadows", &MeshRenderer::castShadows);
    s.Field("receiveShadows", &MeshRenderer::receiveShadows);
}

void MeshRenderer::SetMesh(std::string_view name) {
    const PrimitiveMesh* mesh = PrimitiveMesh::Find(name);
    if (!mesh) Log::Error("MeshRenderer: unknown mesh \"" + std::string(name) + "\" (one of: " + MeshNames() + ")");
    m_mesh = MeshName{std::string(name), mesh};
}

// Dropping the own copy lets the new material show, and ends any reference material() gave out.
void MeshRenderer::SetSharedMaterial(Material* material) {
    m_sharedMaterial.Reset(material);
    m_ownMaterial.reset();
}

// Copies on the first call only; later changes to the shared material no longer reach this object.
Material& MeshRenderer::material() {
    if (!m_ownMaterial) {
        if (Material* shared = m_sharedMaterial.get()) {
            m_ownMaterial = shared->Clone();
        } else {
            m_ownMaterial = std::make_unique<Material>();
            // Assigns the properties alone and leaves the Asset part as constructed.
            static_cast<MaterialProperties&>(*m_ownMaterial) = Material::Default();
            m_ownMaterial->SetName("Default (Instance)");
        }
    }
    return *m_ownMaterial;
}

const MaterialProperties& MeshRenderer::drawnMaterial() const {
    if (m_ownMaterial) return *m_ownMaterial;
    if (Material* shared = m_sharedMaterial.get()) return *shared;
    return Material::Default();
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    // Each world axis takes the absolute sum of the rotated, scaled local extents.
    Vector3 e;
    // Extents (1, 1, 1) turned 45 degrees about z give 0.71 + 0.71 = 1.41 on x and y, and 1 on z.
    for (int row = 0; row < 3; ++row)
        e[row] = Mathf::Abs(m(row, 0)) * local.extents.x + Mathf::Abs(m(row, 1)) * local.extents.y +
                 Mathf::Abs(m(row, 2)) * local.extents.z;
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

Bounds MeshRenderer::bounds() const {
    // Without a mesh the box is a point at the object's position.
    if (!m_mesh.mesh) return Bounds(transform().position(), Vector3::zero());
    return TransformBounds(m_mesh.mesh->bounds, transform().localToWorldMatrix());
}

}  // namespace engine
