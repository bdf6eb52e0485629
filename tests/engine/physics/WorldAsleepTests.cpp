// A world whose bodies have all fallen asleep steps cheaply, and must run exactly as if every step were a
// full one: each case lets a row and a stack of boxes fall asleep, then wakes them in one way, and the
// same run with full steps only must give the same poses, bit for bit, and the same callbacks.

#include "PhysicsTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace physics_test {
namespace {

constexpr float k_step = 0.02f;  // one physics step a frame

struct Played {
    Lines lines;           // each frame: every body's pose in hex floats, then the callbacks heard
    int asleepSteps = 0;   // frames that began in a world asleep
    bool firstBoxWoke = false;
};

struct Scene {
    Runtime& rt;
    BoxCollider& ground;
    std::vector<Rigidbody*> boxes;  // a row of three, then a stack of two
    CharacterController* walker = nullptr;  // what a case made
    BoxCollider* zone = nullptr;
};

using Act = std::function<void(Scene&, int frame)>;

std::string Pose(const Rigidbody& b) {
    const Vector3 p = b.transform().position();
    const Quaternion q = b.transform().rotation();
    char text[256];
    std::snprintf(text, sizeof text, "%s %a %a %a / %a %a %a %a", b.sceneObject().name().c_str(), p.x, p.y, p.z,
                  q.x, q.y, q.z, q.w);
    return text;
}

Played Play(bool stepsAsleep, const Act& act) {
    Runtime rt;
    TakeJournal();
    auto& ground = Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    ground.sceneObject().AddComponent<Recorder>();
    PhysicsWorld::Get().SetStepsAsleep(stepsAsleep);
    Scene scene{rt, ground, {}};
    auto crate = [&](const char* name, Vector3 at) {
        auto& c = Box(rt, name, at, {1, 1, 1});
        scene.boxes.push_back(&c.sceneObject().AddComponent<Rigidbody>());
    };
    crate("Row0", {0, 0.5f, 0});
    crate("Row1", {1.5f, 0.5f, 0});
    crate("Row2", {3, 0.5f, 0});
    crate("Low", {-3, 0.5f, 0});
    crate("High", {-3, 1.5f, 0});
    // One of them hears its resting contact every step, asleep or not.
    scene.boxes[0]->sceneObject().AddComponent<Recorder>();
    for (int i = 0; i < 200; ++i) rt.Frame(k_step);
    Played run;
    for (int frame = 0; frame < 150; ++frame) {
        act(scene, frame);
        if (PhysicsWorld::Get().allAsleep()) ++run.asleepSteps;
        rt.Frame(k_step);
        run.firstBoxWoke |= !scene.boxes[0]->IsSleeping();
        for (const Rigidbody* b : scene.boxes) run.lines.push_back(Pose(*b));
        for (std::string& line : TakeJournal()) run.lines.push_back(std::move(line));
    }
    return run;
}

struct Case {
    const char* name;
    bool wakesTheRow;  // the first box of the row wakes
    Act act;
    const char* heard = nullptr;  // a callback the case must give
};

TEST(WorldAsleep, WakingRunsExactlyAsWithFullStepsOnly) {
    const Case cases[] = {
        {"nothing happens", false, [](Scene&, int) {}},
        {"a thrown ball hits the row", true,
         [](Scene& s, int frame) {
             if (frame != 10) return;
             auto& ball = s.rt.CreateObject("Ball");
             ball.transform().SetPosition({-1.5f, 0.5f, 0});
             ball.AddComponent<SphereCollider>().radius = 0.3f;
             ball.AddComponent<Rigidbody>().SetVelocity({12, 0, 0});
         }},
        {"a character walks into the row", true,
         [](Scene& s, int frame) {
             if (frame == 5) {
                 s.walker = &Controller(s.rt, "Walker", {-1.6f, 0.02f, 0});
                 s.walker->skinWidth = 0.01f;  // close enough to touch: Bullet wakes what a kinematic solid touches
             }
             if (frame >= 5 && frame < 60) s.walker->Move(Vector3{4, -1, 0} * k_step);
         }},
        {"a script pushes a box", true,
         [](Scene& s, int frame) {
             if (frame == 10) s.boxes[0]->AddForce({0, 0, 300});
         }},
        {"a script gives a box speed", true,
         [](Scene& s, int frame) {
             if (frame == 20) s.boxes[0]->SetVelocity({0, 3, 1});
         }},
        {"the ground sinks under the boxes", true,
         [](Scene& s, int frame) {
             if (frame == 10) s.ground.transform().SetPosition({0, -0.8f, 0});
         }},
        {"a box grows", true,
         [](Scene& s, int frame) {
             if (frame == 10) s.boxes[0]->GetComponent<BoxCollider>()->size = {1, 2.5f, 1};
         }},
        // (Bullet leaves sleeping bodies asleep when what they rest on changes; only their contacts end.)
        {"the ground turns into a trigger", false,
         [](Scene& s, int frame) {
             if (frame == 10) s.ground.isTrigger = true;
         },
         "Ground.CollisionExit(Row0)"},
        {"a box turns kinematic and back", true,
         [](Scene& s, int frame) {
             if (frame == 10) s.boxes[0]->isKinematic = true;
             if (frame == 11) s.boxes[0]->transform().SetPosition({0, 2, 0});
             if (frame == 30) s.boxes[0]->isKinematic = false;
         }},
        {"a box is asked to move", true,
         [](Scene& s, int frame) {
             if (frame == 10) s.boxes[0]->MovePosition({0, 3, 2});
         }},
        {"a box's mass and drag change while it sleeps, then it is pushed", true,
         [](Scene& s, int frame) {
             if (frame == 10) {
                 s.boxes[0]->mass = 4;
                 s.boxes[0]->drag = 2;
             }
             if (frame == 40) s.boxes[0]->AddForce({0, 0, 300});
         }},
        {"a trigger sweeps over the boxes", false,
         [](Scene& s, int frame) {
             if (frame == 10) {
                 s.zone = &Box(s.rt, "Zone", {-6, 0.5f, 0}, {1, 3, 3}, true);
                 s.zone->sceneObject().AddComponent<Recorder>();
             }
             if (frame > 10) s.zone->transform().SetPosition({-6 + 0.1f * static_cast<float>(frame - 10), 0.5f, 0});
         }},
        {"the stack's lower box is taken away", false,
         [](Scene& s, int frame) {
             if (frame == 10) s.boxes[3]->sceneObject().SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played full = Play(false, c.act);
        const Played asleep = Play(true, c.act);
        EXPECT_EQ(full.asleepSteps, 0);
        EXPECT_GE(asleep.asleepSteps, 5) << "the world was asleep when it was woken";
        ASSERT_EQ(asleep.lines.size(), full.lines.size());
        for (size_t i = 0; i < full.lines.size(); ++i) ASSERT_EQ(asleep.lines[i], full.lines[i]) << "line " << i;
        EXPECT_EQ(full.firstBoxWoke, c.wakesTheRow);
        EXPECT_EQ(asleep.firstBoxWoke, c.wakesTheRow);
        if (c.heard) {
            EXPECT_NE(std::find(full.lines.begin(), full.lines.end(), c.heard), full.lines.end()) << c.heard;
        }
    }
}

// Only what is awake decides: a character in the world keeps every step a full one, and so does a body
// that has not slept through a whole step yet.
TEST(WorldAsleep, AnythingAwakeOrKinematicKeepsStepsFull) {
    Runtime rt;
    Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    auto& crate = Box(rt, "Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto& body = crate.sceneObject().AddComponent<Rigidbody>();
    EXPECT_FALSE(PhysicsWorld::Get().allAsleep());
    for (int i = 0; i < 200 && !body.IsSleeping(); ++i) rt.Frame(k_step);
    ASSERT_TRUE(body.IsSleeping());
    EXPECT_FALSE(PhysicsWorld::Get().allAsleep()) << "asleep for one step only";
    rt.Frame(k_step);
    EXPECT_TRUE(PhysicsWorld::Get().allAsleep());
    body.WakeUp();
    EXPECT_FALSE(PhysicsWorld::Get().allAsleep());
    for (int i = 0; i < 200 && !PhysicsWorld::Get().allAsleep(); ++i) rt.Frame(k_step);
    ASSERT_TRUE(PhysicsWorld::Get().allAsleep());

    auto& walker = Controller(rt, "Walker", {10, 0, 10});
    for (int i = 0; i < 5; ++i) {
        rt.Frame(k_step);
        EXPECT_FALSE(PhysicsWorld::Get().allAsleep());
    }
    walker.sceneObject().SetActive(false);
    rt.Frame(k_step);
    rt.Frame(k_step);
    EXPECT_TRUE(PhysicsWorld::Get().allAsleep()) << "the character left";
    body.isKinematic = true;
    rt.Frame(k_step);
    rt.Frame(k_step);
    EXPECT_FALSE(PhysicsWorld::Get().allAsleep()) << "a kinematic body is always awake";
}

}  // namespace
}  // namespace physics_test
