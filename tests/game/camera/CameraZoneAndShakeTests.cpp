// Camera zones handing their settings to the follow camera (overlaps included), and the three shakes:
// the noise-stage shaker the game calls, the trauma shake of a camera and the trauma shake of any
// transform, at different frame rates and under a paused clock.

#include "CameraTestSupport.h"

#include "game/camera/CameraShakeSimple.h"
#include "game/camera/CameraTriggers.h"
#include "game/camera/PerlinCameraShake.h"
#include "game/camera/ShakeableTransform.h"
#include "game/objects/KillZone.h"

#include "engine/assets/Schema.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"

#include <cmath>

using namespace engine;

namespace camera_test {
namespace {

// Builds zones at run time and calls their trigger callbacks by hand, so most tests here do not
// depend on the physics step. The collider passed in is the real player's, because the zone tells
// the player from other objects by it.
class CameraZones : public CameraScene {
protected:
    void SetUp() override {
        Load("lane");
        Frames(3);
        ASSERT_TRUE(cam->isPlayerAssigned);
        playerCollider = player->GetComponent<Collider>();
        ASSERT_NE(playerCollider, nullptr);
    }
    CameraTriggers& Zone(float distance, float height) {
        SceneObject& o = rt->CreateObject("zone");
        o.AddComponent<BoxCollider>().isTrigger = true;
        auto& z = o.AddComponent<CameraTriggers>();
        // The zone reports through the same channel object the follow camera listens to; without
        // this link its callbacks would not reach the camera.
        z.onAreaDetection = cam->onAreaDetection;
        z.cameraSetting.cameraDistance = distance;
        z.cameraSetting.heightOffset = height;
        return z;
    }
    // Checks the goals, which change as soon as a zone reports. The values in use, the
    // transposer's distance and heightOffset, only ease towards them over later frames.
    void ExpectGoals(float distance, float height, const char* what) {
        EXPECT_FLOAT_EQ(cam->maxDistance, distance) << what;
        EXPECT_FLOAT_EQ(cam->tempHeightoffset, height) << what;
    }
    Collider* playerCollider = nullptr;
};

TEST_F(CameraZones, EnteringSetsTheZonesGoalsAndLeavingRestoresTheDefaultsOfTheLastReset) {
    const float distance = cam->defaultCameraDistance, height = cam->defaultHeightOffset;
    CameraTriggers& zone = Zone(24, 3.5f);
    zone.OnTriggerEnter(*playerCollider);
    ExpectGoals(24, 3.5f, "inside");
    const float before = cam->framingTransposer->cameraDistance;
    // One second of easing. At the rate of 0.3 per second, a start at 15 with a goal of 24 gets to
    // about 17.3, which is more than 1 further out and well short of 24.
    Frames(60);
    EXPECT_GT(cam->framingTransposer->cameraDistance, before + 1) << "the rig eases out towards the zone's distance";
    EXPECT_LT(cam->framingTransposer->cameraDistance, 24) << "without jumping there";
    EXPECT_GT(cam->heightOffset, height);

    zone.OnTriggerExit(*playerCollider);
    ExpectGoals(distance, height, "left");
    // Leaving turns the zone's own setting into a request for the defaults, so the flag stays set
    // until the zone is entered again.
    EXPECT_TRUE(zone.cameraSetting.DefaultCameraSetting);
}

TEST_F(CameraZones, LeavingOneOfTwoOverlappingZonesKeepsTheOneThePlayerIsStillIn) {
    const float distance = cam->defaultCameraDistance, height = cam->defaultHeightOffset;
    CameraTriggers& a = Zone(24, 3.5f);
    CameraTriggers& b = Zone(18, 2);
    // The latest zone entered wins, so B's 18 and 2 replace A's 24 and 3.5. Leaving B must fall
    // back to A, not to the defaults, since the player has not left A.
    a.OnTriggerEnter(*playerCollider);
    b.OnTriggerEnter(*playerCollider);
    ExpectGoals(18, 2, "in A, then B");
    b.OnTriggerExit(*playerCollider);
    ExpectGoals(24, 3.5f, "left B, still in A");
    a.OnTriggerExit(*playerCollider);
    ExpectGoals(distance, height, "left both");

    // Leaving in the order of entry: the zone still held is B.
    a.OnTriggerEnter(*playerCollider);
    b.OnTriggerEnter(*playerCollider);
    a.OnTriggerExit(*playerCollider);
    ExpectGoals(18, 2, "left A, still in B");
    b.OnTriggerExit(*playerCollider);
    ExpectGoals(distance, height, "left both again");

    // A zone destroyed under the player stops counting.
    a.OnTriggerEnter(*playerCollider);
    b.OnTriggerEnter(*playerCollider);
    Destroy(b.sceneObject());
    // Destroy only queues the object, and this frame carries it out. B never gets an exit
    // callback, so leaving A must not fall back to B's 18 and 2.
    Frames(1);
    a.OnTriggerExit(*playerCollider);
    ExpectGoals(distance, height, "the other zone is gone");
}

TEST_F(CameraZones, OnlyThePlayerCountsAndAZoneWithoutListenersDoesNothing) {
    const float distance = cam->maxDistance;
    CameraTriggers& zone = Zone(30, 5);
    // The crate has a collider but no player, so neither its entry nor its exit may touch the
    // camera's goal.
    SceneObject& crate = rt->CreateObject("crate");
    Collider& other = crate.AddComponent<BoxCollider>();
    zone.OnTriggerEnter(other);
    EXPECT_FLOAT_EQ(cam->maxDistance, distance);
    zone.OnTriggerExit(other);
    EXPECT_FLOAT_EQ(cam->maxDistance, distance);

    CameraTriggers& loose = Zone(30, 5);
    // Clears the zone's link to the channel, so that the entry below has nobody to report to and
    // must be harmless.
    loose.onAreaDetection.Reset();
    loose.OnTriggerEnter(*playerCollider);
    EXPECT_FLOAT_EQ(cam->maxDistance, distance);
}

// The one zone test that goes through physics: the player is moved into the box and out again, and
// the enter and exit callbacks have to come from the overlap.
TEST_F(CameraZones, APlayerWalkingThroughAZoneGetsItsSettingAndGivesItBack) {
    SceneObject& o = rt->CreateObject("zone");
    o.transform().SetPosition({0, 1, 6});
    auto& box = o.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {6, 4, 3};
    auto& zone = o.AddComponent<CameraTriggers>();
    zone.onAreaDetection = cam->onAreaDetection;
    // The fields are the defaults flag, the distance and the height offset, so this asks for 21
    // and 2.5.
    zone.cameraSetting = {false, 21, 2.5f};
    const float distance = cam->defaultCameraDistance;
    player->transform().SetPosition({0, 1, 6});
    // A few frames for the physics step to notice the overlap after the jump in position.
    Frames(3);
    EXPECT_TRUE(zone.playerInside());
    EXPECT_FLOAT_EQ(cam->maxDistance, 21);
    player->transform().SetPosition({0, 1, 20});
    Frames(3);
    EXPECT_FALSE(zone.playerInside());
    EXPECT_FLOAT_EQ(cam->maxDistance, distance);
}

// --- CameraShakeSimple ----------------------------------------------------------------------------

class SimpleShake : public CameraScene {
protected:
    void SetUp() override {
        Load("lane");
        Frames(2);
        shaker = CameraShakeSimple::instance();
        ASSERT_NE(shaker, nullptr) << "the follow camera prefab carries the shaker";
    }
    CameraShakeSimple* shaker = nullptr;
};

TEST_F(SimpleShake, AShakeHoldsItsGainForItsTimeAtAnyFrameRateAndFreezesWhilePaused) {
    struct Case {
        double dt;
        int framesBeforeEnd;  // frames that end inside 0.3 s
    };
    // At 1/30 s, 8 frames make 0.267 s and two more 0.333 s; at 1/120 s, 35 frames make 0.292 s
    // and two more 0.308 s. Both cases thus look just before and just after the 0.3 s mark.
    for (const Case c : {Case{1.0 / 30, 8}, Case{1.0 / 120, 35}}) {
        shaker->ShakeCamera(5, 0.3f);
        EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 5);
        Frames(c.framesBeforeEnd, c.dt);
        EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 5) << "still inside 0.3 s at dt " << c.dt;
        Frames(2, c.dt);
        EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 0) << "ended at dt " << c.dt;
    }

    shaker->ShakeCamera(6, 0.3f);
    Time::SetTimeScale(0);
    // Two seconds of real frames, far beyond the 0.3 s window, that count for nothing at a time
    // scale of zero.
    Frames(120);
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 6) << "a paused game holds the shake (scaled time)";
    EXPECT_NEAR(shaker->shakeDuration, 0.3f, 1e-6f);
    Time::SetTimeScale(1);
    // 20 frames are 0.333 s, enough to use up the whole window that the pause left untouched.
    Frames(20);
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 0);
}

TEST_F(SimpleShake, ASecondCallRestartsTheWindowAtTheNewIntensity) {
    shaker->ShakeCamera(5, 0.3f);
    Frames(6);  // 0.1 s
    shaker->ShakeCamera(8, 0.3f);
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 8);
    Frames(15);  // 0.25 s after the second call, 0.35 s after the first
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 8);
    // 20 frames after the second call, or 0.333 s, so its own window has now run out.
    Frames(5);
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 0);
}

TEST_F(SimpleShake, ASecondShakerIsTheOneRemovedAndAGoneRegistrationCountsAsNone) {
    SceneObject& second = rt->CreateObject("second shaker");
    // A Ref turns false once its object is destroyed, so it can be tested after the frame where a
    // plain pointer would dangle.
    Ref<CameraShakeSimple> newcomer(&second.AddComponent<CameraShakeSimple>());
    EXPECT_EQ(CameraShakeSimple::instance(), shaker) << "the registered shaker stays";
    Frames(1);
    EXPECT_FALSE(newcomer) << "the newcomer is destroyed";
    ASSERT_EQ(CameraShakeSimple::instance(), shaker);
    shaker->ShakeCamera(5, 0.3f);
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 5) << "and it still shakes";

    Destroy(shaker->sceneObject());
    // Checked before the next frame, while the object is only queued for destruction: the lookup
    // has to discount it already.
    EXPECT_EQ(CameraShakeSimple::instance(), nullptr) << "an object on its way out is no registration";
    Frames(1);
    EXPECT_EQ(CameraShakeSimple::instance(), nullptr);
    SceneObject& third = rt->CreateObject("third shaker");
    auto& next = third.AddComponent<CameraShakeSimple>();
    EXPECT_EQ(CameraShakeSimple::instance(), &next) << "the next shaker registers";
}

TEST_F(SimpleShake, AHitAndAKillZoneShakeTheCamera) {
    player->ApplyDamage(1);
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 5);
    EXPECT_FLOAT_EQ(shaker->shakeDuration, 0.3f);
    // Half a second, so the hit's shake is over and the gain read below can only come from the
    // kill zone.
    Frames(30);
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 0);

    SceneObject& pit = rt->CreateObject("pit");
    pit.AddComponent<BoxCollider>().isTrigger = true;
    auto& zone = pit.AddComponent<KESTRELBAY::StrideKit::KillZone>();
    zone.OnTriggerEnter(*player->GetComponent<Collider>());
    EXPECT_FALSE(player->isAlive());
    // The kill zone's 6 differs from the hit's 5, which shows whose shake is running.
    EXPECT_FLOAT_EQ(shaker->amplitudeGain(), 6);
}

// --- PerlinCameraShake and ShakeableTransform -----------------------------------------------------

struct TraumaWorld {
    // The runtime has to be the first member: the two objects below are created from it in
    // declaration order, and it must outlive the references to them.
    Runtime rt;
    SceneObject& parent = rt.CreateObject("rig");
    SceneObject& object = rt.CreateObject("camera", &parent.transform());
    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
};

TEST(PerlinShake, TraumaIsClampedAndDecaysToRestInTheSameTimeAtAnyFrameRate) {
    for (double dt : {1.0 / 30, 1.0 / 120}) {
        TraumaWorld w;
        w.object.transform().SetLocalPosition({1, 2, 3});
        w.object.transform().SetLocalRotation(Quaternion::Euler(10, 20, 0));
        auto& shake = w.object.AddComponent<PerlinCameraShake>();
        w.Frames(1, dt);
        shake.SetTrauma(1.5f);
        // Clamped to 1, and the first step of the shake ran at once: one frame of decay already.
        EXPECT_NEAR(shake.Trauma(), 1 - dt * 2 * 1.3, 1e-5);
        EXPECT_TRUE(shake.shakeJobRunning());
        float largest = 0;
        int framesToZero = 0;
        // The cap on frames turns a trauma that never reaches zero into a failed expectation
        // instead of an endless loop.
        while (shake.Trauma() > 0 && framesToZero < 1000) {
            w.Frames(1, dt);
            largest = std::max(largest, Vector3::Distance(w.object.transform().localPosition(), {1, 2, 3}));
            ++framesToZero;
        }
        const double seconds = framesToZero * dt;
        EXPECT_NEAR(seconds, 0.73, 0.05) << "trauma 1 fades in about 0.73 s at dt " << dt;
        EXPECT_GT(largest, 0.05f) << "it moved";
        // One unit on x together with one on y gives a distance of at most the square root of 2.
        EXPECT_LE(largest, std::sqrt(2.f) + 1e-4f) << "by at most the master magnitude per axis (x and y)";
        // Trauma at zero does not end the shake: the object still has to ease back. Three more
        // seconds cover that, and the exact comparisons below hold because the end is a snap.
        w.Frames(static_cast<int>(3 / dt), dt);
        EXPECT_FALSE(shake.shakeJobRunning());
        EXPECT_EQ(w.object.transform().localPosition(), (Vector3{1, 2, 3})) << "snapped to rest";
        EXPECT_EQ(w.object.transform().localRotation(), Quaternion::Euler(10, 20, 0));
    }
}

TEST(PerlinShake, NegativeOrImpossibleShakesStartNothingAndRotationOnlySnapsBackAtOnce) {
    TraumaWorld w;
    auto& shake = w.object.AddComponent<PerlinCameraShake>();
    w.Frames(1, 1.0 / 60);
    shake.SetTrauma(-1);
    EXPECT_EQ(shake.Trauma(), 0);
    EXPECT_FALSE(shake.shakeJobRunning());

    // With no translation on any axis and no rotation the shake could show nothing, so even full
    // trauma must not start its job.
    shake._translateAxisXMultiplier = shake._translateAxisYMultiplier = shake._translateAxisZMultiplier = 0;
    shake._rotationMasterMagnitude = 0;
    shake.SetTrauma(1);
    EXPECT_FALSE(shake.shakeJobRunning()) << "nothing could move";

    shake.SetTrauma(0);
    shake._translationMasterMagnitude = 0;
    shake._rotationMasterMagnitude = 15;
    shake.SetTrauma(0.5f);
    ASSERT_TRUE(shake.shakeJobRunning());
    bool rotated = false;
    while (shake.Trauma() > 0) {
        w.Frames(1, 1.0 / 60);
        EXPECT_EQ(w.object.transform().localPosition(), Vector3::zero());
        // Latched over the whole shake, because the noise may pass close to zero in a single
        // frame.
        rotated = rotated || Quaternion::Angle(w.object.transform().localRotation(), Quaternion::identity()) > 0.1f;
    }
    EXPECT_TRUE(rotated);
    w.Frames(1, 1.0 / 60);
    EXPECT_FALSE(shake.shakeJobRunning()) << "the position never left rest: the rotation snaps back on the next frame";
    EXPECT_EQ(w.object.transform().localRotation(), Quaternion::identity());
}

TEST(PerlinShake, AStartTraumaShakesAtStartAndDisablingLeavesItAtRestReadyAgain) {
    TraumaWorld w;
    auto& shake = w.object.AddComponent<PerlinCameraShake>();
    // Set before the first frame, so the shake has to pick it up when it starts, without a call to
    // SetTrauma.
    shake._trauma = 0.8f;
    w.Frames(1, 1.0 / 60);
    EXPECT_TRUE(shake.shakeJobRunning());
    w.Frames(5, 1.0 / 60);
    // Deactivating has to stop the job and restore the rest pose at once: no frame runs before the
    // checks.
    w.object.SetActive(false);
    EXPECT_FALSE(shake.shakeJobRunning());
    EXPECT_EQ(w.object.transform().localPosition(), Vector3::zero());
    w.object.SetActive(true);
    shake.SetTrauma(0.5f);
    EXPECT_TRUE(shake.shakeJobRunning()) << "a shake stopped by a deactivation does not block the next";
}

// Stress is added and held at 1, so the third 0.5 changes nothing. Recovery is linear, and a full
// trauma takes one second at either rate: 30 frames of 1/30 s or 120 of 1/120 s, give or take one.
TEST(ShakeableTransformShake, StressAddsUpToOneDecaysInASecondAndRestsAtTheOrigin) {
    for (double dt : {1.0 / 30, 1.0 / 120}) {
        TraumaWorld w;
        auto& shake = w.object.AddComponent<ShakeableTransform>();
        EXPECT_GE(shake.seed, 0);
        EXPECT_LE(shake.seed, 1);
        w.Frames(1, dt);
        EXPECT_EQ(w.object.transform().localPosition(), Vector3::zero()) << "no trauma: at the parent's origin";
        shake.InduceStress(0.5f);
        shake.InduceStress(0.5f);
        EXPECT_FLOAT_EQ(shake.trauma, 1);
        shake.InduceStress(0.5f);
        EXPECT_FLOAT_EQ(shake.trauma, 1);
        float largest = 0;
        int frames = 0;
        while (shake.trauma > 0 && frames < 1000) {
            w.Frames(1, dt);
            largest = std::max(largest, w.object.transform().localPosition().magnitude());
            ++frames;
        }
        EXPECT_NEAR(frames * dt, 1.0, dt + 1e-6) << "recovers at 1 per second";
        EXPECT_GT(largest, 0.05f);
        // One unit on each of three axes gives a distance of at most the square root of 3.
        EXPECT_LE(largest, std::sqrt(3.f) + 1e-4f);
        w.Frames(1, dt);
        EXPECT_EQ(w.object.transform().localPosition(), Vector3::zero());
        EXPECT_EQ(w.object.transform().localRotation(), Quaternion::identity());
        Time::SetTimeScale(0);
        shake.InduceStress(0.5f);
        w.Frames(30, dt);
        EXPECT_FLOAT_EQ(shake.trauma, 0.5f) << "a paused game holds the trauma";
        // This test has no fixture to restore the global time scale, and the next pass of the loop
        // needs it running.
        Time::SetTimeScale(1);
    }
}

}  // namespace
}  // namespace camera_test
