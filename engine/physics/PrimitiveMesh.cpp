/*
 * Generates the primitive meshes in code as positions, normals, UVs and triangle indices. The Make
 * functions append vertices through a Builder and then join them by index; every triangle passes
 * through Builder::Triangle, which settles its winding from an outward direction, so the shapes
 * need not list their corners in a fixed sense. Find builds the whole set on its first call and
 * afterwards only searches it by name, so callers share the same read-only meshes.
 */
#include "engine/physics/PrimitiveMesh.h"

#include "engine/math/Mathf.h"

#include <array>
#include <memory>

namespace engine {

namespace {

constexpr int k_segments = 24;  // around the axis of round primitives
constexpr int k_rings = 16;     // pole to pole on the sphere; half of it on each capsule cap

class Builder {
public:
    explicit Builder(PrimitiveMesh& m) : m_mesh(m) {}

    // The three arrays grow together, so one index addresses position, normal and UV alike. It
    // counts from the start of the mesh, which is why Grid needs `first`.
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        m_mesh.vertices.push_back(p);
        m_mesh.normals.push_back(n);
        m_mesh.uvs.push_back(uv);
        return static_cast<uint32_t>(m_mesh.vertices.size() - 1);
    }
    // Wound so that the triangle faces `outward` (the surface normal the caller knows analytically).
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        const auto& v = m_mesh.vertices;
        // A negative dot means the corners run back to front, and swapping two of them turns the
        // triangle. MakeQuad's first one has edges (1, 0, 0) and (1, 1, 0), whose cross (0, 0, 1)
        // opposes the normal (0, 0, -1), so it is stored as a, d, c.
        if (Vector3::Dot(Vector3::Cross(v[b] - v[a], v[c] - v[a]), outward) < 0) std::swap(b, c);
        m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
    }
    // Corners must follow the perimeter in either sense: the split runs along the diagonal from a
    // to c, and a crossed order would make the halves overlap.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vector3 outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }
    // A grid of rows x cols vertices from at(row, col), with per-cell outward normals from the vertices.
    void Grid(int rows, int cols, uint32_t first) {
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < cols; ++c) {
                // Vertices lie row by row, so the cell's far edge is `cols` further on. On the
                // plane (11 columns, first 0), cell r = 1, c = 2 joins 13, 14, 24 and 25.
                const uint32_t a = first + static_cast<uint32_t>(r * cols + c), b = a + 1;
                const uint32_t d = a + static_cast<uint32_t>(cols), e = d + 1;
                const auto& n = m_mesh.normals;
                // Triangle uses only the sign of the dot product, so the sum need not be
                // normalised.
                const Vector3 out = n[a] + n[b] + n[d] + n[e];
                // Cells that collapse to a point at a pole give one triangle or none.
                if (m_mesh.vertices[a] == m_mesh.vertices[b]) Triangle(a, e, d, out);
                else if (m_mesh.vertices[d] == m_mesh.vertices[e]) Triangle(a, b, e, out);
                else Quad(a, b, e, d, out);
            }
    }

private:
    PrimitiveMesh& m_mesh;
};

void MakeBox(PrimitiveMesh& m) {
    Builder b(m);
    const std::array<Vector3, 6> normals{Vector3::right(), Vector3::left(), Vector3::up(),
                                         Vector3::down(), Vector3::forward(), Vector3::back()};
    // Each face gets its own four vertices, 24 in all, because a shared corner could carry only
    // one normal and the edges would shade as if rounded.
    for (Vector3 n : normals) {
        // Two axes spanning the face.
        const Vector3 u = Mathf::Abs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
        // With n and u perpendicular unit axes, v completes the face's frame at unit length, so
        // half steps along u and v from the centre c reach the corners.
        const Vector3 v = Vector3::Cross(n, u);
        const Vector3 c = n * 0.5f;
        uint32_t i[4];
        const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k)
            i[k] = b.Vertex(c + u * (s[k][0] * 0.5f) + v * (s[k][1] * 0.5f), n,
                            {(s[k][0] + 1) * 0.5f, (s[k][1] + 1) * 0.5f});
        b.Quad(i[0], i[1], i[2], i[3], n);
    }
}

void MakePlane(PrimitiveMesh& m) {
    Builder b(m);
    constexpr int cells = 10;
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            // Positions fall while UVs rise: vertex 0 is (5, 0, 5) with UV (0, 0), the last is
            // (-5, 0, -5) with UV (1, 1).
            const float x = 5.0f - static_cast<float>(c), z = 5.0f - static_cast<float>(r);
            b.Vertex({x, 0, z}, Vector3::up(), {static_cast<float>(c) / cells, static_cast<float>(r) / cells});
        }
    b.Grid(cells + 1, cells + 1, first);
}

void MakeQuad(PrimitiveMesh& m) {
    Builder b(m);
    const Vector3 n = Vector3::back();
    const uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    const uint32_t c = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    const uint32_t d = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    const uint32_t e = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.Quad(a, c, d, e, n);
}

// The modulo gives step k_segments exactly the position of step 0, so a seam closes without a
// crack.
Vector3 Around(int i, float radius, float y) {
    const float a = 2.0f * Mathf::PI * static_cast<float>(i % k_segments) / k_segments;
    return {Mathf::Cos(a) * radius, y, Mathf::Sin(a) * radius};
}

void MakeCylinder(PrimitiveMesh& m) {
    Builder b(m);
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    // One column more than there are segments: the first and last share a position but carry u = 0
    // and u = 1, so the texture does not run backwards across the last cell.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i <= k_segments; ++i) {
            const Vector3 p = Around(i, 0.5f, row == 0 ? -1.0f : 1.0f);
            // Doubling a radius of 0.5 gives a unit normal.
            b.Vertex(p, Vector3{p.x, 0, p.z} * 2.0f, {static_cast<float>(i) / k_segments, static_cast<float>(row)});
        }
    b.Grid(2, k_segments + 1, first);
    for (float y : {-1.0f, 1.0f}) {
        const Vector3 n{0, y, 0};
        const uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        // The caps repeat the rim positions with flat normals, keeping the edge hard. No seam
        // column is needed here, so the last triangle wraps to the first rim vertex.
        const uint32_t rim = static_cast<uint32_t>(m.vertices.size());
        for (int i = 0; i < k_segments; ++i) {
            const Vector3 p = Around(i, 0.5f, y);
            b.Vertex(p, n, {p.x + 0.5f, p.z + 0.5f});
        }
        for (int i = 0; i < k_segments; ++i)
            b.Triangle(centre, rim + static_cast<uint32_t>(i), rim + static_cast<uint32_t>((i + 1) % k_segments), n);
    }
}

// Latitude rows from the bottom pole to the top pole; a capsule splits the sphere at its equator and
// pushes the halves apart by `halfSegment`.
void MakeRoundBody(PrimitiveMesh& m, float halfSegment) {
    Builder b(m);
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    std::vector<std::pair<float, float>> rows;  // (latitude, centre offset)
    for (int r = 0; r <= k_rings; ++r) {
        const float lat = -Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(r) / k_rings;
        // The capsule's equator becomes two rows at the same latitude, and the cells between them
        // form its straight wall. The sphere keeps one row, as a second would only add cells of no
        // height.
        if (halfSegment > 0 && r == k_rings / 2) {
            rows.push_back({lat, -halfSegment});
            rows.push_back({lat, halfSegment});
        } else {
            rows.push_back({lat, r < k_rings / 2 ? -halfSegment : halfSegment});
        }
    }
    // Makes the V coordinate run evenly with height, not latitude: on the capsule (height 2) the
    // wall's ends at y = -0.5 and 0.5 get 0.25 and 0.75.
    const float height = 1.0f + 2.0f * halfSegment;
    for (auto [lat, offset] : rows)
        for (int i = 0; i <= k_segments; ++i) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(i % k_segments) / k_segments;
            const Vector3 n{Mathf::Cos(lat) * Mathf::Cos(a), Mathf::Sin(lat), Mathf::Cos(lat) * Mathf::Sin(a)};
            // Exact poles, so the collapsed cells are recognised.
            const Vector3 dir = Mathf::Abs(n.y) > 0.99999f ? Vector3{0, n.y > 0 ? 1.0f : -1.0f, 0} : n;
            const Vector3 p = dir * 0.5f + Vector3{0, offset, 0};
            b.Vertex(p, dir, {static_cast<float>(i) / k_segments, (p.y + height * 0.5f) / height});
        }
    b.Grid(static_cast<int>(rows.size()), k_segments + 1, first);
}

// Every entry of names() needs a branch here, because Find reads the name of each mesh this
// returns.
std::unique_ptr<PrimitiveMesh> Make(std::string_view name) {
    auto m = std::make_unique<PrimitiveMesh>();
    m->name = std::string(name);
    if (name == "Box") MakeBox(*m);
    else if (name == "Plane") MakePlane(*m);
    else if (name == "Quad") MakeQuad(*m);
    else if (name == "Cylinder") MakeCylinder(*m);
    else if (name == "Sphere") MakeRoundBody(*m, 0.0f);
    else if (name == "Capsule") MakeRoundBody(*m, 0.5f);
    else return nullptr;
    // Seeding from a real vertex keeps the origin from being counted in; it requires that each
    // shape has added at least one.
    Vector3 lo = m->vertices[0], hi = lo;
    for (Vector3 v : m->vertices) { lo = Vector3::Min(lo, v); hi = Vector3::Max(hi, v); }
    m->bounds.SetMinMax(lo, hi);
    return m;
}

}  // namespace

const std::vector<std::string_view>& PrimitiveMesh::names() {
    static const std::vector<std::string_view> n{"Box", "Plane", "Quad", "Cylinder", "Sphere", "Capsule"};
    return n;
}

const PrimitiveMesh* PrimitiveMesh::Find(std::string_view name) {
    // The static's initialiser runs once, even with several threads calling, and the meshes are
    // never moved or freed before exit, so returned pointers can be kept.
    static const auto all = [] {
        std::vector<std::unique_ptr<PrimitiveMesh>> v;
        for (std::string_view n : names()) v.push_back(Make(n));
        return v;
    }();
    // The match is exact and case-sensitive: "box" finds nothing.
    for (auto& m : all)
        if (m->name == name) return m.get();
    return nullptr;
}

}  // namespace engine
