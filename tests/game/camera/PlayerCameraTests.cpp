/*
 * Drives the follow camera through whole frames and checks how it binds to the player, follows
 * height, turns, eases zone settings, probes for obstacles and frames narrow screens. The player's
 * announcement makes the camera create a follower object, which the virtual camera follows and
 * looks at; each frame moves the follower, and the rig stands back from it. Most tests freeze the
 * player, place it by hand and call Reset, so that a known snapped state comes before the frames
 * they measure. Input, screen size, time scale and the announcement event are global, so tests
 * that change input or screen size put them back.
 */
#include "CameraTestSupport.h"
#include "engine/assets/Schema.h"

#include "tests/support/AllocationCounter.h"

#include "game/camera/AspectFraming.h"
#include "game/camera/OnAreaDetection.h"
#include "game/entity/StateClassRegistry.h"
#include "game/player/PlayerState.h"

#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace camera_test {
namespace {

constexpr float k_fdt = 1.0f / 60.0f;

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

int CountObjectsNamed(Runtime& rt, std::string_view name) {
    int n = 0;
    // Skips objects already queued for destruction, which stay in the scene's list until they are
    // removed.
    for (auto& o : rt.activeScene().objects())
        if (o->name() == name && !o->destroyQueued()) ++n;
    return n;
}

// Collects log lines while alive.
struct LogCapture {
    // The sink holds a pointer to this object, so it must be removed before the object dies, and
    // the object must not be copied or moved. Each message is stored as a string because the view
    // need not outlast the call.
    LogCapture() : id(Log::AddSink([this](LogLevel, std::string_view m) { lines.emplace_back(m); })) {}
    ~LogCapture() { Log::RemoveSink(id); }
    bool Contains(std::string_view text) const {
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Declared before the id, so that it is constructed before the sink is added and can receive a
    // line at once.
    std::vector<std::string> lines;
    int id;
};

class PlayerCameraTest : public CameraScene {
protected:
    void TearDown() override {
        // The sticks are centred before the base class drops the runtime. The null check covers a
        // test that failed before an input system existed.
        if (InputSystem* input = InputSystem::TryGet()) {
            input->gamepad().SetStick(GamepadStick::Right, {0, 0});
            input->gamepad().SetStick(GamepadStick::Left, {0, 0});
        }
        CameraScene::TearDown();
    }
    // A frozen, grounded player standing on the lane, the camera snapped behind it.
    void StandStill() {
        Load("lane");
        // Lets the player land first. Freezing keeps the grounded flag as it is, so a player
        // frozen too early would count as airborne throughout the test.
        Frames(5);
        ASSERT_TRUE(player->isGrounded());
        Freeze();
        cam->Reset();
    }
    // A frozen player in mid-air.
    void Airborne() {
        // Needs a scene that is already loaded. The player is enabled for a single frame because
        // only a running player updates its grounded flag; afterwards it is frozen again and the
        // camera snapped to the new height.
        player->SetEnabled(true);
        player->transform().SetPosition({0, 30, 0});
        Frames(1);
        ASSERT_FALSE(player->isGrounded());
        Freeze();
        cam->Reset();
    }
    OnAreaDetection* zones() const { return cam->onAreaDetection.get(); }
};

TEST_F(PlayerCameraTest, BindsWhenThePlayerAnnouncesItselfAndFramesTheFollower) {
    Load("lane");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(cam->isPlayerAssigned) << "the camera subscribed before the player started";
    EXPECT_EQ(cam->player.get(), player);
    ASSERT_NE(follower(), nullptr);
    EXPECT_EQ(follower()->sceneObject().name(), PlayerCamera::k_targetName);
    ASSERT_NE(cam->virtualCamera(), nullptr);
    EXPECT_EQ(cam->virtualCamera()->follow.get(), follower());
    EXPECT_EQ(cam->virtualCamera()->lookAt.get(), follower());
    ASSERT_NE(cam->brain(), nullptr);
    EXPECT_EQ(&cam->brain()->transform(), &mainCamera());
    ASSERT_NE(cam->framingTransposer.get(), nullptr);

    const Vector3 p = player->unsizedPosition();
    ExpectNear(follower()->position(), {p.x, p.y + 1, p.z}, 1e-4f, "a height offset above the player");
    ExpectNear(follower()->eulerAngles(), Quaternion::Euler(20, -68, 0).eulerAngles(), 1e-3f,
               "the prefab's side view: initial pitch, fixed yaw");

    Vector3 view = Camera::main()->WorldToViewportPoint(follower()->position());
    EXPECT_NEAR(view.x, 0.5f, 1e-4f) << "binding snaps the rig: the follower is centred in the first frame";
    EXPECT_NEAR(view.y, 0.5f, 1e-4f);
    // The viewport's z is the depth in front of the lens, and for a centred point that equals the
    // transposer's distance.
    EXPECT_NEAR(view.z, cam->framingTransposer->cameraDistance, 1e-3f);

    Frames(30);
    player->transform().SetPosition({0, 1, 60});  // a portal, or a respawn far away
    // An ordinary frame after the jump leaves the rig to its normal following; the Reset after it
    // has to bring the follower back to the centre with no further frame.
    Frames(1);
    cam->Reset();
    view = Camera::main()->WorldToViewportPoint(follower()->position());
    EXPECT_NEAR(view.x, 0.5f, 1e-4f) << "a reset snaps the rig";
    EXPECT_NEAR(view.y, 0.5f, 1e-4f);
    EXPECT_NEAR(view.z, cam->framingTransposer->cameraDistance, 1e-3f);
}

TEST_F(PlayerCameraTest, ResetTakesThePlayersYawIntoZeroTo360) {
    Load("lane");
    cam->canOrbit = true;
    for (float yaw : {0.f, 90.f, -45.f, 359.5f, 725.f}) {
        player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        cam->Reset();
        // fmod keeps the sign of its input, so a negative remainder needs one more turn: -45
        // becomes 315, while 725 becomes 5.
        float expected = std::fmod(yaw, 360.f);
        if (expected < 0) expected += 360;
        EXPECT_NEAR(cam->cameraTargetYaw(), expected, 1e-3f) << yaw;
        EXPECT_GE(cam->cameraTargetYaw(), 0);
        EXPECT_LT(cam->cameraTargetYaw(), 360);
        EXPECT_EQ(cam->cameraTargetPitch(), cam->initialAngle);
        EXPECT_EQ(cam->cameraDistance(), cam->maxDistance);
    }
}

// Moves a frozen player by a set step and checks the target's height after one frame and again
// when settled. The target stays put inside a dead zone, and outside it moves only as far as the
// zone's edge, at a capped speed.
TEST_F(PlayerCameraTest, VerticalFollowUsesTheGroundAndAirDeadZonesAndSpeedCaps) {
    StandStill();
    struct Case {
        const char* what;
        float dy;          // goal moved by this much
        float firstFrame;  // the target's move in the next frame
        float settled;     // and in all
    };
    // The caps per frame: 10/60 is about 0.167 on the ground and 100/60 about 1.667 in the air. A
    // rise of 6 in the air settles at 6 - 4 = 2, so it takes 1.667 in the first frame and the rest
    // in the next.
    const float ground = 10 * k_fdt, air = 100 * k_fdt;
    const Case groundCases[] = {
        {"inside the up zone", 0.1f, 0, 0},
        {"at the down zone's edge", -0.15f, 0, 0},
        {"above the zone: capped at 10/s, trails by 0.15", 1, ground, 0.85f},
        {"below the zone", -1, -ground, -0.85f},
    };
    const Case airCases[] = {
        {"a jump of up to 4 does not raise the camera", 3.9f, 0, 0},
        {"higher up, trails by 4 at 100/s", 6, air, 2},
        {"no down zone: follows any drop", -0.05f, -0.05f, -0.05f},
        {"a long drop is capped at 100/s", -10, -air, -10},
    };
    auto run = [&](const Case& c, Vector3 base) {
        SCOPED_TRACE(c.what);
        PlaceUnsized(base);
        // Makes the base position the reference, so no lag from the previous case is left in the
        // height read next.
        cam->Reset();
        const float c0 = cam->cameraTargetPosition().y;
        EXPECT_NEAR(c0, base.y + cam->heightOffset, 1e-5f);
        PlaceUnsized(base + Vector3{0.5f, c.dy, 2});
        Frames(1);
        EXPECT_NEAR(cam->cameraTargetPosition().y - c0, c.firstFrame, 1e-4f);
        EXPECT_NEAR(cam->cameraTargetPosition().x, base.x + 0.5f, 1e-5f) << "sideways follows exactly";
        EXPECT_NEAR(cam->cameraTargetPosition().z, base.z + 2, 1e-5f);
        // Two seconds are ample: at the ground cap 0.85 takes six frames, and at the air cap the
        // drop of 10 takes about as many.
        Frames(120);
        EXPECT_NEAR(cam->cameraTargetPosition().y - c0, c.settled, 1e-4f);
        EXPECT_NEAR(follower()->position().y, cam->cameraTargetPosition().y, 1e-5f);
    };
    for (const Case& c : groundCases) run(c, {0, 1, 0});
    // The ground cases have to come first. Placing a frozen player does not change its grounded
    // flag, so the switch to the air set needs this step.
    Airborne();
    for (const Case& c : airCases) run(c, {0, 30, 0});
}

// Stand-ins for the climbing, hanging and swimming states that are not built yet; a state class that
// exists is used as it is.
template <int N>
class StandInState : public PlayerState {
public:
    void OnContact(Player&, engine::Collider&) override {}

protected:
    void OnEnter(Player&) override {}
    void OnExit(Player&) override {}
    void OnStep(Player&) override {}
};

constexpr std::array<const char*, 5> k_verticalStates = {"SwimPlayerState", "PoleClimbingPlayerState",
                                                         "WallDragPlayerState", "LedgeHangingPlayerState",
                                                         "LedgeClimbingPlayerState"};

template <int N>
void RegisterStandIn() {
    const std::string qualified = std::string(k_stateNamespace) + "." + k_verticalStates[N];
    const StateClassInfo* found = StateClasses::Find(qualified);
    if (!found || !found->registered) RegisterStateClass<StandInState<N>>(k_verticalStates[N]);
}

// Puts the airborne player into each of five special states and checks that the camera follows as
// it does on the ground. The sixth pass uses the fall state as a counterexample, where the air set
// has to apply.
TEST_F(PlayerCameraTest, ClimbingHangingAndSwimmingUseTheGroundSetInTheAir) {
    RegisterStandIn<0>();
    RegisterStandIn<1>();
    RegisterStandIn<2>();
    RegisterStandIn<3>();
    RegisterStandIn<4>();
    Load("climb");
    Frames(5);
    Airborne();
    auto* states = player->states();
    for (int i = 0; i < 6; ++i) {
        // Index 5 lies past the end of the name table, so the flag also guards the lookup in the
        // next line.
        const bool vertical = i < 5;
        const std::string name = std::string(k_stateNamespace) + "." + (vertical ? k_verticalStates[i] : "FallPlayerState");
        SCOPED_TRACE(name);
        const StateClassInfo* info = StateClasses::Find(name);
        ASSERT_NE(info, nullptr);
        // The player is still frozen, so no state step can move it on to another state before the
        // camera is measured.
        states->Change(StateType(info));
        ASSERT_EQ(states->current()->type().qualifiedName(), name);

        PlaceUnsized({0, 30, 0});
        cam->Reset();
        const float c0 = cam->cameraTargetPosition().y;
        PlaceUnsized({0, 31, 0});  // inside the air zone, above the ground zone
        Frames(1);
        // A rise of 1 exceeds the ground zone's 0.15 but not the air zone's 4: the target moves
        // 0.167 with the ground set and not at all with the air set.
        EXPECT_NEAR(cam->cameraTargetPosition().y - c0, vertical ? 10 * k_fdt : 0, 1e-4f);
    }
}

TEST(PlayerCameraAngles, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, expected;
    };
    // At most one turn is added or taken away before clamping. -725 becomes -365 and is clamped to
    // -20, where a full wrap would have given -5; 1020 becomes 660 and is clamped to 80.
    for (Case c : {Case{30, 30}, Case{90, 80}, Case{-30, -20}, Case{-365, -5}, Case{365, 5}, Case{-725, -20},
                   Case{1020, 80}}) {
        EXPECT_FLOAT_EQ(PlayerCamera::ClampAngle(c.angle, -20, 80), c.expected) << c.angle;
    }
}

TEST_F(PlayerCameraTest, LookInputTurnsYawAndPitchWithinLimits) {
    StandStill();
    cam->canOrbit = true;
    // Keeps the turn caused by the player's speed out of the yaw, so that only look input is
    // measured.
    cam->canOrbitWithVelocity = false;
    auto& pad = InputSystem::Get().gamepad();
    const float yaw0 = cam->cameraTargetYaw(), pitch0 = cam->cameraTargetPitch();

    // A stick's look is crossed over (x from its vertical axis) and scaled by the frame time.
    pad.SetStick(GamepadStick::Right, {0, 1});
    // 60 frames at a full stick add up to 60 × 1/60 = 1 degree.
    Frames(60);
    EXPECT_NEAR(cam->cameraTargetYaw() - yaw0, 1, 1e-3f);
    EXPECT_NEAR(cam->cameraTargetPitch(), pitch0, 1e-5f);
    pad.SetStick(GamepadStick::Right, {-1, 0});
    Frames(60);
    EXPECT_NEAR(cam->cameraTargetPitch() - pitch0, 1, 1e-3f);
    pad.SetStick(GamepadStick::Right, {0, 0});
    // A frame with the stick centred, so that no stick input mixes into the mouse measurements.
    Frames(1);

    // The mouse's delta is taken as it is, scaled by the time scale only.
    auto& mouse = InputSystem::Get().mouse();
    float yaw = cam->cameraTargetYaw();
    mouse.AddDelta({10, 0});
    Frames(1);
    EXPECT_NEAR(cam->cameraTargetYaw() - yaw, 10, 1e-4f);
    Time::SetTimeScale(0.5f);
    yaw = cam->cameraTargetYaw();
    mouse.AddDelta({10, 0});
    // At half the time scale a delta of 10 turns the camera by 5.
    Frames(1);
    EXPECT_NEAR(cam->cameraTargetYaw() - yaw, 5, 1e-4f);
    Time::SetTimeScale(1);
    mouse.AddDelta({0, -1000});
    Frames(1);
    EXPECT_FLOAT_EQ(cam->cameraTargetPitch(), 80) << "pitch input beyond the limits is clamped";
    mouse.AddDelta({0, 2000});
    Frames(1);
    EXPECT_FLOAT_EQ(cam->cameraTargetPitch(), -20);
    // Compares directions instead of Euler angles, which can describe the same rotation with
    // different numbers.
    ExpectNear(follower()->rotation() * Vector3::forward(),
               Quaternion::Euler(-20, cam->cameraTargetYaw(), 0) * Vector3::forward(), 1e-4f, "the follower shows it");

    cam->canOrbit = false;
    pad.SetStick(GamepadStick::Right, {1, 1});
    mouse.AddDelta({50, 50});
    Frames(3);
    // Only the yaw is fixed: pitch still follows the input, which is why the comparison below uses
    // the camera's current pitch.
    EXPECT_FLOAT_EQ(cam->cameraTargetYaw(), -68) << "a fixed yaw whatever the input";
    ExpectNear(follower()->rotation() * Vector3::forward(), Quaternion::Euler(cam->cameraTargetPitch(), -68, 0) * Vector3::forward(),
               1e-4f);
}

TEST_F(PlayerCameraTest, SidewaysSpeedTurnsTheCameraOnlyOnTheGround) {
    StandStill();
    cam->canOrbit = true;
    cam->canOrbitWithVelocity = true;
    player->velocity = {3, 0, 0};
    Frames(1);  // the follower takes the reset's yaw and pitch
    float yaw = cam->cameraTargetYaw();
    // Read before the frame that uses it, since the turn depends on the follower's rotation at
    // that time. The speed across the view is at most 3, so the turn is at most 3 × 5 / 60 = 0.25
    // degrees.
    const float localX = follower()->InverseTransformDirection(player->velocity).x;
    Frames(1);
    EXPECT_NEAR(cam->cameraTargetYaw() - yaw, localX * 5 * k_fdt, 1e-4f);
    EXPECT_GT(cam->cameraTargetYaw(), yaw);

    player->velocity = {0, 0, 6};
    // The reset takes over the player's yaw of 0, so a velocity along z points straight ahead in
    // the follower's frame and has no sideways part.
    cam->Reset();  // yaw 0: the lane runs straight away from the camera
    yaw = cam->cameraTargetYaw();
    Frames(10);
    EXPECT_NEAR(cam->cameraTargetYaw(), yaw, 1e-4f) << "no sideways speed, no turn";

    cam->canOrbitWithVelocity = false;
    player->velocity = {3, 0, 0};
    yaw = cam->cameraTargetYaw();
    Frames(10);
    EXPECT_EQ(cam->cameraTargetYaw(), yaw);

    cam->canOrbitWithVelocity = true;
    cam->canOrbit = false;
    Frames(3);
    EXPECT_FLOAT_EQ(cam->cameraTargetYaw(), -68) << "the fixed yaw overwrites the turn";

    cam->canOrbit = true;
    Airborne();
    // Set after Airborne, whose single frame with the player enabled may change the velocity.
    player->velocity = {3, 0, 0};
    yaw = cam->cameraTargetYaw();
    Frames(10);
    EXPECT_EQ(cam->cameraTargetYaw(), yaw) << "no turn in the air";
}

TEST_F(PlayerCameraTest, ZoneSettingsEaseTheDistanceAndHeightAndDefaultsComeFromTheLastReset) {
    StandStill();
    ASSERT_NE(zones(), nullptr);
    auto* body = cam->framingTransposer.get();
    EXPECT_EQ(cam->defaultCameraDistance, 15);
    EXPECT_EQ(cam->defaultHeightOffset, 1);

    zones()->InvokeCameraEvent(CameraSetting{false, 25, 3});
    EXPECT_EQ(cam->maxDistance, 25);
    EXPECT_EQ(cam->tempHeightoffset, 3);
    const float d0 = body->cameraDistance, h0 = cam->heightOffset;
    Frames(1);
    // Each frame covers 0.3 × dt of the remaining gap: from 15 towards 25 the first step is 10 ×
    // 0.3 / 60 = 0.05, and the height moves 0.01 from 1 towards 3.
    EXPECT_NEAR(body->cameraDistance, d0 + (25 - d0) * 0.3f * k_fdt, 1e-4f) << "nothing jumps";
    EXPECT_NEAR(cam->heightOffset, h0 + (3 - h0) * 0.3f * k_fdt, 1e-5f);
    // After 600 frames about 5 percent of the gap is left, so the distance is near 24.5: close to
    // the goal, but never past it.
    Frames(599);
    EXPECT_GT(body->cameraDistance, 24);
    EXPECT_LT(body->cameraDistance, 25);
    EXPECT_NEAR(Vector3::Distance(mainCamera().position(), follower()->position()), body->cameraDistance, 0.05f)
        << "the rig stands back by the transposer's distance";

    // Back to the defaults of the last reset, not to the constructor's 16 and 1.
    zones()->InvokeCameraEvent(CameraSetting{true, 99, 99});
    // The two 99s are ignored: with the defaults flag set, only the stored defaults count.
    EXPECT_EQ(cam->maxDistance, 15);
    EXPECT_EQ(cam->tempHeightoffset, 1);

    // A reset inside a zone makes the zone's distance and the height reached so far the new defaults.
    zones()->InvokeCameraEvent(CameraSetting{false, 20, 3});
    Frames(60);
    const float reached = cam->heightOffset;
    ASSERT_GT(reached, 1.01f);
    ASSERT_LT(reached, 3);
    cam->Reset();
    // The two defaults come from different sources: the distance from the goal, even if the rig
    // has not got there, and the height from the eased value.
    EXPECT_EQ(cam->defaultCameraDistance, 20);
    EXPECT_FLOAT_EQ(cam->defaultHeightOffset, reached);
    zones()->InvokeCameraEvent(CameraSetting{true, 16, 1});
    EXPECT_EQ(cam->maxDistance, 20);
    EXPECT_FLOAT_EQ(cam->tempHeightoffset, reached);
}

// Disabling the camera removes its subscriptions to both the zone channel and the player's
// announcement. Enabling it again does not restore them, so the channel reports that nobody is
// listening and a new announcement builds no follower.
TEST_F(PlayerCameraTest, ADisabledCameraStopsListeningForGood) {
    Load("lane");
    ASSERT_TRUE(zones()->CameraEvent.HasListeners());
    cam->SetEnabled(false);
    EXPECT_FALSE(zones()->CameraEvent.HasListeners());
    {
        LogCapture log;
        zones()->InvokeCameraEvent(CameraSetting{false, 30, 2});
        // Matches the game's message letter for letter, spelling included.
        EXPECT_TRUE(log.Contains("Does not have listner"));
    }
    EXPECT_EQ(cam->maxDistance, 15);

    cam->SetEnabled(true);
    Frames(1);
    EXPECT_FALSE(zones()->CameraEvent.HasListeners()) << "subscription happens only before the first frame";
    Transform* before = follower();
    Player::playerReference.Invoke(player->transform());
    EXPECT_EQ(follower(), before) << "nor does it hear the player any more";
}

TEST_F(PlayerCameraTest, WaitsUnboundForAPlayerAndRebindsOnEveryAnnouncement) {
    Load("empty");
    EXPECT_EQ(player, nullptr);
    Frames(10);
    EXPECT_FALSE(cam->isPlayerAssigned);
    EXPECT_EQ(follower(), nullptr);
    EXPECT_EQ(CountObjectsNamed(*rt, PlayerCamera::k_targetName), 0);

    std::vector<AssetError> errors;
    auto* prefab = rt->assets().Load<Prefab>("prefabs/Player.json", errors);
    ASSERT_NE(prefab, nullptr);
    SceneObject* spawned = Instantiate(*prefab, Vector3{0, 1, 5}, Quaternion::Euler(0, 90, 0));
    ASSERT_NE(spawned, nullptr);
    // The player starts in this frame and announces itself, and the camera, subscribed since the
    // scene began, binds to it.
    Frames(1);
    player = spawned->GetComponent<Player>();
    EXPECT_TRUE(cam->isPlayerAssigned) << "a player that starts later is heard";
    EXPECT_EQ(cam->player.get(), player);
    EXPECT_EQ(CountObjectsNamed(*rt, PlayerCamera::k_targetName), 1);
    Transform* first = follower();

    // Every announcement builds a new follower and snaps the rig to it.
    player->transform().SetPosition({0, 1, 40});
    Player::playerReference.Invoke(player->transform());
    // The earlier follower object stays in the scene; the camera merely stops using it.
    EXPECT_EQ(CountObjectsNamed(*rt, PlayerCamera::k_targetName), 2);
    EXPECT_NE(follower(), first);
    EXPECT_EQ(cam->virtualCamera()->follow.get(), follower());
    EXPECT_NEAR(Vector3::Distance(mainCamera().position(), follower()->position()),
                cam->framingTransposer->cameraDistance, 1e-3f);
}

TEST_F(PlayerCameraTest, ACameraAddedAfterThePlayerStartedStaysUnbound) {
    Load("lane");
    std::vector<AssetError> errors;
    auto* prefab = rt->assets().Load<Prefab>("prefabs/PlayerCamera.json", errors);
    ASSERT_NE(prefab, nullptr);
    SceneObject* second = Instantiate(*prefab);
    ASSERT_NE(second, nullptr);
    // Searches the children too, so the test does not depend on which object of the prefab holds
    // the component.
    auto* late = second->GetComponentInChildren<PlayerCamera>();
    ASSERT_NE(late, nullptr);
    Frames(10);
    EXPECT_FALSE(late->isPlayerAssigned) << "the announcement came before it subscribed";
    // An announcement made by hand shows that the late camera does listen and had only missed the
    // first one.
    Player::playerReference.Invoke(player->transform());
    EXPECT_TRUE(late->isPlayerAssigned);
}

TEST_F(PlayerCameraTest, RunningAndJumpingAlongTheLaneKeepsThePlayerInViewWithoutBobbing) {
    Load("lane");
    Frames(10);
    const float groundTarget = cam->cameraTargetPosition().y;
    // Stick right means along the lane, towards +z, because the camera looks at it from the side.
    InputSystem::Get().gamepad().SetStick(GamepadStick::Left, {1, 0});
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const Vector3 v = Camera::main()->WorldToViewportPoint(player->position());
        ASSERT_GT(v.z, 10) << "frame " << i;
        ASSERT_GT(v.x, 0.25f);
        ASSERT_LT(v.x, 0.75f);
        ASSERT_GT(v.y, 0.25f);
        ASSERT_LT(v.y, 0.75f);
    }
    EXPECT_GT(player->transform().position().z, 3) << "ran along the lane";
    EXPECT_NEAR(cam->cameraTargetPosition().y, groundTarget, 1e-4f);

    InputSystem::Get().gamepad().SetButton(GamepadButton::South, true);
    float peak = 0;
    bool left = false;
    // Runs until the player has left the ground and landed again. Without the latch the loop would
    // end before the jump began, and the frame limit stops it if no landing comes.
    for (int i = 0; i < 120 && !(left && player->isGrounded()); ++i) {
        Frames(1);
        left = left || !player->isGrounded();
        // How far the goal rises above the resting target. A peak over 1 is well past the ground
        // zone's 0.15, so a steady target proves that the air zone was in use.
        peak = std::max(peak, player->unsizedPosition().y + cam->heightOffset - groundTarget);
        ASSERT_NEAR(cam->cameraTargetPosition().y, groundTarget, 1e-4f) << "a jump below 4 does not raise the camera";
    }
    InputSystem::Get().gamepad().SetButton(GamepadButton::South, false);
    EXPECT_TRUE(left);
    EXPECT_GT(peak, 1) << "the jump went up";
}

TEST_F(PlayerCameraTest, FallingFromAHeightTheTargetFollowsDownAtOnce) {
    Load("lane");
    player->transform().SetPosition({0, 40, 0});
    cam->Reset();
    int airFrames = 0;
    for (int i = 0; i < 300 && !(airFrames > 0 && player->isGrounded()); ++i) {
        Frames(1);
        // Landing brings back the ground zone and its slower cap, so the exact match is asked for
        // only in the air.
        if (player->isGrounded()) continue;
        ++airFrames;
        const float goal = player->unsizedPosition().y + cam->heightOffset;
        ASSERT_LE(goal, cam->cameraTargetPosition().y + 1e-4f);
        // There is no dead zone below the target in the air, and the cap allows 1.667 per frame,
        // so the target should sit on the goal in each frame of the fall.
        ASSERT_NEAR(cam->cameraTargetPosition().y, goal, 1e-3f) << "a fall is slower than 100/s: no lag";
    }
    EXPECT_GT(airFrames, 30);
    EXPECT_TRUE(player->isGrounded());
}

TEST_F(PlayerCameraTest, CollisionProbeFindsTheObstacleBehindThePlayerOnItsLayers) {
    StandStill();
    const Vector3 back = -cam->transform().forward();
    ASSERT_GT(back.y, 0) << "the probe runs up and back, clear of the ground";
    SceneObject& wall = rt->CreateObject("Wall");
    // Inactive while it is sized and moved, so the collider joins the scene in its final place.
    wall.SetActive(false);
    wall.AddComponent<BoxCollider>().size = {3, 3, 3};
    // The centre is 7 units out and the cube's faces and corners lie 1.5 to 2.6 from it, so a line
    // from the player through the centre enters the wall 4.4 to 5.5 units out. The bounds of 3 and
    // 7 leave room for the probe's own start and shape.
    wall.transform().SetPosition(player->unsizedPosition() + back * 7);
    wall.SetActive(true);
    Frames(1);

    struct Case {
        const char* what;
        int wallLayer;
        uint32_t mask;
        bool hits;
    };
    // The mask has one bit per layer: 1 selects layer 0, so a wall on layer 3 is passed over, and
    // 0 selects nothing. Without a hit the probe sets the full distance.
    for (Case c : {Case{"on the probed layer", 0, 1u, true}, Case{"on another layer", 3, 1u, false},
                   Case{"an empty mask", 0, 0u, false}}) {
        SCOPED_TRACE(c.what);
        wall.SetLayer(c.wallLayer);
        cam->collisionLayer = c.mask;
        cam->HandleCollision();
        if (c.hits) {
            EXPECT_GT(cam->cameraDistance(), 3);
            EXPECT_LT(cam->cameraDistance(), 7);
        } else {
            EXPECT_EQ(cam->cameraDistance(), cam->maxDistance);
        }
    }
    cam->collisionLayer = 1;
    wall.SetLayer(0);
    cam->HandleCollision();
    const float hit = cam->cameraDistance();
    cam->canDetectCollisions = false;
    // The last probe left its shortened distance behind; the reset clears it, so that the next
    // call is seen to change nothing.
    cam->Reset();
    cam->HandleCollision();
    EXPECT_EQ(cam->cameraDistance(), cam->maxDistance) << "switched off, the probe leaves the reset's distance";
    Frames(30);
    EXPECT_NEAR(Vector3::Distance(mainCamera().position(), follower()->position()), cam->framingTransposer->cameraDistance,
                0.05f)
        << "the rig does not pull in to " << hit;
}

TEST_F(PlayerCameraTest, FramesWithoutAllocating) {
    StandStill();
    cam->canOrbit = true;
    player->velocity = {2, 0, 1};
    // Warm-up, so that allocations made only on the first frames are not counted.
    Frames(5);
    test_support::AllocationCounter counter;
    for (int i = 0; i < 30; ++i) {
        // Moves on all axes in each frame, to exercise following and turning and not just an idle
        // camera. The climb of 0.05 per frame stays under the ground cap of 0.167.
        PlaceUnsized({0.1f * i, 1 + 0.05f * i, 0.3f * i});
        Frames(1);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// Screens from 21:9 to 9:21: a narrower screen never sees less of the height, keeps at least the share
// of the landscape width it promises, and nothing changes from 16:9 up.
TEST(AspectFraming, NarrowScreensWidenTheViewThenStandBack) {
    constexpr float k_authored = 50.f;
    // Half the width seen at distance 1 on the reference screen: the tangent of half the vertical
    // angle times the aspect, about 0.466 × 1.778 = 0.83 for 50 degrees at 16:9.
    const float landscapeWidth = std::tan(k_authored * 0.5f * Mathf::Deg2Rad) * AspectFraming::k_referenceAspect;
    float previousFov = 0.f, previousScale = 0.f;
    // Ordered from widest to narrowest, because each pass compares with the one before: as the
    // screen narrows, neither the angle nor the distance may shrink.
    for (float aspect : {21.f / 9.f, 16.f / 9.f, 4.f / 3.f, 1.f, 9.f / 16.f, 9.f / 21.f}) {
        const AspectFraming f = AspectFraming::For(aspect, k_authored);
        if (aspect >= AspectFraming::k_referenceAspect) {
            EXPECT_FLOAT_EQ(f.fieldOfView, k_authored) << aspect;
            EXPECT_FLOAT_EQ(f.distanceScale, 1.f) << aspect;
        }
        EXPECT_GE(f.fieldOfView, k_authored) << aspect;
        EXPECT_LE(f.fieldOfView, AspectFraming::k_maxFieldOfView + 1e-3f) << aspect;
        EXPECT_GE(f.fieldOfView, previousFov - 1e-3f) << aspect;
        EXPECT_GE(f.distanceScale, previousScale - 1e-5f) << aspect;
        // Half the width seen at the authored distance, over the landscape's.
        const float width = std::tan(f.fieldOfView * 0.5f * Mathf::Deg2Rad) * aspect * f.distanceScale;
        // The ratio is capped at 1, so a screen wider than the reference promises no more than the
        // landscape width. Below that the exponent sets how much of the width has to remain.
        const float promised = std::pow(std::min(aspect / AspectFraming::k_referenceAspect, 1.f), AspectFraming::k_coverageExponent);
        EXPECT_GE(width / landscapeWidth, promised - 1e-4f) << aspect;
        previousFov = f.fieldOfView;
        previousScale = f.distanceScale;
    }
    EXPECT_GT(AspectFraming::For(9.f / 21.f, k_authored).distanceScale, 1.f) << "past the widest view it stands back";
    EXPECT_FLOAT_EQ(AspectFraming::For(0.f, k_authored).fieldOfView, k_authored) << "a screen without size changes nothing";
}

// On a phone held upright the course some way ahead of the player is still on screen; back in
// landscape the lens and distance are the authored ones again.
TEST_F(PlayerCameraTest, PortraitScreensKeepTheCourseAheadInView) {
    // The screen size is global, and a failed assertion leaves the test early, so a destructor
    // puts the size back on every way out.
    struct Restore {
        int w = Screen::width(), h = Screen::height();
        ~Restore() { Screen::SetSize(w, h); }
    } restore;
    // Set before the scene loads, so the very first frame and the snap in StandStill already use
    // the portrait size.
    Screen::SetSize(720, 1280);
    StandStill();
    Camera* lens = Camera::main();
    ASSERT_NE(lens, nullptr);
    const AspectFraming expected = AspectFraming::For(720.f / 1280.f, 50.f);
    EXPECT_NEAR(lens->fieldOfView, expected.fieldOfView, 1e-3f);
    EXPECT_GT(cam->distanceScale(), 1.f);
    EXPECT_NEAR(cam->framingTransposer->cameraDistance, cam->maxDistance * cam->distanceScale(), 1e-3f);

    const Vector3 ahead = player->unsizedPosition() + Vector3{0, 0, 8};
    const Vector3 v = lens->WorldToViewportPoint(ahead);
    EXPECT_GT(v.z, 0.f);
    EXPECT_GT(v.x, 0.02f) << "8 units ahead falls off the screen";
    EXPECT_LT(v.x, 0.98f) << "8 units ahead falls off the screen";

    Screen::SetSize(1280, 720);
    // A single frame is enough: the framing follows the current screen size and does not ease
    // towards it.
    Frames(1);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50.f);
    EXPECT_FLOAT_EQ(cam->distanceScale(), 1.f);
}

}  // namespace
}  // namespace camera_test
