#pragma once
// Draws every enabled MeshRenderer on an active object: into the shadow map, then the opaque surfaces
// (instanced, one draw per mesh and texture), then the transparent ones back to front.

#include "engine/physics/PrimitiveMesh.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class MeshRenderer;

class TextureCache;

class MeshPass {
public:
    bool Init(std::string& error);
    void Release();

    // Culls against the view and the shadow map, sorts, and uploads this frame's instances.
    void Prepare(const RenderFrame& frame, TextureCache& textures);
    void DrawShadows(const RenderFrame& frame);
    void DrawOpaque(const RenderFrame& frame);
    void DrawTransparent(const RenderFrame& frame);

    int drawCalls() const { return m_drawCalls; }
    int visibleCount() const { return static_cast<int>(m_view.size()); }
    int casterCount() const { return static_cast<int>(m_casters.size()); }

private:
    struct MeshRange {
        const PrimitiveMesh* mesh = nullptr;
        GLint baseVertex = 0;
        size_t firstIndex = 0;
        GLsizei indexCount = 0;
        Vector3 center;
        float radius = 0.f;
        int coarse = -1;  // the fewer-sided version, if the shape has one
    };
    struct Item {
        const MeshRenderer* renderer = nullptr;
        uint64_t order = 0;
        Matrix4x4 model;
        int mesh = 0;        // as seen by the camera
        int shadowMesh = 0;  // as drawn into the shadow map
        GLuint texture = 0;
        float distance = 0.f;  // squared, from the camera
        bool transparent = false;
    };
    struct Instance {
        float row0[4], row1[4], row2[4];
        float color[4], emission[4], uvTransform[4], params[4];
    };
    struct Batch {
        int mesh = 0;
        GLuint texture = 0;
        uint32_t first = 0;
        uint32_t count = 0;
        bool transparent = false;
        float nearest = 0.f;  // squared camera distance of its nearest instance
    };

    int MeshIndex(const PrimitiveMesh* mesh) const;
    void WriteInstance(const Item& item);
    void BindInstances(uint32_t first);
    void Draw(const Batch& b);
    void SetLitUniforms(const RenderFrame& frame);

    std::vector<MeshRange> m_meshes;
    std::vector<std::unique_ptr<PrimitiveMesh>> m_coarseMeshes;
    GLuint m_vao = 0, m_vertexBuffer = 0, m_indexBuffer = 0, m_instanceBuffer = 0;
    size_t m_instanceCapacity = 0;
    GLuint m_litProgram = 0, m_shadowProgram = 0;
    struct {
        GLint viewProj, shadowMatrix, normalOffset, texture, hasTexture, shadowMap, shadows, shadowStrength,
            shadowFade, lightDir, lightColor, ambientSky, ambientGround, cameraPos, fogColor, fog;
    } m_lit{};
    GLint m_shadowLightViewProj = -1;

    std::vector<Item> m_items;
    std::vector<uint32_t> m_view, m_casters;
    std::vector<Instance> m_instances;
    std::vector<Batch> m_shadowBatches, m_opaqueBatches, m_transparentBatches;
    int m_drawCalls = 0;
};

}  // namespace engine
