/*
 * Builds the low-detail round meshes: MakeCoarseMesh picks the shape, RoundBody or Cylinder lays
 * out rows of vertices, and Builder joins them into triangles in the mesh it refers to. Side rows
 * carry k_segments + 1 columns, the last repeating the first one's position with u at 1, so that
 * the texture does not run backwards across the seam. Vertices must be added before the triangles
 * that index them.
 */
#include "engine/render/CoarseMesh.h"

#include "engine/math/Mathf.h"

#include <vector>

namespace engine {

namespace {

constexpr int k_segments = 12;
// Must be even: row k_rings / 2 has to fall on latitude 0, where a capsule gets its straight wall.
constexpr int k_rings = 8;

struct Builder {
    PrimitiveMesh& m;
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        m.vertices.push_back(p);
        m.normals.push_back(n.normalized());
        m.uvs.push_back(uv);
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    // Wound so that the face looks the way its vertex normals point; slivers at the poles are dropped.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vector3 face = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        // At a pole a row's vertices share one point, so one triangle of each quad there has no
        // area; of a sphere's 192 triangles 168 remain.
        if (face.sqrMagnitude() < 1e-12f) return;
        const Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        if (Vector3::Dot(face, n) >= 0.f) m.indices.insert(m.indices.end(), {a, b, c});
        else m.indices.insert(m.indices.end(), {a, c, b});
    }
    // Rows of `columns` vertices from `first`, joined into quads.
    void Grid(int rows, int columns, uint32_t first) {
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c) {
                const uint32_t i = first + static_cast<uint32_t>(r * columns + c);
                const uint32_t up = i + static_cast<uint32_t>(columns);
                Triangle(i, up, i + 1);
                Triangle(i + 1, up, up + 1);
            }
    }
};

// The modulo gives the closing column (i = 12) exactly angle 0, so its positions match the first
// column's and no crack opens.
float Angle(int i) { return 2.f * Mathf::PI * static_cast<float>(i % k_segments) / k_segments; }

void RoundBody(PrimitiveMesh& m, float halfSegment) {
    Builder b{m};
    std::vector<std::pair<float, float>> rows;  // latitude, centre offset
    for (int r = 0; r <= k_rings; ++r) {
        const float lat = -Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(r) / k_rings;
        // A capsule's equator is entered twice, once for each half's centre; the band between the
        // two rows is the straight side. That makes 10 rows, against 9 for a sphere.
        if (halfSegment > 0.f && r == k_rings / 2) {
            rows.push_back({lat, -halfSegment});
            rows.push_back({lat, halfSegment});
        } else {
            rows.push_back({lat, r < k_rings / 2 ? -halfSegment : halfSegment});
        }
    }
    const float height = 1.f + 2.f * halfSegment;
    for (auto [lat, offset] : rows)
        for (int i = 0; i <= k_segments; ++i) {
            const float a = Angle(i);
            Vector3 n{Mathf::Cos(lat) * Mathf::Cos(a), Mathf::Sin(lat), Mathf::Cos(lat) * Mathf::Sin(a)};
            // Rounding can leave the cosine at a pole slightly off zero; snapping the normal puts
            // the whole row on one point.
            if (Mathf::Abs(n.y) > 0.99999f) n = {0.f, n.y > 0.f ? 1.f : -1.f, 0.f};
            const Vector3 p = n * 0.5f + Vector3{0.f, offset, 0.f};
            b.Vertex(p, n, {static_cast<float>(i) / k_segments, (p.y + height * 0.5f) / height});
        }
    b.Grid(static_cast<int>(rows.size()), k_segments + 1, 0);
}

void Cylinder(PrimitiveMesh& m) {
    Builder b{m};
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i <= k_segments; ++i) {
            const float a = Angle(i);
            const Vector3 n{Mathf::Cos(a), 0.f, Mathf::Sin(a)};
            b.Vertex(n * 0.5f + Vector3{0.f, row == 0 ? -1.f : 1.f, 0.f}, n, {static_cast<float>(i) / k_segments, static_cast<float>(row)});
        }
    b.Grid(2, k_segments + 1, 0);
    // The caps get vertices of their own because their normals point along y, while the wall's
    // point sideways.
    for (float y : {-1.f, 1.f}) {
        const Vector3 n{0.f, y, 0.f};
        const uint32_t centre = b.Vertex({0.f, y, 0.f}, n, {0.5f, 0.5f});
        const uint32_t rim = static_cast<uint32_t>(m.vertices.size());
        for (int i = 0; i < k_segments; ++i) {
            const Vector3 p{Mathf::Cos(Angle(i)) * 0.5f, y, Mathf::Sin(Angle(i)) * 0.5f};
            b.Vertex(p, n, {p.x + 0.5f, p.z + 0.5f});
        }
        for (int i = 0; i < k_segments; ++i)
            b.Triangle(centre, rim + static_cast<uint32_t>(i), rim + static_cast<uint32_t>((i + 1) % k_segments));
    }
}

}  // namespace

std::unique_ptr<PrimitiveMesh> MakeCoarseMesh(std::string_view name) {
    const PrimitiveMesh* full = PrimitiveMesh::Find(name);
    if (!full || (name != "Sphere" && name != "Capsule" && name != "Cylinder")) return nullptr;
    auto m = std::make_unique<PrimitiveMesh>();
    m->name = std::string(name) + " (coarse)";
    if (name == "Sphere") RoundBody(*m, 0.f);
    else if (name == "Capsule") RoundBody(*m, 0.5f);
    else Cylinder(*m);
    // Taken from the full mesh, so that swapping one for the other does not change the bounds.
    m->bounds = full->bounds;
    return m;
}

}  // namespace engine
