/*
 * Checks what the player shows: dust, the lean of the model, the spin trail, and the relaying of
 * its events, together with the pause and healing components. Thresholds are tested by setting the
 * velocity and calling the particle handler directly, with no frame between; the same effects are
 * then reached through real movement. The lean needs a helper component that bends the travel away
 * from the stick, registered with an early execution order so that it acts first in the frame.
 */
#include "PresentationTestSupport.h"
#include "engine/assets/Schema.h"

#include "game/flow/LevelPauser.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/SpinPlayerState.h"
#include "game/player/states/WalkPlayerState.h"
#include "game/presentation/PlayerController.h"
#include "game/presentation/PlayerEventListener.h"
#include "game/presentation/PlayerLean.h"
#include "game/presentation/PlayerParticles.h"
#include "game/presentation/PlayerSpinTrail.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

#include <array>

namespace presentation_test {

// Points the player's travel `yaw` degrees off +Z after the frame's updates and before the lean looks at it:
// on a lane the stick and the travel always agree, so this is how a disagreement is made.
class TravelTurner : public engine::Component {
public:
    Player* player = nullptr;
    float yaw = 0;

protected:
    void LateUpdate() override {
        if (!player) return;
        // Keeps the lateral speed and changes its heading alone; the vertical velocity is carried
        // over so that gravity still works.
        const engine::Vector3 travel =
            engine::Quaternion::Euler(0, yaw, 0) * engine::Vector3::forward() * player->lateralVelocity().magnitude();
        player->velocity = {travel.x, player->velocity.y, travel.z};
    }
};

}  // namespace presentation_test

// The name has to match the one given to SetExecutionOrder below. That call sits in a static
// initialiser, so the order is set before a test creates the component.
ENGINE_REGISTER_COMPONENT(presentation_test::TravelTurner, "PresentationTestTravelTurner")
static const bool k_turnerOrder =
    (engine::Registry::Get().SetExecutionOrder("PresentationTestTravelTurner", -1000), true);

namespace {

using namespace presentation_test;

class Effects : public PresentationScene {
protected:
    void SetUp() override {
        PresentationScene::SetUp();
        SpawnPlayer({0, 1, 5});
        particles = player->GetComponent<PlayerParticles>();
        ASSERT_NE(particles, nullptr);
        // Lets the player drop and settle, so that the tests begin on the ground with the
        // components started.
        Frames(20);
        ASSERT_TRUE(player->isGrounded());
    }
    // The object must exist in the spawned prefab and carry a particle system, as both lookups are
    // dereferenced.
    engine::ParticleSystem& Dust(const char* name) { return *Find(name)->GetComponent<engine::ParticleSystem>(); }

    PlayerParticles* particles = nullptr;
};

TEST_F(Effects, WalkDustRunsOnlyAboveItsSpeedAndOutOfWater) {
    engine::ParticleSystem& dust = Dust("WalkDust");
    EXPECT_FALSE(dust.isPlaying()) << "not on awake";
    struct Case {
        float speed;
        bool dust;
    };
    for (const Case c : {Case{3.5f, false}, Case{3.51f, true}, Case{0, false}}) {
        SCOPED_TRACE(c.speed);
        player->velocity = {0, 0, c.speed};
        // Called by hand right after the velocity is set: a frame in between would let movement
        // change a speed that sits 0.01 from the limit.
        particles->HandleWalkParticle();
        EXPECT_EQ(dust.isPlaying(), c.dust) << "strictly above 3.5";
    }

    Stick(1);
    Frames(60);
    EXPECT_TRUE(dust.isPlaying());
    const float emitting = dust.time();
    Frames(1);
    // A restart would set the time back, so a growing value means the same emission is still
    // running.
    EXPECT_GT(dust.time(), emitting) << "one running emission, not restarted every frame";
    Stick(0);
    Frames(90);
    // Either end is accepted: fully stopped, or still playing out its last particles without
    // emitting new ones.
    EXPECT_FALSE(dust.isPlaying() && dust.isEmitting());

    // Standing in water, at walking speed.
    player->transform().SetPosition(k_water - player->center());
    // Both conditions matter. With the player grounded, the speed of 6 below would raise dust on
    // dry floor, so water is what holds it back.
    ASSERT_TRUE(FramesUntil([&] { return player->onWater() && player->isGrounded(); }, 120));
    player->velocity = {0, 0, 6};
    particles->HandleWalkParticle();
    EXPECT_FALSE(dust.isEmitting());
}

TEST_F(Effects, LandingDustFromFiveUnitsPerSecondAndHurtDust) {
    engine::ParticleSystem& land = Dust("LandDust");
    struct Case {
        float fall;
        bool dust;
    };
    // The limit is inclusive: falling at exactly 5 raises dust, at 4.99 it does not.
    for (const Case c : {Case{-4.99f, false}, Case{-5, true}}) {
        SCOPED_TRACE(c.fall);
        // Stopping ends emission and clearing removes live particles, so a case cannot pass on
        // what the previous one left.
        land.Stop();
        land.Clear();
        player->velocity = {0, c.fall, 0};
        particles->HandleLandParticle();
        EXPECT_EQ(land.isPlaying(), c.dust);
    }
    land.Stop();
    land.Clear();
    Frames(60);

    // A real landing from 4 units up comes down at well over 5 units per second.
    player->transform().SetPosition({0, 4, 10});
    // After the move the grounded flag still holds its old value. Without waiting for it to drop,
    // the next wait would return at once and no landing would have happened.
    ASSERT_TRUE(FramesUntil([&] { return !player->isGrounded(); }, 10));
    ASSERT_TRUE(FramesUntil([&] { return player->isGrounded(); }, 120));
    EXPECT_TRUE(land.isPlaying());
    EXPECT_GT(land.particleCount(), 0);

    engine::ParticleSystem& hurt = Dust("HurtDust");
    EXPECT_FALSE(hurt.isPlaying());
    player->ApplyDamage(1);
    // No frame is stepped after the damage, so the dust has to start within the call itself.
    EXPECT_TRUE(hurt.isPlaying());
}

TEST_F(Effects, NoLandingDustInWater) {
    engine::ParticleSystem& land = Dust("LandDust");
    player->transform().SetPosition(k_water - player->center() + engine::Vector3{0, 1, 0});
    ASSERT_TRUE(FramesUntil([&] { return !player->isGrounded(); }, 10));
    ASSERT_TRUE(FramesUntil([&] { return player->isGrounded(); }, 120));
    ASSERT_TRUE(player->onWater());
    EXPECT_FALSE(land.isPlaying());
}

TEST_F(Effects, TheLeanStraightensSmoothlyOutsideWalking) {
    auto* lean = player->GetComponent<PlayerLean>();
    ASSERT_NE(lean, nullptr);
    engine::Transform& target = *lean->target;
    EXPECT_NEAR(target.localEulerAngles().z, 0, 1e-3f) << "standing still, nothing to lean into";
    // The angle is forced by hand, since a player standing still has no lean of its own to recover
    // from.
    target.SetLocalEulerAngles({0, 0, 12});
    Frames(1);
    const float z = target.localEulerAngles().z;
    EXPECT_GT(z, 1) << "never snaps";
    EXPECT_LT(z, 12);
    Frames(60);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(0, target.localEulerAngles().z), 0, 0.1f);

    // A lean the other way is read back past 180 degrees and still goes back the short way.
    target.SetLocalEulerAngles({0, 0, -12});
    Frames(1);
    // Euler angles come back as 0 to 360, so -12 reads as 348; DeltaAngle from 0 turns that into
    // -12 again.
    const float back = engine::Mathf::DeltaAngle(0, target.localEulerAngles().z);
    EXPECT_LT(back, -1);
    EXPECT_GT(back, -12);

    // Walking straight: stick and travel agree.
    Frames(60);
    Stick(1);
    Frames(60);
    ASSERT_TRUE(In<WalkPlayerState>());
    EXPECT_NEAR(engine::Mathf::DeltaAngle(0, target.localEulerAngles().z), 0, 0.5f);
}

TEST_F(Effects, TheModelLeansTowardsTheTravelByAtMostItsLimit) {
    auto* lean = player->GetComponent<PlayerLean>();
    engine::Transform& target = *lean->target;
    auto& turner = rt.CreateObject("Turner").AddComponent<TravelTurner>();
    // With yaw still 0 the turner keeps the travel straight, so the player gets into its walk
    // before any case bends it.
    turner.player = player;
    Stick(1);
    Frames(40);
    ASSERT_TRUE(In<WalkPlayerState>());
    struct Case {
        float yaw, tilt;
    };
    // Travel turned to the right of the stick (+Z) leans positive; 30 degrees is held to 15.
    for (const Case c : {Case{30, 15}, Case{-8, -8}, Case{0, 0}}) {
        SCOPED_TRACE(c.yaw);
        turner.yaw = c.yaw;
        // The lean is smoothed, so it gets a second and a half to settle before being compared
        // within 0.3 degrees.
        Frames(90);
        ASSERT_TRUE(In<WalkPlayerState>());
        EXPECT_NEAR(engine::Mathf::DeltaAngle(0, target.localEulerAngles().z), c.tilt, 0.3f);
    }
}

TEST_F(Effects, TheSpinTrailSitsOnTheHandAndIsLaidOnlyWhileSpinning) {
    engine::SceneObject* trailObject = Find("SpinTrail");
    ASSERT_NE(trailObject, nullptr);
    auto* trail = trailObject->GetComponent<engine::TrailRenderer>();
    EXPECT_EQ(trailObject->transform().parent(), &Find("RightHand")->transform());
    EXPECT_FALSE(trail->emitting) << "off at start although authored on";
    EXPECT_EQ(trail->pointCount(), 0);

    Tap(k_spin);
    ASSERT_TRUE(In<SpinPlayerState>());
    EXPECT_TRUE(trail->emitting);
    Frames(3);
    EXPECT_GT(trail->pointCount(), 0);
    ASSERT_TRUE(FramesUntil([&] { return !In<SpinPlayerState>(); }, 120));
    EXPECT_FALSE(trail->emitting);

    // Authored switched off, it still shows while spinning.
    trail->SetEnabled(false);
    auto* spinTrail = trailObject->GetComponent<PlayerSpinTrail>();
    ASSERT_NE(spinTrail, nullptr);
    // Start has already run by now, so the initialisation is repeated by hand to meet a renderer
    // that is switched off. It enables the renderer but leaves emission off.
    spinTrail->InitializeTrail();
    EXPECT_TRUE(trail->enabled());
    EXPECT_FALSE(trail->emitting);
    Frames(30);
    Tap(k_spin);
    ASSERT_TRUE(In<SpinPlayerState>());
    EXPECT_TRUE(trail->emitting);
    EXPECT_TRUE(trail->isActiveAndEnabled());
}

TEST_F(Effects, TheEventListenerRelaysEveryPlayerEventUnderItsName) {
    // Parented under the player because the listener looks for its player up the hierarchy; the
    // frame below gives it time to do so.
    engine::SceneObject& holder = rt.CreateObject("Relay", &player->transform());
    auto& relay = holder.AddComponent<PlayerEventListener>();
    Frames(1);
    ASSERT_EQ(relay.player.get(), player) << "found above it";
    using Member = engine::Event<> PlayerEvents::*;
    const std::array<Member, 14> events = {
        &PlayerEvents::OnJump,         &PlayerEvents::OnHurt,         &PlayerEvents::OnDie,
        &PlayerEvents::OnSpin,         &PlayerEvents::OnPickUp,       &PlayerEvents::OnThrow,
        &PlayerEvents::OnStompStarted, &PlayerEvents::OnStompFalling, &PlayerEvents::OnStompLanding,
        &PlayerEvents::OnStompEnding,  &PlayerEvents::OnLedgeGrabbed, &PlayerEvents::OnLedgeClimbing,
        &PlayerEvents::OnAirDive,      &PlayerEvents::OnBackflip,
    };
    std::array<int, 14> relayed{};
    // The index is captured by value, so that a listener keeps its own slot after the loop moves
    // on.
    for (size_t i = 0; i < events.size(); ++i) (relay.events.*events[i]).AddListener([&relayed, i] { ++relayed[i]; });
    for (size_t i = 0; i < events.size(); ++i) {
        (player->playerEvents.*events[i]).Invoke();
        // Checking all the counters after each event catches crossed wires as well as missing
        // ones: after event 2, listeners 0 to 2 stand at 1 and the rest at 0.
        for (size_t k = 0; k < events.size(); ++k) EXPECT_EQ(relayed[k], k <= i ? 1 : 0) << "event " << i << ", listener " << k;
    }
}

TEST_F(Effects, ThePauseButtonToggles) {
    auto& pauser = rt.CreateObject("Pauser").AddComponent<LevelPauser>();
    pauser.canPause = true;
    Tap(k_pause);
    EXPECT_TRUE(pauser.paused());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Frames still read input at time scale 0, otherwise the second press could not end the pause.
    Tap(k_pause);
    EXPECT_FALSE(pauser.paused());
    EXPECT_EQ(engine::Time::timeScale(), 1);

    pauser.canPause = false;
    Tap(k_pause);
    EXPECT_FALSE(pauser.paused()) << "the level's own rule still applies";
}

TEST_F(Effects, TheControllerAddsHealth) {
    engine::SceneObject& holder = rt.CreateObject("Healer");
    auto& controller = holder.AddComponent<PlayerController>();
    player->health()->Set(1);
    controller.AddHealth(*player);
    EXPECT_EQ(player->health()->current(), 2);
    // 2 plus 5 would be 7, but the health stops at its maximum of 3. The call before it relies on
    // the default amount of 1.
    controller.AddHealth(*player, 5);
    EXPECT_EQ(player->health()->current(), 3) << "within the health's cap";
}

}  // namespace
