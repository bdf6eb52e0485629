#pragma once
// Draws every enabled MeshRenderer on an active object: into each shadow cascade, then the opaque
// surfaces (instanced, one draw per shader variant, mesh and texture), then the transparent ones back
// to front.
//
// The lit shader has a variant per material kind (pattern, texture, glint) and shadow quality, built
// the first time something needs it: a software rasteriser runs every instruction of a fragment
// shader for every pixel, so a plain surface must not pay for a pattern or a texture it does not have.

#include "engine/physics/PrimitiveMesh.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SkyUniforms.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MeshRenderer;
struct MaterialProperties;
class TextureCache;

class MeshPass {
public:
    bool Init(std::string& error);
    void Release();

    // Culls against the view and the shadow cascades, sorts, and uploads this frame's instances.
    void Prepare(const RenderFrame& frame, TextureCache& textures);
    // Into the viewport of `cascade`, which the caller has bound.
    void DrawShadows(const RenderFrame& frame, int cascade);
    void DrawOpaque(const RenderFrame& frame);
    // The edges of every opaque triangle in view as lines, for the caller's stencil (no colour or depth).
    void DrawEdges(const RenderFrame& frame);
    void DrawTransparent(const RenderFrame& frame);

    int drawCalls() const { return m_drawCalls; }
    int visibleCount() const { return static_cast<int>(m_view.size()); }
    int casterCount() const { return m_casterCount; }

    // The lit shader variant a material is drawn with.
    static int Variant(const MaterialProperties& material, bool textured, bool softShadows);
    static constexpr int k_variantCount = 64;

private:
    struct MeshRange {
        const PrimitiveMesh* mesh = nullptr;
        size_t firstIndex = 0;  // indices count from the start of the shared vertex buffer
        GLsizei indexCount = 0;
        size_t firstEdge = 0;   // into the edge lines, where the context needs them
        GLsizei edgeCount = 0;
        Vector3 center;
        float radius = 0.f;
        int coarse = -1;         // the fewer-sided version, if the shape has one
        bool flatFaces = false;  // patterns lie on its faces (boxes, planes, quads)
    };
    struct Item {
        const MeshRenderer* renderer = nullptr;
        uint64_t order = 0;
        Matrix4x4 model;
        int mesh = 0;  // as seen by the camera
        int shadowMesh[RenderFrame::k_maxCascades] = {0, 0};
        GLuint texture = 0;
        int variant = 0;
        float distance = 0.f;  // squared, from the camera
        bool transparent = false;
    };
    struct Instance {
        float row0[4], row1[4], row2[4];
        float color[4], emission[4], uvTransform[4], params[4], pattern[4];
    };
    struct Batch {
        int mesh = 0;
        GLuint texture = 0;
        int variant = 0;
        uint32_t first = 0;
        uint32_t count = 0;
        float nearest = 0.f;  // squared camera distance of its nearest instance
    };
    struct LitProgram {
        GLuint id = 0;
        bool tried = false;
        GLint viewProj = -1, shadowMatrix = -1, normalOffset = -1, texture = -1, shadowMap = -1, shadows = -1,
              shadowStrength = -1, shadowFade = -1, shadowTexel = -1, cascadeRect = -1, lightDir = -1, lightColor = -1, ambientSky = -1,
              ambientGround = -1, cameraPos = -1, fog = -1, time = -1;
        SkyUniforms sky;
    };

    int MeshIndex(const PrimitiveMesh* mesh) const;
    bool BuildLit(int variant, std::string& error);
    // The variant's program, built at its first use; false (said once in the log) when it cannot be.
    bool Lit(int variant);
    // The variant's program, or the plain one of the same shadow quality when it cannot be built.
    int Usable(int variant);
    // The shadow and edge-line programs, built at their first use; false when they cannot be.
    bool ShadowProgram();
    bool EdgeProgram();
    void WriteInstance(const Item& item);
    void BindInstances(uint32_t first);
    void Draw(const Batch& b);
    void DrawLines(const Batch& b);
    void UseLit(const RenderFrame& frame, int variant);

    std::vector<MeshRange> m_meshes;
    std::vector<std::unique_ptr<PrimitiveMesh>> m_coarseMeshes;
    GLuint m_vao = 0, m_vertexBuffer = 0, m_indexBuffer = 0, m_instanceBuffer = 0;
    // Every triangle's three sides as line pairs, for contexts that cannot draw triangles as outlines.
    GLuint m_edgeIndexBuffer = 0;
    size_t m_instanceCapacity = 0;
    std::array<LitProgram, k_variantCount> m_lit{};
    GLuint m_shadowProgram = 0;
    GLint m_shadowLightViewProj = -1;
    // The edge lines, pulled towards the camera in the shader (ES has no offset for lines).
    GLuint m_edgeProgram = 0;
    GLint m_edgeViewProj = -1;
    bool m_shadowTried = false, m_edgeTried = false;
    int m_current = -1;  // lit variant in use during a draw

    std::vector<Item> m_items;
    std::vector<uint32_t> m_view;
    std::vector<uint32_t> m_casters[RenderFrame::k_maxCascades];
    std::vector<Instance> m_instances;
    std::vector<Batch> m_shadowBatches[RenderFrame::k_maxCascades];
    std::vector<Batch> m_opaqueBatches, m_transparentBatches;
    int m_casterCount = 0;
    int m_drawCalls = 0;
};

}  // namespace engine
