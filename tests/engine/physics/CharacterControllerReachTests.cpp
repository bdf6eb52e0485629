// A controller's move takes shortcuts through its casts: it lists what is near once per move, makes no cast
// whose path has nothing listed near it, and leaves out what a cast cannot reach. None may change what the
// move meets. Here moves graze a box's edges and corners, where a wrong shortcut would miss a contact
// that a plain cast of the same capsule makes (or make one it does not), and run among more objects than
// the move's list holds.

#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;

constexpr float k_skinned = 0.5f + 0.08f;  // the controller's radius and default skin width

struct Graze {
    const char* what;
    Vector3 feet;
    Vector3 displacement;
};

// The unit box stands on [-0.5, 0.5] x [0, 1] x [-0.5, 0.5]; its vertical edge at (0.5, 0.5) and its top
// corner there are what the capsule passes, at a plan distance a little under or over its skinned radius.
std::vector<Graze> Grazes() {
    std::vector<Graze> g;
    const float diagonal = 1 / Mathf::Sqrt(2.0f);
    for (float d : {0.3f, 0.57f, 0.574f, 0.576f, 0.578f, 0.5795f, 0.5805f, 0.583f, 0.59f, 0.6f, 0.65f}) {
        const Vector3 corner{0.5f + d * diagonal, 0, 0.5f + d * diagonal};
        g.push_back({"falls past the top corner", corner + Vector3{0, 2, 0}, {0, -1.5f, 0}});
        g.push_back({"rises past the bottom corner", corner + Vector3{0, -2.8f, 0}, {0, 1.5f, 0}});
        g.push_back({"falls past the top edge", Vector3{0.5f + d, 2, 0}, {0, -1.5f, 0}});
        g.push_back({"walks past the vertical edge", Vector3{-2, 0.2f, 0.5f + d}, {4, 0, 0}});
        g.push_back({"walks back past the vertical edge", Vector3{2, 0.2f, 0.5f + d}, {-4, 0, 0}});
        g.push_back({"walks along the edge's diagonal", Vector3{0.5f + d * diagonal - 2, 0.2f, 0.5f + d * diagonal + 2},
                     {3, 0, -3}});
    }
    for (float gap : {0.0005f, 0.002f, 0.02f}) {
        g.push_back({"walks away from a face it nearly touches", Vector3{0.5f + k_skinned + gap, 0.2f, 0}, {1, 0, 0}});
        g.push_back({"walks along a face it nearly touches", Vector3{0.5f + k_skinned + gap, 0.2f, -2}, {0, 0, 4}});
        g.push_back({"rises off a top it nearly stands on", Vector3{0, 1 + 0.08f + gap, 0}, {0, 1, 0}});
    }
    // Inside its skin of a face, a move along it or away from it, or into it by less than a controller
    // counts as deeper, is free (the plain cast, which ignores what it starts in, agrees).
    for (float gap : {0.02f, 0.05f}) {
        const Vector3 feet{0.5f + 0.5f + gap, 0.2f, 0};
        g.push_back({"walks along a face within its skin", feet, {0, 0, 2}});
        g.push_back({"walks along a face within its skin, a hair into it", feet, {-0.001f, 0, 2}});
        g.push_back({"walks away from a face within its skin", feet, {1, 0, 0}});
    }
    return g;
}

// What a plain capsule cast meets along the move, from where the controller's skinned capsule starts.
bool CastMeets(const CharacterController& c, Vector3 displacement) {
    const Vector3 middle = c.transform().position() + c.center;
    const Vector3 half = Vector3::up() * (c.height / 2 - c.radius);
    RaycastHit hit;
    return Physics::CapsuleCast(middle - half, middle + half, c.radius + c.skinWidth, displacement.normalized(), hit,
                                displacement.magnitude(), Layers::AllLayers, QueryTriggerInteraction::Ignore, &c);
}

TEST(ControllerReach, MeetsEdgesAndCornersExactlyWhereAPlainCastOfItsCapsuleDoes) {
    int met = 0, missed = 0;
    for (const Graze& g : Grazes()) {
        Runtime rt;
        Box(rt, "Box", {0, 0.5f, 0}, {1, 1, 1});
        auto& c = Controller(rt, "Player", g.feet);
        c.stepOffset = 0;  // one pass along the move, no lift for steps
        rt.Frame(k_dt);
        const Vector3 start = c.transform().position();
        const bool meets = CastMeets(c, g.displacement);
        const CollisionFlags flags = c.Move(g.displacement);
        const Vector3 moved = c.transform().position() - start;
        EXPECT_EQ(flags != None, meets) << g.what << " from " << g.feet.x << ", " << g.feet.y << ", " << g.feet.z;
        if (!meets) {
            EXPECT_NEAR(Vector3::Distance(moved, g.displacement), 0, 1e-4f) << g.what << ": the whole way";
            ++missed;
        } else {
            ++met;
        }
    }
    EXPECT_GT(met, 20) << "the cases graze on both sides of contact";
    EXPECT_GT(missed, 20);
}

struct Walked {
    std::vector<Vector3> positions;
    std::vector<CollisionFlags> flags;
};

// A walk into a corner of two walls and along them, with `crowd` small triggers around the path.
Walked WalkIntoACorner(int crowd) {
    Runtime rt;
    Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    Box(rt, "WallX", {3, 1, 0}, {1, 2, 8});
    Box(rt, "WallZ", {0, 1, 3}, {8, 2, 1});
    // Over the whole path, above the capsule's head but within the reach of its moves.
    for (int i = 0; i < crowd; ++i)
        Box(rt, "Coin", {-0.5f + 0.25f * static_cast<float>(i % 12), 2.5f, -0.5f + 0.25f * static_cast<float>(i / 12)},
            {0.1f, 0.1f, 0.1f}, true);
    auto& c = Controller(rt, "Player", {0, 0.5f, 0});
    rt.Frame(k_dt);
    Walk walk{c, rt};
    Walked w;
    for (int i = 0; i < 90; ++i) {
        const float t = static_cast<float>(i) * k_dt;
        w.flags.push_back(walk.Frame(Vector3{6 * Mathf::Cos(t), 0, 6 * Mathf::Sin(t) + 3}));
        w.positions.push_back(c.transform().position());
    }
    return w;
}

TEST(ControllerReach, AMoveAmongMoreObjectsThanItsListHoldsEndsWhereItWouldAmongFew) {
    const Walked few = WalkIntoACorner(0);
    const Walked crowded = WalkIntoACorner(144);
    ASSERT_EQ(few.positions.size(), crowded.positions.size());
    for (size_t i = 0; i < few.positions.size(); ++i) {
        EXPECT_EQ(few.positions[i], crowded.positions[i]) << "frame " << i;
        EXPECT_EQ(few.flags[i], crowded.flags[i]) << "frame " << i;
    }
    EXPECT_NE(few.flags.back() & Sides, 0) << "the walk ends pressed into the walls";
}

}  // namespace
