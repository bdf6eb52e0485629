/*
 * Checks the built-in primitive meshes by their geometry: size and centre, unit normals, the way
 * triangles face and, for closed shapes, a surface without holes. Each mesh is looked up by name
 * and walked triangle by triangle, while Welded turns positions into shared ids and a map counts
 * directed edges. The edges are judged after the whole mesh has been read, since an edge's partner
 * may come later.
 */
#include "engine/physics/PrimitiveMesh.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

using namespace engine;

// Vertices welded by position, so that seams (repeated vertices for texture coordinates) join up.
struct Welded {
    std::map<std::tuple<int, int, int>, int> ids;
    int Id(Vector3 v) {
        // Rounds to a grid of 0.0001, so 0.5 becomes 5000 and tiny differences from rounding at a
        // seam mostly vanish.
        auto key = std::make_tuple(static_cast<int>(std::lround(v.x * 1e4f)), static_cast<int>(std::lround(v.y * 1e4f)),
                                   static_cast<int>(std::lround(v.z * 1e4f)));
        // emplace keeps an existing entry, so a known position returns its old id and a new one
        // gets the next number.
        return ids.emplace(key, static_cast<int>(ids.size())).first->second;
    }
};

TEST(PrimitiveMeshes, AreWellFormedFaceOutwardAndHaveTheDocumentedSize) {
    struct Case {
        const char* name;
        bool closed;
        Vector3 size;
        Vector3 facing;  // open meshes: the side every triangle faces
    } cases[] = {
        {"Box", true, {1, 1, 1}, {}},       {"Sphere", true, {1, 1, 1}, {}},  {"Capsule", true, {1, 2, 1}, {}},
        {"Cylinder", true, {1, 2, 1}, {}},  {"Plane", false, {10, 0, 10}, {0, 1, 0}},
        {"Quad", false, {1, 1, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrimitiveMesh* m = PrimitiveMesh::Find(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, c.name);
        ASSERT_EQ(m->indices.size() % 3, 0u);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        ASSERT_EQ(m->uvs.size(), m->vertices.size());
        EXPECT_NEAR(Vector3::Distance(m->bounds.size(), c.size), 0, 1e-4f);
        EXPECT_NEAR(m->bounds.center.magnitude(), 0, 1e-4f);

        Welded weld;
        std::map<std::pair<int, int>, int> edges;  // directed edge → uses
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const uint32_t i0 = m->indices[t], i1 = m->indices[t + 1], i2 = m->indices[t + 2];
            ASSERT_LT(std::max({i0, i1, i2}), m->vertices.size());
            const Vector3 a = m->vertices[i0], b = m->vertices[i1], cc = m->vertices[i2];
            const Vector3 n = Vector3::Cross(b - a, cc - a);
            ASSERT_GT(n.magnitude(), 1e-7f) << "degenerate triangle " << t / 3;
            const Vector3 centroid = (a + b + cc) / 3.0f;
            // This works because the closed shapes are convex and centred on the origin: on a
            // box's top face both the normal and the centroid point up.
            if (c.closed) EXPECT_GT(Vector3::Dot(n, centroid), 0) << "triangle " << t / 3 << " faces inward";
            else EXPECT_GT(Vector3::Dot(n.normalized(), c.facing), 0.999f) << "triangle " << t / 3;
            for (uint32_t i : {i0, i1, i2}) {
                EXPECT_NEAR(m->normals[i].magnitude(), 1, 1e-4f);
                // Only the sign is tested, as smooth normals lean away from the flat face.
                EXPECT_GT(Vector3::Dot(m->normals[i], n), 0) << "vertex normal against its face";
            }
            const int w[3] = {weld.Id(a), weld.Id(b), weld.Id(cc)};
            // Neighbours wound alike run along their shared edge in opposite directions, one as
            // (3, 7) and the other as (7, 3).
            for (int k = 0; k < 3; ++k) ++edges[{w[k], w[(k + 1) % 3]}];
        }
        // Open meshes have border edges with no partner.
        if (!c.closed) continue;
        // Closed and consistently wound: every edge is used once each way.
        for (auto& [e, uses] : edges) {
            ASSERT_EQ(uses, 1) << "edge used twice the same way";
            ASSERT_EQ(edges.count({e.second, e.first}), 1u) << "open edge";
        }
    }
    EXPECT_EQ(PrimitiveMesh::Find("Teapot"), nullptr);
    EXPECT_EQ(PrimitiveMesh::names().size(), 6u);
}

}  // namespace
