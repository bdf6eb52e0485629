// The player's states end to end: spin, brake and backflip, crouch and crawl under a ceiling, air dive.

#include "PlayerTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include "game/objects/Pickable.h"
#include "game/player/states/AirDivePlayerState.h"
#include "game/player/states/BackflipPlayerState.h"
#include "game/player/states/BrakePlayerState.h"
#include "game/player/states/CrawlingPlayerState.h"
#include "game/player/states/CrouchPlayerState.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/SpinPlayerState.h"
#include "game/player/states/WalkPlayerState.h"

#include <cmath>

using namespace player_test;

namespace {

using States = PlayerScene;

// Each case loads the scene afresh, so the air spin counter starts over with a new player. On the
// ground the spin must add no upward speed and end in idle; in the air it hops, ends in a fall and
// can't be repeated.
TEST_F(States, SpinHopsOnlyInTheAirAndEndsAfterItsDuration) {
    for (bool airborne : {false, true}) {
        SCOPED_TRACE(airborne ? "in the air" : "on the ground");
        Load("flat");
        if (airborne) {
            player->transform().SetPosition({0, 8, 0});
            Frames(2);
        }
        Tap(k_spin);
        ASSERT_TRUE(In<SpinPlayerState>()) << State();
        EXPECT_EQ(player->airSpinCounter(), airborne ? 1 : 0);
        if (airborne) EXPECT_GT(player->velocity.y, 9) << "a small hop";
        else EXPECT_LE(player->velocity.y, 0);
        int frames = 1;  // the tap's second frame was the spin's first step
        // The comma expression adds one for each check that still finds the spin, then yields
        // false so that another frame runs. At 60 frames a second, 0.5 s is 30 steps, and the
        // tolerance accepts 30 to 32.
        ASSERT_TRUE(FramesUntil([&] { return !In<SpinPlayerState>() || (++frames, false); }));
        EXPECT_NEAR(frames, 31, 1) << "0.5 s of steps";
        EXPECT_TRUE(airborne ? In<FallPlayerState>() : In<IdlePlayerState>()) << State();
        if (!airborne) continue;
        Tap(k_spin);
        EXPECT_FALSE(In<SpinPlayerState>()) << "one air spin per airborne phase";
    }
}

// The same reversal is played with the backflip allowed and forbidden; without it, a jump out of
// the brake is an ordinary one.
TEST_F(States, ReversingAtSpeedBrakesAndJumpingThenBackflips) {
    struct Case {
        bool canBackflip;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.canBackflip);
        Load("flat");
        // Set after Load, because Load replaces the runtime and with it the player whose stats are
        // changed here.
        stats().canBackflip = c.canBackflip;
        Stick(0.5f);
        Frames(90);
        ASSERT_NEAR(player->velocity.z, 6, 1e-3f);
        Stick(-0.5f);
        Frames(1);
        ASSERT_TRUE(In<BrakePlayerState>()) << State();
        Button(k_jump, true);
        Frames(1);
        Button(k_jump, false);
        if (c.canBackflip) {
            EXPECT_TRUE(In<BackflipPlayerState>()) << State();
            EXPECT_NEAR(player->velocity.z, -8, 1e-3f) << "backwards at backflipBackwardTurnForce";
        } else {
            EXPECT_TRUE(In<FallPlayerState>()) << State();
        }
        // The accepted ranges, 21.8 to 24.2 and 15.8 to 18.2, don't overlap, so this also tells
        // the two jumps apart.
        EXPECT_NEAR(player->velocity.y, c.canBackflip ? 23 : 17, 1.2f);
        ASSERT_TRUE(FramesUntil([&] { return player->isGrounded() && !In<FallPlayerState>() && !In<BackflipPlayerState>(); }));
        // Load doesn't itself centre the stick, so each case does so before the next begins.
        Stick(0);
    }
}

// A backflip from a crouch goes backwards at 4, against 8 for the one out of a brake. With an
// object in hand the jump button must leave the crouch as it is.
TEST_F(States, CrouchBackflipsButNotWhileHolding) {
    for (bool holding : {false, true}) {
        SCOPED_TRACE(holding);
        Load("objects");
        Frames(20);
        if (holding) {
            Tap(k_pick);
            ASSERT_TRUE(player->holding());
        }
        Button(k_crouch, true);
        Frames(2);
        ASSERT_TRUE(In<CrouchPlayerState>()) << State();
        EXPECT_FLOAT_EQ(player->height(), 1);
        Tap(k_jump);
        if (holding) {
            EXPECT_TRUE(In<CrouchPlayerState>()) << "no backflip while holding, and no ordinary jump from a crouch";
            EXPECT_LE(player->velocity.y, 0);
        } else {
            EXPECT_TRUE(In<BackflipPlayerState>()) << State();
            EXPECT_NEAR(player->velocity.z, -4, 1e-3f) << "backflipBackwardForce";
            EXPECT_FLOAT_EQ(player->height(), 2) << "leaving the crouch restores the full height";
        }
        Button(k_crouch, false);
    }
}

// Shows that letting go of crouch is a request to stand which the ceiling can refuse, and that the
// player stands without further input once the space above is free.
TEST_F(States, ALowCeilingKeepsThePlayerCrawling) {
    Load("ceiling");
    Button(k_crouch, true);
    Frames(2);
    ASSERT_TRUE(In<CrouchPlayerState>()) << State();
    Stick(1);
    Frames(2);
    ASSERT_TRUE(In<CrawlingPlayerState>()) << State();
    // Two seconds at no more than 2.5 units/s cover at most 5 units, just enough to pass the 4.5
    // checked below.
    Frames(120);
    EXPECT_LE(player->velocity.z, 2.5f + 1e-3f) << "crawling top speed";
    EXPECT_GT(player->transform().position().z, 4.5f) << "under the ceiling";
    Stick(0);
    Button(k_crouch, false);
    Frames(10);
    EXPECT_TRUE(In<CrawlingPlayerState>()) << State();
    EXPECT_FLOAT_EQ(player->height(), 1);
    EXPECT_FALSE(player->canStandUp());
    // Moves the player out from under the ceiling at half the crouched height of 1; no button is
    // touched, so standing up can only come from the room gained.
    player->transform().SetPosition({0, 0.5f, 20});
    Frames(2);
    EXPECT_TRUE(In<IdlePlayerState>()) << "stands up once there is room: " << State();
    EXPECT_FLOAT_EQ(player->height(), 2);
}

TEST_F(States, AirDiveSlidesToAStopAndHops) {
    Load("flat");
    Tap(k_jump);
    Frames(5);
    Tap(k_airDive);
    ASSERT_TRUE(In<AirDivePlayerState>()) << State();
    EXPECT_NEAR(player->velocity.z, 16, 1e-3f);
    // Touching the ground must not end the dive: the slide is still part of the same state, and
    // only its end leads to the hop.
    ASSERT_TRUE(FramesUntil([&] { return player->isGrounded(); }));
    EXPECT_TRUE(In<AirDivePlayerState>()) << State();
    // 16 units/s at 32 units/s²: half a second of sliding, then the hop.
    int slideFrames = 0;
    // The count includes the first check, made before any frame has run; the tolerance of 3 below
    // covers that.
    ASSERT_TRUE(FramesUntil([&] {
        ++slideFrames;
        return In<FallPlayerState>();
    }));
    EXPECT_NEAR(slideFrames, 30, 3);
    EXPECT_NEAR(player->velocity.y, 10, 1e-3f);
    EXPECT_EQ(player->lateralVelocity(), engine::Vector3::zero());
}

// Allocations made once, on first use, are not the concern here, so the warm-up has to reach the
// jump and the spin before the counter is created. Anything the later rounds use for the first
// time would otherwise be counted.
TEST_F(States, PlayingAllocatesNothingPerFrame) {
    Load("flat");
    Stick(1);
    Frames(30);  // every state visited once warms its lazy caches
    Tap(k_jump);
    Frames(60);
    Tap(k_spin);  // and the spin's attack volume starts once
    Frames(40);
    test_support::AllocationCounter counter;
    // Each round is 20 + 2 + 40 + 2 = 64 frames, as a tap takes two, so 192 frames must pass
    // without a single allocation.
    for (int i = 0; i < 3; ++i) {
        Frames(20);
        Tap(k_jump);
        Frames(40);
        Tap(k_spin);
    }
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
