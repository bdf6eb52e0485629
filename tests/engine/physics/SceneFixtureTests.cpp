// A small course authored as a scene file: loading, authored fields, and a run through it headless.

#include "PhysicsTestSupport.h"

#include "engine/assets/SceneManager.h"
#include "engine/assets/Schema.h"

#include <gmock/gmock.h>

// Gives the test's own component a type name for scene files. The tests below add no Recorder in
// code, so the journal lines they expect come from recorders named in the scene.
ENGINE_REGISTER_COMPONENT(physics_test::Recorder, "PhysicsRecorder")

namespace {

using namespace physics_test;

class Course : public ::testing::Test {
protected:
    // Loads the scene before each test, so a run that moves things does not affect the next. The
    // load has to succeed, and any error it reports fails the test too, which catches fields that
    // were not understood.
    void SetUp() override {
        Journal().clear();
        std::vector<AssetError> errors;
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("course", errors));
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
    }
    // Returns a reference, so the object must be in the scene and carry a T. The type is given by
    // the caller, as in Get<Rigidbody>("Ball").
    template <class T>
    T& Get(const char* name) {
        SceneObject* o = rt.FindObjectByName(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->GetComponent<T>();
    }
    // The macro is a string literal and is joined to "/physics" at compile time. Scene names such
    // as "course" are looked up from there.
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/physics"}};
};

TEST_F(Course, AuthoredFieldsReachTheComponents) {
    auto& player = Get<CharacterController>("Player");
    // Exact comparison is right for these values: nothing has stepped yet, and the file's decimals
    // should give the same floats as the literals here.
    EXPECT_EQ(player.height, 1.8f);
    EXPECT_EQ(player.radius, 0.4f);
    EXPECT_EQ(player.center, (Vector3{0, 0.9f, 0}));
    EXPECT_EQ(player.stepOffset, 0.25f);
    EXPECT_EQ(player.slopeLimit, 50);
    EXPECT_EQ(player.skinWidth, 0.08f);
    EXPECT_EQ(player.minMoveDistance, 0.001f);
    EXPECT_TRUE(Get<BoxCollider>("Zone").isTrigger);
    EXPECT_EQ(Get<BoxCollider>("Zone").size, (Vector3{2, 2, 2}));
    auto& body = Get<Rigidbody>("Ball");
    EXPECT_EQ(body.mass, 3);
    EXPECT_EQ(body.drag, 0.1f);
    EXPECT_EQ(body.angularDrag, 0.2f);
    EXPECT_TRUE(body.interpolation);
    EXPECT_EQ(Get<SphereCollider>("Ball").radius, 0.25f);
    auto& post = Get<CapsuleCollider>("Post");
    EXPECT_EQ(post.radius, 0.3f);
    EXPECT_EQ(post.direction, 1);
    EXPECT_EQ(Get<MeshCollider>("Ramp").mesh, "Plane");
    EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 7u);
    // The ball's Rigidbody is the only one counted; the player's controller does not add to it.
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 1u);
}

TEST_F(Course, ARunThroughTheCourse) {
    auto& player = Get<CharacterController>("Player");
    Walk walk{player, rt};
    float highest = 0;
    for (int i = 0; i < 150; ++i) {  // 2.5 s at 4 units/s: over the step, through the zone, past the post's layer
        walk.Frame({4, 0, 0});
        // Looks only at the stretch around the step, so a greater height elsewhere on the course
        // cannot be taken for it.
        if (player.transform().position().x > 3.5f && player.transform().position().x < 4.5f)
            highest = std::max(highest, player.transform().position().y);
    }
    // The step is 0.2 high, within the authored step offset of 0.25, and the controller floats
    // above it by its skin width of 0.08.
    EXPECT_NEAR(highest, 0.2f + 0.08f, 0.01f) << "on the step";
    EXPECT_NEAR(player.transform().position().x, 10, 0.05f);
    EXPECT_TRUE(player.isGrounded());
    const Lines j = TakeJournal();
    // Counts whole lines rather than comparing the journal, since the Stay lines in it depend on
    // how long each contact lasts. A count of 1 also rules out repeated enters.
    auto count = [&](const std::string& line) { return std::count(j.begin(), j.end(), line); };
    EXPECT_EQ(count("Zone.TriggerEnter(Player)"), 1);
    EXPECT_EQ(count("Player.TriggerExit(Zone)"), 1);
    EXPECT_EQ(count("Ball.CollisionEnter(Ground)"), 1);
    EXPECT_EQ(count("Ground.CollisionEnter(Ball)"), 1);
    EXPECT_EQ(count("Player.CollisionEnter(Ground)"), 0) << "a controller on static ground is no contact pair";

    // The post is on the ignore-raycast layer: rays pass, the controller does not.
    RaycastHit hit;
    // Covers x from 10 to 15 and so crosses the post at 12; the default mask is what lets the ray
    // through.
    EXPECT_FALSE(Physics::Raycast({10, 1, 0}, Vector3::right(), hit, 5));
    CollisionFlags last = None;
    for (int i = 0; i < 30; ++i) last = walk.Frame({6, 0, 0});
    // Only the last frame counts. Half a second at 6 covers 3 units, more than the gap to the
    // post, so by then the player is pressing against it while still on the ground.
    EXPECT_EQ(last, Sides | Below);
    // The post's centre is at 12. Taking off its radius of 0.3, the player's 0.4 and the skin of
    // 0.08 leaves 11.22.
    EXPECT_NEAR(player.transform().position().x, 12 - 0.3f - 0.4f - 0.08f, 2e-3f);
}

}  // namespace
