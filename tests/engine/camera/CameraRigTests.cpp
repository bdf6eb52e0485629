/*
 * Runs a follow camera through whole runtime frames and checks where the real camera ends up. The
 * pose starts at the target, is framed by the transposer into the virtual camera's raw state, gets
 * noise added, and is then written to the real camera by the brain. Tests compare these stages
 * with each other, so a fault can be placed in framing, noise or camera selection. Most state
 * lives in a Runtime created per test, but the time scale is set through a static call and is put
 * back after each fixture test.
 */
#include "tests/support/AllocationCounter.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

constexpr float k_dt = 1.0f / 60.0f;

// The tolerance applies to each axis separately, and a tolerance of 0 demands equal coordinates.
void ExpectNear(Vector3 a, Vector3 b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A real camera with its brain, one virtual camera with a framing transposer and a noise stage, and a
// target for it to follow.
class Rig : public ::testing::Test {
protected:
    // The target must exist before AddVirtualCamera runs, because that method points follow and
    // lookAt at it. Damping and noise gain start at zero, so a test sees exact framing unless it
    // turns one of them on.
    void SetUp() override {
        SceneObject& cam = rt.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        brain = &cam.AddComponent<CameraBrain>();
        target = &rt.CreateObject("Target").transform();
        vcam = &AddVirtualCamera("Virtual Camera", 10);
        body = vcam->framingTransposer();
        body->cameraDistance = 10;
        body->xDamping = body->yDamping = body->zDamping = 0;
        noise = &vcam->sceneObject().AddComponent<CameraNoise>();
        noise->amplitudeGain = 0;
    }
    // The time scale does not belong to rt. Without this reset, a test that ended while paused
    // could leave later ones with time standing still.
    void TearDown() override { Time::SetTimeScale(1); }

    // Also used by tests to add rivals to the fixture's camera. The order of calls matters when
    // priorities are equal, since the camera enabled last wins.
    VirtualCamera& AddVirtualCamera(const char* name, int priority) {
        SceneObject& o = rt.CreateObject(name);
        auto& v = o.AddComponent<VirtualCamera>();
        o.AddComponent<FramingTransposer>();
        v.priority = priority;
        v.follow.Reset(target);
        v.lookAt.Reset(target);
        return v;
    }
    void Frames(int n, double dt = k_dt) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
    Vector3 CameraPosition() const { return camera->transform().position(); }
    // Measured from the raw pose, so noise on the real camera does not count. x and y are offsets
    // along the camera's right and up axes, and z is the error in depth.
    Vector3 Error() const {
        return body->FramingError(vcam->rawState().position, vcam->rawState().rotation, target->position(), brain->lens());
    }

    // Owns the scene objects and components; the pointers below only borrow from it.
    Runtime rt;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Transform* target = nullptr;
    VirtualCamera* vcam = nullptr;
    FramingTransposer* body = nullptr;
    CameraNoise* noise = nullptr;
};

TEST_F(Rig, FirstUpdateFramesTheTargetAtItsScreenPositionAndDistance) {
    struct Case {
        float screenX, screenY;
    };
    for (Case c : {Case{0.5f, 0.5f}, Case{0.7f, 0.5f}, Case{0.3f, 0.65f}}) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screenX << ", " << c.screenY);
        body->screenX = c.screenX;
        body->screenY = c.screenY;
        body->xDamping = body->yDamping = body->zDamping = 2;  // a first frame is not damped
        target->SetPositionAndRotation({3, 2, -5}, Quaternion::Euler(20, -68, 0));
        // Drops the pose kept from the previous case, so each case snaps as a first frame would
        // despite the damping of 2.
        vcam->InvalidateState();
        Frames(1);
        EXPECT_LT(Quaternion::Angle(camera->transform().rotation(), target->rotation()), 0.01f)
            << "looks the way the follow target faces";
        // Projecting through the real Camera checks the framing against the renderer's own
        // mapping, not against the transposer's arithmetic.
        const Vector3 viewport = camera->WorldToViewportPoint(target->position());
        EXPECT_NEAR(viewport.x, c.screenX, 1e-4f) << "the renderer shows the target at the screen position";
        EXPECT_NEAR(viewport.y, c.screenY, 1e-4f);
        EXPECT_NEAR(viewport.z, 10, 1e-4f) << "at the camera distance";
        ExpectNear(vcam->transform().position(), CameraPosition(), 1e-5f, "the virtual camera's object shows the pose");
    }
}

TEST_F(Rig, DeadZoneHoldsTheCameraUntilTheTargetLeavesIt) {
    body->deadZoneWidth = 0.2f;
    body->deadZoneHeight = 0.3f;
    target->SetPositionAndRotation({0, 0, 0}, Quaternion::Euler(0, 90, 0));
    Frames(1);
    float halfW, halfH;
    body->DeadZoneHalfSize(brain->lens(), halfW, halfH);
    // The half sizes must exceed 0.5 for the movement check below to hold: the smallest move out
    // of the zone is 1.2 half sizes, which shifts the camera by 0.2 of one, so by more than 0.1.
    ASSERT_GT(halfW, 0.5f);
    ASSERT_GT(halfH, 0.5f);
    const Vector3 right = target->right();

    // Moves along the camera's right and up axes (the camera looks along world +X here).
    struct Case {
        float dx, dy;
        bool moves;
    };
    const Case cases[] = {
        {0.9f, 0, false}, {-0.9f, 0, false}, {0, 0.9f, false}, {0.9f, -0.9f, false},  // inside
        {1.2f, 0, true},  {-1.5f, 0, true},  {0, 1.2f, true},  {0, -3, true},         // out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.dx << ", " << c.dy << " of the half zone");
        target->SetPosition({0, 0, 0});
        // Recentres the camera on the origin, so that each case measures its move from the middle
        // of the zone and not from where the last case left it.
        vcam->InvalidateState();
        Frames(1);
        const Vector3 before = CameraPosition();
        target->SetPosition(right * (c.dx * halfW) + Vector3::up() * (c.dy * halfH));
        Frames(1);
        const Vector3 error = Error();
        EXPECT_LE(std::fabs(error.x), halfW + 1e-4f) << "the target never ends outside the zone";
        EXPECT_LE(std::fabs(error.y), halfH + 1e-4f);
        EXPECT_NEAR(error.z, 0, 1e-4f);
        // For example, a move of -1.5 half widths leaves the zone by 0.5, so the camera follows by
        // 0.5 half widths and the target rests on the edge, at an error of one half width. Each
        // outside case moves along a single axis, and only that axis is expected at its edge.
        if (c.moves) {
            EXPECT_GT(Vector3::Distance(before, CameraPosition()), 0.1f);
            // Undamped, the camera moves just enough to bring the target back to the edge.
            if (c.dx != 0) {
                EXPECT_NEAR(std::fabs(error.x), halfW, 1e-3f);
            }
            if (c.dy != 0) {
                EXPECT_NEAR(std::fabs(error.y), halfH, 1e-3f);
            }
        } else {
            ExpectNear(CameraPosition(), before, 1e-5f, "inside the zone nothing moves");
        }
    }
}

// The camera position after `seconds` at `fps` of following a target that jumped by (4, -3, 2).
Vector3 FollowAfterJump(Runtime& rt, Transform& target, Camera& camera, float seconds, float fps) {
    target.SetPosition({4, -3, 2});
    // Rounding gives the same simulated time at either rate: 0.5 s is 15 frames at 30 and 60
    // frames at 120.
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) rt.Frame(1.0 / fps);
    return camera.transform().position();
}

TEST_F(Rig, DampingClosesTheGapSmoothlyAndAlikeAtAnyFrameRate) {
    target->SetPositionAndRotation({0, 0, 0}, Quaternion::Euler(15, 30, 0));
    // Places the camera exactly before damping is switched on, which gives a known start.
    Frames(1);
    const Vector3 start = CameraPosition();
    // The target jumps without turning, so the framed camera position shifts by the same vector,
    // about 5.39 units long.
    const Vector3 goal = start + Vector3{4, -3, 2};
    body->xDamping = 0.5f;
    body->yDamping = 1;
    body->zDamping = 1.5f;

    target->SetPosition({4, -3, 2});
    float last = Vector3::Distance(start, goal);
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const float gap = Vector3::Distance(CameraPosition(), goal);
        EXPECT_LT(gap, last) << "every frame closes some of the gap, frame " << i;
        last = gap;
    }
    EXPECT_GT(last, 0.5f) << "half a second is not enough with 1.5 s of depth damping";
    Frames(60);  // 1.5 s in all: each axis is 99 % of the way there
    // The slowest axis, depth, has had its full 1.5 s damping time here, and the other two have
    // had longer than theirs. One percent of the 5.39 unit gap plus the slack allows about 0.055
    // units.
    EXPECT_LT(Vector3::Distance(CameraPosition(), goal), 0.01f * Vector3::Distance(start, goal) + 1e-3f);
    Frames(300);
    ExpectNear(CameraPosition(), goal, 1e-3f, "converges on the framed position");
}

// Damping has to work from elapsed time. If each frame closed a fixed tenth of the gap, about 21 %
// would remain after 15 frames but only 0.2 % after 60, and the two results would differ widely.
TEST(RigFrameRate, DampedFollowIsTheSameAt30And120FramesPerSecond) {
    Vector3 results[2];
    const float fps[2] = {30, 120};
    for (int k = 0; k < 2; ++k) {
        // A new Runtime for each rate keeps the second run from inheriting the first one's camera
        // pose.
        Runtime rt;
        SceneObject& cam = rt.CreateObject("Main Camera");
        Camera& camera = cam.AddComponent<Camera>();
        cam.AddComponent<CameraBrain>();
        Transform& target = rt.CreateObject("Target").transform();
        target.SetRotation(Quaternion::Euler(10, 45, 0));
        SceneObject& v = rt.CreateObject("Virtual Camera");
        v.AddComponent<VirtualCamera>().follow.Reset(&target);
        v.AddComponent<FramingTransposer>();
        // This frame snaps the camera onto the target, so both runs start the jump from the same
        // framed pose.
        rt.Frame(1.0 / fps[k]);
        results[k] = FollowAfterJump(rt, target, camera, 0.5f, fps[k]);
    }
    ExpectNear(results[0], results[1], 2e-3f, "damping does not depend on the frame rate");
}

// Damping acts on the target's offset as seen by the already turned camera, so a pure turn leaves
// nothing to damp. Each 15 degree step carries the camera about 2.45 units along its arc, and a
// lag in that swing would show as a target off centre or at the wrong distance.
TEST_F(Rig, TurningTheTargetSwingsTheCameraAroundItEvenWhenDamped) {
    body->xDamping = body->yDamping = body->zDamping = 1;
    target->SetPositionAndRotation({5, 1, 5}, Quaternion::Euler(20, 0, 0));
    Frames(1);
    for (int i = 1; i <= 12; ++i) {
        target->SetRotation(Quaternion::Euler(20, 15.f * i, 0));
        Frames(1);
        EXPECT_NEAR(Vector3::Distance(CameraPosition(), target->position()), 10, 1e-3f);
        const Vector3 viewport = camera->WorldToViewportPoint(target->position());
        EXPECT_NEAR(viewport.x, 0.5f, 1e-4f) << "still centred after a turn of " << 15 * i;
        EXPECT_NEAR(viewport.y, 0.5f, 1e-4f);
    }
}

TEST_F(Rig, PausedTimeHoldsADampedCamera) {
    body->xDamping = body->yDamping = body->zDamping = 1;
    Frames(1);
    const Vector3 before = CameraPosition();
    target->SetPosition({3, 0, 0});
    // With scaled time at a standstill the 30 frames add no damping time, so the gap of 3 units
    // has to stay open until the scale returns to 1.
    Time::SetTimeScale(0);
    Frames(30);
    ExpectNear(CameraPosition(), before, 1e-6f);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_GT(Vector3::Distance(CameraPosition(), before), 0.01f);
}

TEST_F(Rig, BrainFollowsTheHighestPriorityActiveCamera) {
    VirtualCamera& high = AddVirtualCamera("High", 20);
    VirtualCamera& low = AddVirtualCamera("Low", 5);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &high);

    high.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), vcam) << "10 beats 5";
    vcam->sceneObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &low) << "an inactive object's camera does not count";

    // Reactivating the object makes vcam the latest to be enabled, although low was created after
    // it. The tie at priority 10 therefore tells enable order from creation order.
    vcam->sceneObject().SetActive(true);
    low.priority = 10;
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), vcam) << "a tie goes to the camera enabled last";
    high.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &high);

    high.SetEnabled(false);
    vcam->SetEnabled(false);
    low.SetEnabled(false);
    const Vector3 last = CameraPosition();
    // The target moves away so that a brain still following it would give itself away.
    target->SetPosition({7, 7, 7});
    Frames(2);
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
    ExpectNear(CameraPosition(), last, 0, "without a live virtual camera the real one stays put");
}

// A newly live camera must start at its own framing. Both cameras are damped, so a blend from the
// old pose, or a damped approach from the authored position, would miss the distance of 4 after
// one frame.
TEST_F(Rig, ASwitchOfLiveCameraIsACut) {
    body->xDamping = body->yDamping = body->zDamping = 2;
    Frames(1);
    VirtualCamera& other = AddVirtualCamera("Other", 30);
    other.framingTransposer()->cameraDistance = 4;
    other.framingTransposer()->zDamping = 2;
    other.transform().SetPosition({100, 100, 100});  // where it was authored; far from its framing
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), &other);
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), target->position()), 4, 1e-4f);
}

// Separates the passing of frames from the brain's updates. Damping time is spent once per frame
// however often ManualUpdate is called, while invalidating the state makes the next update snap,
// even within a frame already spent.
TEST_F(Rig, ManualBrainMovesOnlyWhenAskedAndSpendsAFrameOnce) {
    brain->updateMethod = BrainUpdateMethod::Manual;
    body->xDamping = body->yDamping = body->zDamping = 1;
    Frames(1);
    EXPECT_EQ(brain->activeVirtualCamera(), nullptr) << "nothing updated it yet";
    brain->ManualUpdate();
    const Vector3 framed = CameraPosition();

    target->SetPosition({0, 5, 0});
    Frames(3);
    ExpectNear(CameraPosition(), framed, 0, "frames alone do not move a manual brain");
    brain->ManualUpdate();
    const Vector3 once = CameraPosition();
    EXPECT_GT(Vector3::Distance(once, framed), 0.05f);
    brain->ManualUpdate();
    ExpectNear(CameraPosition(), once, 1e-6f, "a second update in the same frame adds no damping time");

    vcam->InvalidateState();
    brain->ManualUpdate();
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), target->position()), 10, 1e-4f) << "an invalidated state snaps";
    // The target moves again within the frame of the cut, and the camera must still land at
    // exactly 10 units, not damp towards it.
    target->SetPosition({2, 2, 2});
    brain->ManualUpdate();
    EXPECT_NEAR(Vector3::Distance(CameraPosition(), target->position()), 10, 1e-4f) << "the cut holds for its frame";
    // A new frame ends the cut, so the next update is damped again.
    Frames(1);
    target->SetPosition({-2, 0, 0});
    brain->ManualUpdate();
    // The camera was framed at (2, 2, -8), about 9.17 units from the new target position. One
    // damped frame closes little of that, so the distance stays clearly off 10.
    EXPECT_GT(std::fabs(Vector3::Distance(CameraPosition(), target->position()) - 10), 0.1f) << "damped again";
}

TEST_F(Rig, NoiseAtZeroGainLeavesThePoseAloneAndShakesOtherwise) {
    noise->positionAmplitude = {0.5f, 0.5f, 0.2f};
    noise->positionFrequency = {3, 4, 5};
    noise->rotationAmplitude = {2, 2, 1};
    noise->rotationFrequency = {3, 2, 1};
    target->SetRotation(Quaternion::Euler(20, -68, 0));

    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const CameraState raw = vcam->rawState();
        // Compared without a tolerance: at zero gain the noise stage may not even add rounding
        // error.
        ASSERT_EQ(CameraPosition(), raw.position) << "amplitude gain 0: exactly the framed pose";
        ASSERT_EQ(camera->transform().rotation(), raw.rotation);
    }

    noise->amplitudeGain = 2;
    float largest = 0, largestAngle = 0;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        // Turns the world offset into the camera's own axes, because the amplitudes are given per
        // local axis. With a gain of 2 the limits are 1.0 sideways and up, and 0.4 in depth.
        const Vector3 local = Quaternion::Inverse(vcam->rawState().rotation) * (CameraPosition() - vcam->rawState().position);
        EXPECT_LE(std::fabs(local.x), 2 * 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(local.y), 2 * 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(local.z), 2 * 0.2f + 1e-4f);
        largest = std::max(largest, local.magnitude());
        largestAngle = std::max(largestAngle, Quaternion::Angle(camera->transform().rotation(), vcam->rawState().rotation));
        // The virtual camera's object keeps the pose without noise. If shake reached it, the next
        // frame's framing would start from a shaken position.
        ExpectNear(vcam->transform().position(), vcam->rawState().position, 0, "noise never feeds back into the framing");
    }
    EXPECT_GT(largest, 0.1f) << "a gain above 0 shakes";
    EXPECT_GT(largestAngle, 0.3f);

    // Only the noise's progress stops; the amplitude gain is still 2, so the camera holds its
    // current offset instead of returning to the raw pose. The target is at rest, so any movement
    // could only come from the noise.
    noise->frequencyGain = 0;
    Frames(1);
    const Vector3 frozen = CameraPosition();
    Frames(20);
    ExpectNear(CameraPosition(), frozen, 0, "frequency gain 0: the noise stands still");
}

TEST(RigNoise, SameSeedSameShakeOtherSeedOtherShake) {
    // Each call builds its own Runtime and component, so the sequence starts afresh and depends on
    // the seed alone.
    auto sample = [](float seed) {
        Runtime rt;
        auto& o = rt.CreateObject("noise");
        auto& n = o.AddComponent<CameraNoise>();
        n.seed = seed;
        n.positionAmplitude = {1, 1, 1};
        n.positionFrequency = {2, 3, 4};
        std::vector<Vector3> out;
        for (int i = 0; i < 50; ++i) {
            // Stepped directly, without running frames, so no brain or camera is needed.
            n.Advance(k_dt);
            out.push_back(n.positionOffset());
        }
        return out;
    };
    EXPECT_EQ(sample(0), sample(0));
    EXPECT_NE(sample(0), sample(3.5f));
}

TEST_F(Rig, FramesWithoutAllocating) {
    noise->amplitudeGain = 1;
    noise->rotationAmplitude = {1, 1, 1};
    body->xDamping = 0.5f;
    // Lets first-use allocations happen before the counter is created.
    Frames(3);
    test_support::AllocationCounter counter;
    for (int i = 0; i < 30; ++i) {
        // Moving and turning the target gives framing, damping and noise real work in each counted
        // frame.
        target->SetPositionAndRotation({0.1f * i, 0, 0.2f * i}, Quaternion::Euler(20, 3.f * i, 0));
        Frames(1);
    }
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
