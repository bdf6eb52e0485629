/*
 * Draws the scene's meshes with instancing, out of one vertex and one index buffer that Init fills
 * with every primitive shape and its coarse version. Once a frame Prepare turns the enabled
 * renderers into items, sorts them, writes one instance record per use and groups neighbouring
 * records into batches. The draw methods then only walk those batches, so Prepare must come before
 * them in each frame. A batch is a mesh plus a range of the shared instance buffer, and
 * BindInstances points the vertex attributes at that range before each draw. Shader programs are
 * compiled on first need and kept until Release.
 */
#include "engine/render/MeshPass.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PrimitiveMesh.h"
#include "engine/render/CoarseMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Matches attributes 0 to 2 as Init declares them; a change of layout here needs the same change
// there and in the vertex shaders.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// The largest factor by which the matrix stretches any direction (bounded by its longest column).
float MaxScale(const Matrix4x4& m) {
    float best = 0.f;
    // Compares squared lengths and takes one root at the end. A scale of (1, 3, 2) gives squares
    // 1, 9 and 4, so the result is 3. Translation sits in column 3 and is left out.
    for (int c = 0; c < 3; ++c) {
        const float l = m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c);
        best = std::max(best, l);
    }
    return std::sqrt(best);
}

// Round shapes smaller than this (radius in pixels, or in shadow-map texels) are drawn coarse.
constexpr float k_coarseBelowPixels = 40.f;
constexpr float k_coarseBelowTexels = 24.f;

// Variant bits: the pattern kind in the low three, then texture, glint and soft shadows.
constexpr int k_texturedBit = 8;
constexpr int k_glintBit = 16;
constexpr int k_softBit = 32;

void Copy4(float* out, float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}
}  // namespace

// The result indexes m_lit, so it must stay below k_variantCount: the largest value is 4 + 8 + 16
// + 32 = 60. A textured Checker without glint and with soft shadows is 2 + 8 + 32 = 42.
int MeshPass::Variant(const MaterialProperties& mat, bool textured, bool softShadows) {
    int v = static_cast<int>(mat.pattern) & 7;
    // The mask lets 5 to 7 through, which name no pattern; they become plain.
    if (v > static_cast<int>(MaterialPattern::Noise)) v = 0;
    if (textured) v |= k_texturedBit;
    if (mat.glint > 0.f) v |= k_glintBit;
    if (softShadows) v |= k_softBit;
    return v;
}

bool MeshPass::BuildLit(int variant, std::string& error) {
    LitProgram& p = m_lit[static_cast<size_t>(variant)];
    // Set before the build, so that a variant that fails is not compiled again for every object in
    // every frame.
    p.tried = true;
    std::string defines = "#define PATTERN " + std::to_string(variant & 7) + "\n";
    if (variant & k_texturedBit) defines += "#define TEXTURED 1\n";
    if (variant & k_glintBit) defines += "#define GLINT 1\n";
    if (variant & k_softBit) defines += "#define SOFT_SHADOWS 1\n";
    else defines += "#define LOW_QUALITY 1\n";
    p.id = gl::BuildProgram("mesh", shaders::k_meshVertex, shaders::k_meshFragment, error, defines);
    if (!p.id) return false;
    // A uniform that this variant does not use gets location -1, which GL ignores when it is set.
    // UseLit can therefore set the same list for every variant.
    auto u = [&p](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProj = u("uViewProj");
    p.shadowMatrix = u("uShadowMatrix");
    p.normalOffset = u("uNormalOffset");
    p.texture = u("uTexture");
    p.shadowMap = u("uShadowMap");
    p.shadows = u("uShadows");
    p.shadowStrength = u("uShadowStrength");
    p.shadowFade = u("uShadowFade");
    p.shadowTexel = u("uShadowTexel");
    p.cascadeRect = u("uCascadeRect");
    p.lightDir = u("uLightDir");
    p.lightColor = u("uLightColor");
    p.ambientSky = u("uAmbientSky");
    p.ambientGround = u("uAmbientGround");
    p.cameraPos = u("uCameraPos");
    p.fog = u("uFog");
    p.time = u("uTime");
    p.sky.Locate(p.id);
    return true;
}

bool MeshPass::Lit(int variant) {
    LitProgram& p = m_lit[static_cast<size_t>(variant)];
    if (!p.tried) {
        std::string error;
        if (!BuildLit(variant, error))
            Log::Error("Renderer: " + error + ((variant & ~k_softBit) ? "; the surface is drawn plain" : "; such surfaces are not drawn"));
    }
    return p.id != 0;
}

// Prepare stores the result in the item before sorting, so surfaces that fall back are grouped
// with the plain ones. If variant 42 cannot be built, the answer is 42 & 32 = 32.
int MeshPass::Usable(int variant) {
    if (Lit(variant)) return variant;
    // The plain variant of the same shadow quality, which every other falls back on.
    const int plain = variant & k_softBit;
    Lit(plain);
    return plain;
}

// Serves two callers: DrawShadows, and DrawEdges where the context can draw triangles as outlines.
// Each sets the matrix itself before drawing, so neither depends on what the other left.
bool MeshPass::ShadowProgram() {
    if (!m_shadowTried) {
        m_shadowTried = true;
        std::string error;
        m_shadowProgram = gl::BuildProgram("shadow", shaders::k_shadowVertex, shaders::k_shadowFragment, error,
                                           gl::capabilities().depthClamp ? "" : "#define CLAMP_DEPTH 1\n");
        if (!m_shadowProgram) Log::Error("Renderer: " + error + "; no shadows or edges are drawn");
        else m_shadowLightViewProj = glGetUniformLocation(m_shadowProgram, "uLightViewProj");
    }
    return m_shadowProgram != 0;
}

// Built from the shadow shader's sources with a different define, which is why the camera's matrix
// goes into a uniform named for the light.
bool MeshPass::EdgeProgram() {
    if (!m_edgeTried) {
        m_edgeTried = true;
        std::string error;
        m_edgeProgram = gl::BuildProgram("edge", shaders::k_shadowVertex, shaders::k_shadowFragment, error,
                                         "#define PULL_TOWARDS_CAMERA 1\n");
        if (!m_edgeProgram) Log::Error("Renderer: " + error + "; edges are not smoothed");
        else m_edgeViewProj = glGetUniformLocation(m_edgeProgram, "uLightViewProj");
    }
    return m_edgeProgram != 0;
}

bool MeshPass::Init(std::string& error) {
    (void)error;
    // Programs are built when a frame first needs them (Lit, ShadowProgram, EdgeProgram): a screen
    // without meshes compiles none of them.
    const gl::Capabilities& caps = gl::capabilities();

    // Every primitive, and the coarse versions after them, in one vertex and one index buffer.
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices, edges;
    // Appends one mesh to the shared arrays and returns its position in m_meshes, the number that
    // items and batches use to name a mesh.
    auto add = [&](const PrimitiveMesh* mesh) {
        MeshRange r;
        r.mesh = mesh;
        // Offset here rather than by a base vertex at each draw, which ES cannot do.
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        r.firstIndex = indices.size();
        r.indexCount = static_cast<GLsizei>(mesh->indices.size());
        r.center = mesh->bounds.center;
        // Half the diagonal of the bounding box, so the sphere holds the whole box: extents of 0.5
        // on each axis give about 0.87.
        r.radius = mesh->bounds.extents.magnitude();
        r.flatFaces = mesh->name == "Box" || mesh->name == "Plane" || mesh->name == "Quad";
        // One index serves all three arrays, so a mesh needs a normal and a uv for each vertex.
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
            const Vector3 p = mesh->vertices[i], n = mesh->normals[i];
            const Vector2 t = mesh->uvs[i];
            vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}});
        }
        for (uint32_t i : mesh->indices) indices.push_back(base + i);
        if (!caps.polygonLines) {
            r.firstEdge = edges.size();
            for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3)
                for (size_t k = 0; k < 3; ++k) {
                    edges.push_back(base + mesh->indices[t + k]);
                    edges.push_back(base + mesh->indices[t + (k + 1) % 3]);
                }
            r.edgeCount = static_cast<GLsizei>(edges.size() - r.firstEdge);
        }
        m_meshes.push_back(r);
        return static_cast<int>(m_meshes.size() - 1);
    };
    for (std::string_view name : PrimitiveMesh::names())
        if (const PrimitiveMesh* mesh = PrimitiveMesh::Find(name)) add(mesh);
    // Taken before the loop because add makes m_meshes longer; the coarse versions must not be
    // asked for coarse versions of their own.
    const size_t primaries = m_meshes.size();
    for (size_t i = 0; i < primaries; ++i)
        if (auto coarse = MakeCoarseMesh(m_meshes[i].mesh->name)) {
            // The call can move the elements of m_meshes, so element i is looked up only after it
            // returns.
            const int at = add(coarse.get());
            m_meshes[i].coarse = at;
            // The range keeps a plain pointer to the mesh, and this list keeps the mesh alive.
            // Moving the owner does not change the mesh's address.
            m_coarseMeshes.push_back(std::move(coarse));
        }
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glGenBuffers(1, &m_instanceBuffer);
    // From here the vertex array records the attribute layout and the index buffer, so drawing
    // needs to bind only the array and the instance buffer.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // Attributes 3 to 10 are the eight four-float groups of Instance. A divisor of 1 advances them
    // once per instance instead of once per vertex.
    for (GLuint a = 3; a < 11; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    BindInstances(0);
    // Unbound before the edge indices are uploaded; otherwise that binding would replace the
    // triangle indices recorded in the vertex array.
    glBindVertexArray(0);
    if (!edges.empty()) {
        glGenBuffers(1, &m_edgeIndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_edgeIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(edges.size() * sizeof(uint32_t)), edges.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    return true;
}

// Needs the GL context still current. It also clears the tried flags and the buffer capacity, so
// that after another Init the programs are built anew and the instance buffer is not taken to have
// storage.
void MeshPass::Release() {
    for (LitProgram& p : m_lit) {
        gl::DeleteProgram(p.id);
        p = LitProgram{};
    }
    gl::DeleteProgram(m_shadowProgram);
    gl::DeleteProgram(m_edgeProgram);
    m_shadowTried = m_edgeTried = false;
    gl::DeleteBuffer(m_edgeIndexBuffer);
    gl::DeleteVertexArray(m_vao);
    gl::DeleteBuffer(m_vertexBuffer);
    gl::DeleteBuffer(m_indexBuffer);
    gl::DeleteBuffer(m_instanceBuffer);
    m_instanceCapacity = 0;
    m_meshes.clear();
    m_coarseMeshes.clear();
}

// Compares addresses, not names: a renderer's mesh is found because PrimitiveMesh::Find supplied
// the pointers on both sides. Null gives -1, since Init adds no null mesh.
int MeshPass::MeshIndex(const PrimitiveMesh* mesh) const {
    for (size_t i = 0; i < m_meshes.size(); ++i)
        if (m_meshes[i].mesh == mesh) return static_cast<int>(i);
    return -1;
}

// Appends one record, so callers read the size of m_instances first to learn its index. The order
// of the fields must follow attributes 3 to 10. The model's last row is left out, as it is
// constant for an affine matrix.
void MeshPass::WriteInstance(const Item& item) {
    const MaterialProperties& mat = item.renderer->drawnMaterial();
    Instance& in = m_instances.emplace_back();
    const Matrix4x4& m = item.model;
    Copy4(in.row0, m(0, 0), m(0, 1), m(0, 2), m(0, 3));
    Copy4(in.row1, m(1, 0), m(1, 1), m(1, 2), m(1, 3));
    Copy4(in.row2, m(2, 0), m(2, 1), m(2, 2), m(2, 3));
    Copy4(in.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    Copy4(in.emission, mat.emissionColor.r, mat.emissionColor.g, mat.emissionColor.b, Mathf::Clamp(mat.emissionPulse, 0.f, 20.f));
    Copy4(in.uvTransform, mat.textureScale.x, mat.textureScale.y, mat.textureOffset.x, mat.textureOffset.y);
    // The tile size travels as its inverse: 2 units per tile becomes 0.5 tiles per unit. The floor
    // of 0.01 keeps zero and negative sizes from dividing badly and limits the result to 100.
    Copy4(in.params, mat.unlit ? 1.f : 0.f, item.renderer->receiveShadows ? 1.f : 0.f, Mathf::Clamp01(mat.glint),
          1.f / Mathf::Max(mat.patternScale, 0.01f));
    Copy4(in.pattern, mat.patternColor.r, mat.patternColor.g, mat.patternColor.b,
          m_meshes[static_cast<size_t>(item.mesh)].flatFaces ? 1.f : 0.f);
}

// Needs a current GL context, since it may compile programs, fetch textures and upload the
// instances. An object gets a separate record for the view and for each cascade it casts into, up
// to three in all, because each list is sorted its own way and a batch needs its records side by
// side.
void MeshPass::Prepare(const RenderFrame& f, TextureCache& textures) {
    m_items.clear();
    m_view.clear();
    m_instances.clear();
    for (int c = 0; c < RenderFrame::k_maxCascades; ++c) {
        m_casters[c].clear();
        m_shadowBatches[c].clear();
    }
    m_opaqueBatches.clear();
    m_transparentBatches.clear();
    m_casterCount = 0;
    // Zero without shadows, which leaves every caster list empty.
    const int cascades = f.shadows ? f.cascadeCount : 0;
    // Pixels per world unit at distance 1 from the camera.
    const float pixelsPerUnit = f.projection(1, 1) * static_cast<float>(f.height) * 0.5f;

    for (const MeshRenderer* r : MeshRenderer::enabledRenderers()) {
        if (!r->isActiveAndEnabled()) continue;
        const int mesh = MeshIndex(r->primitive());
        if (mesh < 0) continue;
        const MaterialProperties& mat = r->drawnMaterial();
        Item item;
        item.renderer = r;
        item.order = r->instanceId();
        item.model = r->transform().localToWorldMatrix();
        item.mesh = mesh;
        const MeshRange& range = m_meshes[static_cast<size_t>(mesh)];
        const Vector3 center = item.model.MultiplyPoint3x4(range.center);
        const float radius = range.radius * MaxScale(item.model);
        // An object scaled to nothing has no surface to draw or to cast from.
        if (radius <= 0.f) continue;
        // A fully clear surface is skipped; one with alpha between 0 and 1 is drawn but casts no
        // shadow, as the test below asks for full opacity.
        const bool visible = mat.color.a > 0.f && f.SphereVisible(center, radius);
        unsigned casts = 0;
        if (r->castShadows && mat.color.a >= 1.f)
            for (int c = 0; c < cascades; ++c) {
                const ShadowCascade& sc = f.cascades[c];
                const Vector3 d = center - sc.center;
                // Splits the offset from the cascade's centre into a part along the light and a
                // part across it. This relies on lightForward having unit length.
                const float along = Vector3::Dot(d, f.lightForward);
                const float lateral = (d - f.lightForward * along).magnitude();
                // Across the light the spheres must overlap, but along it only the far side is
                // limited, since a caster well before the cascade can still throw a shadow into
                // it. With a cascade radius of 10 and an object radius of 1, along = -200 passes
                // and along = 12 does not.
                if (along - radius <= sc.radius && lateral <= sc.radius + radius) casts |= 1u << c;
                // Chosen per cascade because texels differ in size: at 0.05 units per texel,
                // shapes with a radius under 24 * 0.05 = 1.2 are cast coarse.
                item.shadowMesh[c] = range.coarse >= 0 && radius < k_coarseBelowTexels * sc.texelWorld ? range.coarse : mesh;
            }
        // Leaves before the texture lookup, so a culled object does not ask for its texture.
        if (!visible && !casts) continue;
        if (const Texture* t = mat.texture.get()) item.texture = textures.Get(*t);
        item.transparent = mat.color.a < 1.f;
        item.distance = (center - f.cameraPosition).sqrMagnitude();
        // Both sides are multiplied by the distance, so a camera at the centre causes no division
        // by zero and gets the full mesh. With 1000 pixels per unit, a radius of 0.5 turns coarse
        // beyond 500 / 40 = 12.5 units.
        if (range.coarse >= 0 && radius * pixelsPerUnit < k_coarseBelowPixels * std::sqrt(item.distance)) item.mesh = range.coarse;
        // Depends on item.texture being set above. Objects that only cast keep variant 0, which
        // the shadow pass does not read, and so compile no lit shader.
        if (visible) item.variant = Usable(Variant(mat, item.texture != 0, f.softShadows));
        // Lists hold indices, not pointers, because m_items may move its elements as it grows.
        const uint32_t index = static_cast<uint32_t>(m_items.size());
        m_items.push_back(item);
        if (visible) m_view.push_back(index);
        for (int c = 0; c < cascades; ++c)
            if (casts & (1u << c)) m_casters[c].push_back(index);
        // Counts an object once, however many cascades it casts into.
        if (casts) ++m_casterCount;
    }

    // Opaque surfaces grouped by variant, mesh and texture, near to far inside a group so that hidden
    // pixels fail the depth test before they are shaded; transparent ones far to near. Creation order
    // breaks ties, so the same scene draws the same way every time.
    std::sort(m_view.begin(), m_view.end(), [this](uint32_t a, uint32_t b) {
        const Item& x = m_items[a];
        const Item& y = m_items[b];
        if (x.transparent != y.transparent) return !x.transparent;
        if (x.transparent) {
            if (x.distance != y.distance) return x.distance > y.distance;
        } else {
            if (x.variant != y.variant) return x.variant < y.variant;
            if (x.mesh != y.mesh) return x.mesh < y.mesh;
            if (x.texture != y.texture) return x.texture < y.texture;
            if (x.distance != y.distance) return x.distance < y.distance;
        }
        return x.order < y.order;
    });
    for (int c = 0; c < cascades; ++c) {
        // Shadow draws use neither texture nor lit variant, so the mesh alone decides the
        // grouping.
        std::sort(m_casters[c].begin(), m_casters[c].end(), [this, c](uint32_t a, uint32_t b) {
            const Item& x = m_items[a];
            const Item& y = m_items[b];
            return x.shadowMesh[c] != y.shadowMesh[c] ? x.shadowMesh[c] < y.shadowMesh[c] : x.order < y.order;
        });
        for (uint32_t i : m_casters[c]) {
            const Item& it = m_items[i];
            const uint32_t at = static_cast<uint32_t>(m_instances.size());
            WriteInstance(it);
            std::vector<Batch>& batches = m_shadowBatches[c];
            // Sorting has put equal meshes side by side, so comparing with the last batch is
            // enough. Meshes 0, 0, 3 starting at record 0 give one batch with first 0 and count 2,
            // then one with first 2 and count 1.
            if (!batches.empty() && batches.back().mesh == it.shadowMesh[c]) ++batches.back().count;
            else batches.push_back({it.shadowMesh[c], 0, 0, at, 1, 0.f});
        }
    }
    for (uint32_t i : m_view) {
        const Item& it = m_items[i];
        const uint32_t at = static_cast<uint32_t>(m_instances.size());
        WriteInstance(it);
        if (it.transparent) {
            // One batch per object: merging or reordering them could break the far to near order
            // that blending needs.
            m_transparentBatches.push_back({it.mesh, it.texture, it.variant, at, 1, it.distance});
        } else if (!m_opaqueBatches.empty() && m_opaqueBatches.back().mesh == it.mesh &&
                   m_opaqueBatches.back().texture == it.texture && m_opaqueBatches.back().variant == it.variant) {
            // The batch keeps the distance of its first item, which is the nearest because the
            // group is sorted near to far.
            ++m_opaqueBatches.back().count;
        } else {
            m_opaqueBatches.push_back({it.mesh, it.texture, it.variant, at, 1, it.distance});
        }
    }
    // Groups whose nearest object is nearer go first: the ground, reaching far, comes after what
    // stands on it.
    std::sort(m_opaqueBatches.begin(), m_opaqueBatches.end(), [](const Batch& a, const Batch& b) {
        // Moving batches is harmless to the records, as each batch carries its own range. No two
        // share a first record, so ties have a fixed order.
        return a.nearest != b.nearest ? a.nearest < b.nearest : a.first < b.first;
    });
    // Shadow and view records share this one upload; nothing may be added to m_instances after it
    // and still be drawn this frame.
    gl::StreamUpload(GL_ARRAY_BUFFER, m_instanceBuffer, m_instanceCapacity, m_instances.data(),
                     m_instances.size() * sizeof(Instance));
    // Counts on through all the draw methods until the next Prepare.
    m_drawCalls = 0;
}

// Moves the attribute pointers to record `first`, in place of a base instance in the draw call,
// which core ES lacks. A record is 8 * 16 = 128 bytes, so first = 3 starts at byte 384 and its
// row2 at 416. The vertex array and the instance buffer must be bound, since the pointers take
// whichever buffer is bound now.
void MeshPass::BindInstances(uint32_t first) {
    const uintptr_t base = static_cast<uintptr_t>(first) * sizeof(Instance);
    for (GLuint a = 0; a < 8; ++a)
        glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + a * 16));
}

// The offset is in bytes into the bound index buffer: firstIndex 36 becomes 144.
void MeshPass::Draw(const Batch& b) {
    const MeshRange& r = m_meshes[static_cast<size_t>(b.mesh)];
    BindInstances(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, r.indexCount, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(r.firstIndex * sizeof(uint32_t)), static_cast<GLsizei>(b.count));
    ++m_drawCalls;
}

// Expects the edge index buffer to be bound, as firstEdge counts in that buffer and not in the
// triangles' one.
void MeshPass::DrawLines(const Batch& b) {
    const MeshRange& r = m_meshes[static_cast<size_t>(b.mesh)];
    BindInstances(b.first);
    glDrawElementsInstanced(GL_LINES, r.edgeCount, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(r.firstEdge * sizeof(uint32_t)), static_cast<GLsizei>(b.count));
    ++m_drawCalls;
}

void MeshPass::DrawShadows(const RenderFrame& f, int cascade) {
    const std::vector<Batch>& batches = m_shadowBatches[cascade];
    if (batches.empty() || !ShadowProgram()) return;
    glUseProgram(m_shadowProgram);
    gl::SetMatrix(m_shadowLightViewProj, f.cascades[cascade].lightViewProj.m);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    for (const Batch& b : batches) Draw(b);
}

// Uniforms belong to a program, so the frame's values are sent again at each switch and skipped
// while the variant stays. Callers reset m_current first, or a variant left from the last frame
// would keep its old values.
void MeshPass::UseLit(const RenderFrame& f, int variant) {
    if (variant == m_current) return;
    m_current = variant;
    const LitProgram& p = m_lit[static_cast<size_t>(variant)];
    glUseProgram(p.id);
    gl::SetMatrix(p.viewProj, f.viewProj.m);
    float matrices[2][16];
    float offsets[2] = {0.f, 0.f};
    // The shader takes two cascades. With only one in use, the second entry repeats the first, so
    // both hold usable values.
    for (int c = 0; c < 2; ++c) {
        const ShadowCascade& sc = f.cascades[c < f.cascadeCount ? c : 0];
        std::copy(sc.shadowMatrix.m, sc.shadowMatrix.m + 16, matrices[c]);
        offsets[c] = sc.texelWorld * 1.5f;
    }
    glUniformMatrix4fv(p.shadowMatrix, 2, GL_FALSE, &matrices[0][0]);
    float rects[2][4];
    for (int c = 0; c < 2; ++c) {
        const ShadowCascade::Region& r = f.cascades[c < f.cascadeCount ? c : 0].region;
        // Turns corner and size into centre and half size: x = 0.5 with width 0.5 becomes 0.75 and
        // 0.25.
        rects[c][0] = r.x + 0.5f * r.width;
        rects[c][1] = r.y + 0.5f * r.height;
        rects[c][2] = 0.5f * r.width;
        rects[c][3] = 0.5f * r.height;
    }
    glUniform4fv(p.cascadeRect, 2, &rects[0][0]);
    glUniform2f(p.normalOffset, offsets[0], offsets[1]);
    glUniform1i(p.texture, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform1i(p.shadows, f.shadows ? 1 : 0);
    glUniform1f(p.shadowStrength, f.shadowStrength);
    // Shadows fade over the last fifth of their range: a distance of 50 gives 40 to 50.
    glUniform2f(p.shadowFade, f.env.shadowDistance * 0.8f, f.env.shadowDistance);
    // The floor of 1 avoids a division by zero when the shadow map has no size.
    glUniform2f(p.shadowTexel, 1.f / static_cast<float>(Mathf::Max(f.shadowMapWidth, 1)),
                1.f / static_cast<float>(Mathf::Max(f.shadowMapHeight, 1)));
    glUniform3f(p.lightDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    glUniform3f(p.lightColor, f.lightColorLinear.x, f.lightColorLinear.y, f.lightColorLinear.z);
    glUniform3f(p.ambientSky, f.ambientSkyLinear.x, f.ambientSkyLinear.y, f.ambientSkyLinear.z);
    glUniform3f(p.ambientGround, f.ambientGroundLinear.x, f.ambientGroundLinear.y, f.ambientGroundLinear.z);
    glUniform3f(p.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    glUniform4f(p.fog, f.fog[0], f.fog[1], f.fog[2], f.fog[3]);
    glUniform1f(p.time, f.shaderTime);
    p.sky.Set(f);
}

void MeshPass::DrawOpaque(const RenderFrame& f) {
    if (m_opaqueBatches.empty()) return;
    m_current = -1;
    // The shadow map goes on unit 1 and surface textures on unit 0, the numbers UseLit gives the
    // samplers. Unit 0 is left active, so the binds in the loop reach it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, f.shadowMap);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // Differs from any texture in use, so the first batch binds its own, even when that is 0 and
    // clears what was bound before.
    GLuint bound = ~0u;
    for (const Batch& b : m_opaqueBatches) {
        UseLit(f, b.variant);
        if (b.texture != bound) {
            glBindTexture(GL_TEXTURE_2D, b.texture);
            bound = b.texture;
        }
        Draw(b);
    }
}

// Reuses the opaque batches and their instance records. It switches programs without touching
// m_current, which is why DrawTransparent starts from -1 again.
void MeshPass::DrawEdges(const RenderFrame& f) {
    if (m_opaqueBatches.empty()) return;
    // The shadow program places vertices exactly as the lit one does, so the lines land on the surfaces.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    if (gl::capabilities().polygonLines) {
        if (!ShadowProgram()) return;
        glUseProgram(m_shadowProgram);
        gl::SetMatrix(m_shadowLightViewProj, f.viewProj.m);
        // These are ordinary triangle draws; they become outlines through the polygon mode, which
        // is not set here.
        for (const Batch& b : m_opaqueBatches) Draw(b);
        return;
    }
    if (!EdgeProgram()) return;
    glUseProgram(m_edgeProgram);
    gl::SetMatrix(m_edgeViewProj, f.viewProj.m);
    // The index buffer is part of the vertex array's state: the triangles' one is put back after.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_edgeIndexBuffer);
    for (const Batch& b : m_opaqueBatches) DrawLines(b);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
}

void MeshPass::DrawTransparent(const RenderFrame& f) {
    if (m_transparentBatches.empty()) return;
    m_current = -1;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, f.shadowMap);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    // Walks the batches in the order Prepare sorted them; neighbours with the same variant still
    // share one program setup.
    for (const Batch& b : m_transparentBatches) {
        UseLit(f, b.variant);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        Draw(b);
    }
}

}  // namespace engine
