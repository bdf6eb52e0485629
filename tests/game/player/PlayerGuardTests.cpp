// Rules of the existing states that nothing else pins down: the fall-speed cap, braking in the air, the
// crouch slide, the backflip's own gravity, the jump-cut's guard, a dive cancelled by a jump, and spins
// that turn into a dive or a stomp.

#include "PlayerTestSupport.h"

#include "game/player/states/AirDivePlayerState.h"
#include "game/player/states/BackflipPlayerState.h"
#include "game/player/states/CrawlingPlayerState.h"
#include "game/player/states/CrouchPlayerState.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/SpinPlayerState.h"
#include "game/player/states/StompPlayerState.h"

#include <cmath>

using namespace player_test;

namespace {

using Guards = PlayerScene;

TEST_F(Guards, TheFallSpeedIsCapped) {
    Load("flat");
    player->transform().SetPosition({0, 300, 0});
    Frames(2);
    float fastest = 0;
    FramesUntil([&] {
        fastest = std::min(fastest, player->velocity.y);
        return player->isGrounded();
    }, 900);
    EXPECT_FLOAT_EQ(fastest, -stats().gravityTopSpeed);
}

TEST_F(Guards, SteeringAgainstTheMotionInTheAirBrakesWithoutTurning) {
    Load("flat");
    Stick(1);
    Frames(90);
    Button(k_jump, true);
    Frames(2);
    ASSERT_TRUE(In<FallPlayerState>());
    const float v0 = player->velocity.z;
    ASSERT_GT(v0, 5);
    Stick(-1);
    Frames(6);
    EXPECT_NEAR(v0 - player->velocity.z, stats().deceleration * 6 * k_dt, 0.05f) << "brakes at the deceleration";
    EXPECT_GT(player->transform().forward().z, 0.99f) << "still facing the way it flies";
    Button(k_jump, false);
}

TEST_F(Guards, ACrouchSlideLastsUntilThePlayerHasStopped) {
    Load("flat");
    Stick(1);
    Frames(90);
    Button(k_crouch, true);
    int slidingFrames = 0;
    float v0 = 0;
    ASSERT_TRUE(FramesUntil([&] {
        if (In<CrouchPlayerState>()) {
            if (slidingFrames == 0) v0 = player->velocity.z;
            EXPECT_TRUE(player->velocity.z > 0) << "crouched only while it still slides";
            ++slidingFrames;
        }
        return In<CrawlingPlayerState>();
    }, 240));
    // Braked by the crouch friction from the speed it crouched at, then one frame standing still.
    ASSERT_GT(v0, 3);
    EXPECT_NEAR(slidingFrames, std::ceil(v0 / stats().crouchFriction / k_dt) + 1, 2);
    Button(k_crouch, false);
}

TEST_F(Guards, ABackflipFallsUnderItsOwnGravity) {
    Load("flat");
    Button(k_crouch, true);
    Frames(3);
    Tap(k_jump);
    ASSERT_TRUE(In<BackflipPlayerState>()) << State();
    const float v0 = player->velocity.y;
    Frames(10);
    EXPECT_NEAR(v0 - player->velocity.y, stats().backflipGravity * 10 * k_dt, 1e-2f);
    Button(k_crouch, false);
}

TEST_F(Guards, LettingGoOfJumpCutsOnlyAJumpsRise) {
    Load("flat");
    player->transform().SetPosition({0, 10, 0});
    Frames(30);  // off the ground long past the grace jump, no jump made
    ASSERT_EQ(player->jumpCounter(), 0);
    player->velocity.y = 20;  // launched, as by a spring
    Button(k_jump, true);
    Frames(1);
    Button(k_jump, false);
    Frames(1);
    EXPECT_GT(player->velocity.y, stats().minJumpHeight + 5) << "not cut: no jump of its own";
}

TEST_F(Guards, AJumpCancelsTheDivesSlide) {
    Load("flat");
    Tap(k_jump);
    Frames(5);
    Tap(k_airDive);
    ASSERT_TRUE(In<AirDivePlayerState>());
    ASSERT_TRUE(FramesUntil([&] { return player->isGrounded(); }));
    Frames(3);
    ASSERT_TRUE(In<AirDivePlayerState>()) << "sliding";
    Button(k_jump, true);
    Frames(1);
    EXPECT_TRUE(In<FallPlayerState>()) << State();
    EXPECT_NEAR(player->velocity.y, stats().maxJumpHeight, 1.5f) << "a full jump, not the slide's hop";
    Button(k_jump, false);
}

TEST_F(Guards, ASpinTurnsIntoADiveOrAStomp) {
    struct Case {
        engine::GamepadButton button;
        const char* to;
    };
    for (const Case c : {Case{k_airDive, "AirDivePlayerState"}, Case{k_stomp, "StompPlayerState"}}) {
        SCOPED_TRACE(c.to);
        Load("flat");
        Tap(k_jump);
        Frames(4);
        Tap(k_spin);
        ASSERT_TRUE(In<SpinPlayerState>());
        Tap(c.button);
        EXPECT_EQ(State(), c.to);
    }
}

}  // namespace
