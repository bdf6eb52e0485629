#pragma once
// Draws one of the built-in primitive meshes with a material.
//
//   {"type": "MeshRenderer", "mesh": "Capsule", "material": "materials/Player.json",
//    "castShadows": true, "receiveShadows": true}
//
// "mesh" is one of Box, Sphere, Capsule, Cylinder, Plane, Quad (see PrimitiveMesh.h); "material" may be
// null for plain white.

#include "engine/assets/SchemaFwd.h"
#include "engine/math/Matrix4x4.h"

#include <nlohmann/json_fwd.hpp>
#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/physics/PrimitiveMesh.h"
#include "engine/render/ComponentSet.h"
#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A primitive mesh by name, checked when a scene is read.
struct MeshName {
    std::string name;
    const PrimitiveMesh* mesh = nullptr;
};

template <>
struct FieldCodec<MeshName> {
    static void Read(MeshName& out, const nlohmann::json& v, LoadContext& ctx);
};

class MeshRenderer : public Component {
public:
    bool castShadows = true;
    bool receiveShadows = true;

    static void Describe(Schema<MeshRenderer>& s);

    const std::string& mesh() const { return m_mesh.name; }
    // An unknown name is logged and draws nothing.
    void SetMesh(std::string_view name);
    const PrimitiveMesh* primitive() const { return m_mesh.mesh; }

    // The authored material (shared with every renderer naming it), or null.
    Material* sharedMaterial() const { return m_sharedMaterial.get(); }
    // Drops this renderer's own copy, if it had one.
    void SetSharedMaterial(Material* material);
    // This renderer's own copy, made from the shared material (or from the default) on first use, so
    // changing it changes this object only.
    Material& material();
    bool hasOwnMaterial() const { return m_ownMaterial != nullptr; }
    // What is drawn: the own copy, else the shared material, else the default.
    const MaterialProperties& drawnMaterial() const;

    // The world-space box around the mesh as placed now.
    Bounds bounds() const;

    static const std::vector<MeshRenderer*>& enabledRenderers() { return s_enabled.items(); }

protected:
    void OnEnable() override { s_enabled.Add(this); }
    void OnDisable() override { s_enabled.Remove(this); }

public:
    ~MeshRenderer() override { s_enabled.Remove(this); }

private:
    MeshName m_mesh{"Box", PrimitiveMesh::Find("Box")};
    Ref<Material> m_sharedMaterial;
    std::unique_ptr<Material> m_ownMaterial;
    static inline ComponentSet<MeshRenderer> s_enabled;
};

// The world-space box of a local box under a TRS matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& localToWorld);

}  // namespace engine
