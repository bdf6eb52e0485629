// Reactive and moving platforms with the real player: falling platforms and their timing, the flipping
// platform, movers, floaters, rotators, panels and toggles; the player riding them at several frame rates.

#include "../enemy/CourseTestSupport.h"

#include "game/objects/FallingPlatform.h"
#include "game/objects/Floater.h"
#include "game/objects/GridPlatform.h"
#include "game/objects/Mover.h"
#include "game/objects/Panel.h"
#include "game/objects/Pickable.h"
#include "game/objects/Rotator.h"
#include "game/objects/Toggle.h"
#include "game/player/states/StompPlayerState.h"

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace course;
using engine::Quaternion;
using engine::Vector3;

class Platforms : public CourseScene {
protected:
    // Spawns a prefab and returns its component of type T, or null when there is no object or it
    // has no such component.
    template <class T>
    T* SpawnWith(const char* prefab, Vector3 at) {
        engine::SceneObject* o = Spawn(prefab, at);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

TEST_F(Platforms, AFallingPlatformShakesThenFallsOnlyWhenStoodOnAndComesBack) {
    // The floor is moved far down so that the step and the platform are the only ground near the
    // player.
    floor->transform().SetPosition({0, -30, 0});
    auto* falling = SpawnWith<FallingPlatform>("prefabs/platforms/FallingPlatform.json", {0, -0.25f, 0});
    falling->fallDelay = 2;
    falling->resetDelay = 5;
    falling->fallGravity = 40;
    falling->height = 0.1f;
    // Walked into from the side first, from a lower step: nothing.
    Block("Step", {0, -1.1f, -4}, {4, 1, 4});
    // The step's top is at -1.1 + 0.5 = -0.6, so a height of 0.41 puts the player 1.01 above it,
    // just as 1.01 does over the platform's top at 0. Walking forward from there meets the
    // platform's side and not its top.
    SpawnPlayer({0, 0.41f, -3});
    Stick(1);
    Frames(40);
    Stick(0);
    EXPECT_NEAR(player->position().z, -1.5f - player->radius(), 0.02f) << "pressed against its side";
    EXPECT_FALSE(falling->activated()) << "a touch from the side";
    player->transform().SetPosition({0, 1.01f, 0});
    ASSERT_TRUE(FramesUntil([&] { return falling->activated(); }, 10));
    const Vector3 start{0, -0.25f, 0};
    float maxShake = 0;
    int frames = 0;
    // The limit of 300 frames ends the loop if the platform never falls; the frame count check
    // below then fails.
    while (!falling->falling() && frames < 300) {
        const float shake = std::abs(falling->transform().position().y - start.y);
        // A delay of 2 s is 120 frames, so its first half is 60. Checking up to 58 leaves two
        // frames of room for when the activation was noticed.
        if (frames < 58) {
            EXPECT_EQ(shake, 0) << "still in the first half of the delay, frame " << frames;
        }
        maxShake = std::max(maxShake, shake);
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 120, 2) << "falls after fallDelay";
    EXPECT_GT(maxShake, 0.01f);
    EXPECT_LE(maxShake, 0.1f + 1e-4f);
    EXPECT_TRUE(falling->GetComponent<engine::BoxCollider>()->isTrigger) << "nothing stands on it any more";
    const float y0 = falling->transform().position().y;
    Frames(30);
    // 30 frames are 0.5 s, and 40 * 0.5 is 20 units. Accelerating from rest at 40 would give only
    // 5, so the check tells the two kinds of motion apart.
    EXPECT_NEAR(y0 - falling->transform().position().y, 40 * 0.5f, 0.05f) << "a constant speed, no acceleration";
    // With the 0.5 s already fallen this makes 5.5 s since the fall began, just past the
    // resetDelay of 5.
    Seconds(5);
    EXPECT_FALSE(falling->activated());
    EXPECT_FALSE(falling->falling());
    EXPECT_EQ(falling->transform().position(), start) << "back resetDelay after it began to fall";
    EXPECT_FALSE(falling->GetComponent<engine::BoxCollider>()->isTrigger);
}

TEST_F(Platforms, AFallingPlatformWithoutResetFallsForEverAndIsNotRestartedByASecondStep) {
    floor->transform().SetPosition({0, -300, 0});
    auto* falling = SpawnWith<FallingPlatform>("prefabs/platforms/FallingPlatform.json", {0, -0.25f, 0});
    falling->autoReset = false;
    falling->fallDelay = 1;
    SpawnPlayer({0, 1.01f, 0});
    ASSERT_TRUE(FramesUntil([&] { return falling->activated(); }, 10));
    Seconds(0.5);
    // Off and on again during the countdown: the countdown is not restarted.
    player->transform().SetPosition({0, 1.01f, -10});
    Frames(2);
    player->transform().SetPosition({0, 1.01f, 0});
    // About 30 of the 60 frames were used before the player stepped off and 2 while it was away,
    // so some 28 are left. A countdown restarted by the second step would need 60 and miss the
    // limit of 40.
    ASSERT_TRUE(FramesUntil([&] { return falling->falling(); }, 40)) << "about 0.5 s left, not 1 s";
    Seconds(8);
    EXPECT_TRUE(falling->falling());
    // The fall speed is constant, so 8 s cover 8 * fallGravity; the 1 is slack for the frame in
    // which the fall began.
    EXPECT_LT(falling->transform().position().y, -0.25f - 8 * falling->fallGravity + 1);
}

// The footsteps read the ground the player stands on; a ground destroyed under it reads as none.
TEST_F(Platforms, AGroundDestroyedUnderThePlayerIsNoLongerItsGround) {
    // Not a platform: one would carry the player as its child, and take it along when destroyed.
    floor->transform().SetPosition({0, -30, 0});
    engine::BoxCollider& ground = Block("Ground", {0, -0.5f, 0}, {4, 1, 4});
    SpawnPlayer({0, 1.01f, 0});
    // Waits for the ground hit as well as the grounded state, because the checks that follow are
    // about the hit.
    ASSERT_TRUE(FramesUntil([&] { return player->isGrounded() && player->groundHit.collider; }, 30));
    EXPECT_EQ(player->groundHit.collider, &ground);
    Stick(1);
    // The local reference to the block must not be used after this; the checks go through the
    // player's groundHit.
    engine::Destroy(&ground.sceneObject());
    Frames(1);
    EXPECT_EQ(player->groundHit.collider, nullptr) << "the reference tests empty: never read after it is freed";
    EXPECT_EQ(player->groundHit.transform(), nullptr);
    Frames(20);  // footsteps and landings keep reading it while the player falls and walks
    EXPECT_FALSE(player->isGrounded()) << player->transform().position().y << " " << State();
}

TEST_F(Platforms, AGridPlatformFlipsOnEveryJumpAndTurnsBackFromWhereItIs) {
    auto* grid = SpawnWith<GridPlatform>("prefabs/platforms/GridPlatform.json", {0, 3, 10});
    SpawnPlayer({0, 1.01f, 0});
    Frames(3);
    engine::Transform& flip = *grid->platform;
    const Quaternion upright = flip.localRotation();
    const Quaternion over = Quaternion::Euler(0, 0, 180);
    // Raises the event without a jump. The platform is 10 units away from the player, so it is the
    // event that turns it and not a contact.
    player->playerEvents.OnJump.Invoke();
    Seconds(0.25);
    const float halfway = Quaternion::Angle(flip.localRotation(), upright);
    // A quarter of a second gives about half of the 180 degree turn, with 10 degrees of room for
    // frame steps.
    EXPECT_NEAR(halfway, 90, 10);
    Seconds(0.3);
    EXPECT_LT(Quaternion::Angle(flip.localRotation(), over), 0.01f) << "upside down after rotationDuration";
    // A real jump flips it back; two jumps in quick succession head back to where the first started.
    Tap(k_jump);
    Seconds(0.6);
    EXPECT_LT(Quaternion::Angle(flip.localRotation(), upright), 0.01f);
    player->playerEvents.OnJump.Invoke();
    Seconds(0.1);
    // The first jump has turned the platform for only 0.1 s when the second one sends it back, so
    // it must end upright and not upside down.
    player->playerEvents.OnJump.Invoke();
    Seconds(0.6);
    EXPECT_LT(Quaternion::Angle(flip.localRotation(), upright), 0.01f);
}

TEST_F(Platforms, AMoverTravelsFromItsStartAndBack) {
    engine::SceneObject& o = rt.CreateObject("Gate");
    o.transform().SetPosition({0, 0, 5});
    auto& mover = o.AddComponent<Mover>();
    mover.offset = {0, 3, 0};
    mover.duration = 1;
    mover.resetDuration = 0.5f;
    Frames(1);
    mover.ApplyOffset();
    Seconds(0.5);
    // Half of the 1 s duration gives half of the 3 unit offset. One frame moves it 3 / 60 = 0.05,
    // which the tolerance just covers.
    EXPECT_NEAR(o.transform().position().y, 1.5f, 0.06f);
    Seconds(0.6);
    EXPECT_EQ(o.transform().position(), (Vector3{0, 3, 5}));
    mover.Reset();
    Seconds(0.25);
    // The reset takes 0.5 s, so 0.25 s is half way down again. One frame is now 0.1 units, hence
    // the wider tolerance.
    EXPECT_NEAR(o.transform().position().y, 1.5f, 0.1f);
    mover.ApplyOffset();  // during the reset: from the start again, not from where it is
    Frames(1);
    // One frame from the start gives 0.05. Going on from where the reset had got to would read
    // about 1.5.
    EXPECT_NEAR(o.transform().position().y, 0.05f, 0.06f);
    mover.duration = 0;
    mover.ApplyOffset();
    // Checked without stepping a frame, so the whole offset must be applied inside the call.
    EXPECT_EQ(o.transform().position(), (Vector3{0, 3, 5})) << "a duration of 0 moves in one step";
}

// Bobbing and spinning platforms (and the coins that do the same), with the player riding them.
TEST_F(Platforms, ThePlayerRidesBobbingAndSpinningPlatformsAtEveryFrameRate) {
    for (const double fps : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        // Called again by hand so that the course is set up anew for each frame rate.
        SetUp();
        floor->transform().SetPosition({0, -30, 0});
        const double dt = 1.0 / fps;
        auto* floating = SpawnWith<Floater>("prefabs/platforms/FloatingPlatform.json", {0, -0.25f, 0});
        auto* spinning = SpawnWith<Rotator>("prefabs/platforms/SpinningPlatform.json", {0, -0.25f, 20});
        SpawnPlayer({0, 1.01f, 0});
        float low = 1e9f, high = -1e9f;
        // Four seconds have to include both the highest and the lowest point of the bob, or the
        // measured swing would be too small.
        for (int i = 0; i < static_cast<int>(4 * fps); ++i) {
            rt.Frame(dt);
            low = std::min(low, floating->transform().position().y);
            high = std::max(high, floating->transform().position().y);
        }
        // Added every frame: amplitude × sin(t × speed) × Δt integrates to a bob of amplitude ÷ speed.
        EXPECT_NEAR(high - low, 2 * floating->amplitude / floating->speed, 0.1f);
        EXPECT_TRUE(player->isGrounded());
        // The player is carried as a child of what it stands on, so the parent shows which
        // platform it rides.
        EXPECT_EQ(player->transform().parent(), &floating->transform());
        // The platform's top is 0.25 above its middle and the player's middle is 1 above its feet.
        EXPECT_NEAR(player->position().y - floating->transform().position().y, 0.25f + 1 + 0.005f, 0.05f)
            << "standing on it as it bobs";

        // Detached from the bobbing platform first, so that the parent seen later can only come
        // from standing on the spinning one.
        player->transform().SetParent(nullptr);
        player->transform().SetPosition({0, 1.01f, 21});  // a unit off the spinning disc's axis
        const float yaw0 = player->transform().rotation().eulerAngles().y;
        Seconds(2, dt);
        EXPECT_EQ(player->transform().parent(), &spinning->transform());
        const Vector3 p = player->transform().position();
        // Height is left out by setting both y values to 0; what counts is that the player stays 1
        // unit from the axis at z 20.
        EXPECT_NEAR(Vector3::Distance({p.x, 0, p.z}, {0, 0, 20}), 1, 0.05f) << "carried round the axis";
        // DeltaAngle takes the short way round, so a turn from 350 to 80 degrees reads as 90 and
        // not -270. The sign is dropped because either direction will do.
        const float turned = engine::Mathf::DeltaAngle(yaw0, player->transform().rotation().eulerAngles().y);
        EXPECT_NEAR(std::abs(turned), 90, 6) << "45 degrees a second for 2 s";
    }
}

TEST_F(Platforms, CoinsAndStarsSpinAndBob) {
    for (const char* prefab : {"prefabs/objects/Coin.json", "prefabs/objects/Star.json"}) {
        SCOPED_TRACE(prefab);
        engine::SceneObject* o = Spawn(prefab, {0, 1, 5});
        Frames(1);
        auto* rotator = o->GetComponentInChildren<Rotator>();
        auto* floater = o->GetComponentInChildren<Floater>();
        ASSERT_TRUE(rotator && floater);
        const Quaternion r0 = rotator->transform().rotation();
        const float y0 = floater->transform().position().y;
        Seconds(0.4);
        // More than 20 degrees in 0.4 s asks for a spin above 50 degrees a second.
        EXPECT_GT(Quaternion::Angle(r0, rotator->transform().rotation()), 20);
        EXPECT_NE(floater->transform().position().y, y0);
    }
}

TEST_F(Platforms, APanelIsPressedByWhatStandsOnItAsAuthored) {
    struct Case {
        const char* what;
        bool requirePlayer, requireStomp, autoToggle;
        const char* presser;  // "walk", "stomp", "box"
        bool pressed, offAfterwards;
    };
    // Each switch is tried with a presser that satisfies it and one that does not, except
    // requirePlayer, which is tried with the box alone. The auto cases differ from their plain
    // twins only in what happens once the presser has left.
    const Case cases[] = {
        {"walked on", false, false, false, "walk", true, false},
        {"walked on, then left, auto", false, false, true, "walk", true, true},
        {"walked on, stomp required", false, true, false, "walk", false, false},
        {"stomped on, stomp required", false, true, false, "stomp", true, false},
        {"box, any body", false, false, false, "box", true, false},
        {"box lifted off, auto", false, false, true, "box", true, true},
        {"box, player required", true, false, false, "box", false, false},
        {"box, stomp required", false, true, false, "box", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto* panel = SpawnWith<Panel>("prefabs/platforms/Panel.json", {0, 0, 6});
        panel->requirePlayer = c.requirePlayer;
        panel->requireStomp = c.requireStomp;
        panel->autoToggle = c.autoToggle;
        int on = 0, off = 0;
        panel->OnActivate.AddListener([&] { ++on; });
        panel->OnDeactivate.AddListener([&] { ++off; });
        SpawnPlayer({0, 1.01f, 0});
        engine::SceneObject* box = nullptr;
        Frames(2);
        const std::string presser = c.presser;
        if (presser == "walk") {
            Stick(0.5f);
            // The result of the wait is not checked here: a player that never arrives shows up in
            // the pressed check below.
            FramesUntil([&] { return player->transform().position().z > 6; }, 120);
            Stick(0);
            Frames(40);
        } else if (presser == "stomp") {
            player->transform().SetPosition({0, 4, 6});
            Frames(2);
            Tap(k_stomp);
            // Both conditions must hold in the same frame: the player has landed and is still in
            // its stomp state.
            FramesUntil([&] { return player->states()->IsCurrentOfType<StompPlayerState>() && player->isGrounded(); }, 180);
            Frames(2);
        } else {
            box = Spawn("prefabs/gadgets/Box.json", {0, 1.2f, 6});
            Frames(90);
        }
        // A panel with autoToggle may already be off again if the player walked past it, so an
        // earlier activation counts as pressed too.
        EXPECT_EQ(panel->activated() || on > 0, c.pressed);
        // Off the panel again.
        if (box) box->transform().SetPosition({0, 0.4f, 12});
        else player->transform().SetPosition({0, 1.01f, -3});
        Frames(30);
        EXPECT_EQ(off > 0, c.offAfterwards);
        // A pressed panel stays on after the presser has left unless it switched itself off: the
        // plain walk ends on, the automatic one ends off.
        EXPECT_EQ(panel->activated(), c.pressed && !c.offAfterwards);
        // Standing on the panel for many frames must not raise the activation again.
        EXPECT_LE(on, 1);
    }
}

TEST_F(Platforms, TogglesApplyTheLatestRequestAfterTheirDelayAndSettleWhenChained) {
    auto make = [&](const char* name, bool state, float delay) -> Toggle& {
        auto& t = rt.CreateObject(name).AddComponent<Toggle>();
        t.state = state;
        t.delay = delay;
        return t;
    };
    Toggle& a = make("A", false, 1);
    int aOn = 0, aOff = 0;
    a.onActivate.AddListener([&] { ++aOn; });
    a.onDeactivate.AddListener([&] { ++aOff; });
    Frames(1);
    a.Set(true);
    Seconds(0.5);
    a.Set(false);  // replaces the pending request
    // Longer than the delay of 1 s counted from the second request, and far past the time at which
    // the first one would have taken effect.
    Seconds(1.2);
    EXPECT_FALSE(a.state);
    EXPECT_EQ(aOn + aOff, 0) << "already off: nothing raised";

    Toggle& b = make("B", false, 0);
    Toggle& c = make("C", false, 0);
    Toggle& d = make("D", true, 0);
    int bOn = 0, cOn = 0, dOn = 0, dOff = 0;
    b.onActivate.AddListener([&] { ++bOn; });
    c.onActivate.AddListener([&] { ++cOn; });
    d.onActivate.AddListener([&] { ++dOn; });
    d.onDeactivate.AddListener([&] { ++dOff; });
    // Switching b on passes the request to c and d, and c passes it back to b. By then b is on,
    // and a request for the state a toggle already has is dropped, which is what ends the loop.
    b.multiTrigger = {&c, &d};
    c.multiTrigger = {&b};  // each other
    Frames(1);
    b.Set(true);
    EXPECT_FALSE(b.state) << "a delay of 0 still waits for a frame";
    // A request waits for a frame even without a delay, so the links of the chain settle one after
    // another and need several frames.
    Frames(6);
    EXPECT_TRUE(b.state && c.state && d.state);
    EXPECT_EQ(bOn, 1);
    EXPECT_EQ(cOn, 1) << "settled after one exchange";
    EXPECT_EQ(dOn + dOff, 0) << "already on: untouched";
    b.Set(true);
    Frames(3);
    EXPECT_EQ(bOn, 1) << "on already: nothing raised, nothing passed on";
}

}  // namespace

// Each frame turns by its own step, however the frame times vary, about the world's axes or its own.
TEST_F(Platforms, ARotatorTurnsByEachFramesOwnStep) {
    for (const Space space : {Space::World, Space::Self}) {
        SCOPED_TRACE(space == Space::World ? "world" : "self");
        engine::SceneObject& o = rt.CreateObject("Spinner");
        // Tilted by 90 degrees about X so that the object's own Y axis differs from the world's.
        // Without the tilt both spaces would give the same result.
        o.transform().SetRotation(Quaternion::Euler(90, 0, 0));
        auto& rotator = o.AddComponent<Rotator>();
        rotator.space = space;
        rotator.eulers = {0, 100, 0};
        Frames(1);
        const Quaternion before = o.transform().rotation();
        // The uneven steps add up to 0.5 s. At 100 degrees a second they turn it by 10, 30, 5 and
        // 5 degrees, 50 in all.
        for (const double dt : {0.1, 0.3, 0.05, 0.05}) rt.Frame(dt);
        const Quaternion turn = Quaternion::Euler(0, 50, 0);
        // A turn about the world's axes multiplies from the left, one about the object's own axes
        // from the right.
        const Quaternion expected = space == Space::World ? turn * before : before * turn;
        EXPECT_LT(Quaternion::Angle(o.transform().rotation(), expected), 0.05f);
    }
}
