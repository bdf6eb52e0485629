// The assist options: remembered in the preference store within their ranges, applied to the level's
// player through copies of its parameter sets (the authored sets untouched), hits ignored, and the level
// played at the chosen speed, paused or not; an assisted run's ghost says so.

#include "GhostTestSupport.h"

#include "game/assist/AssistApplier.h"
#include "game/assist/AssistSettings.h"
#include "game/ghost/GhostLibrary.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/HurtPlayerState.h"

#include "engine/core/Preferences.h"
#include "engine/core/Time.h"

#include <fstream>

namespace {

using namespace KESTRELBAY::StrideKit;
using ghost_test::GhostLevelScene;
using Values = AssistSettings::Values;

class Assists : public GhostLevelScene {
protected:
    // Tests compare this reference with Current() by address, which works because the asset system
    // hands out the same loaded object that the player uses when no assist is on.
    const PlayerStats& Authored() {
        std::vector<engine::AssetError> errors;
        const PlayerStats* s = rt->assets().Load<PlayerStats>("settings/PlayerStats.json", errors);
        EXPECT_NE(s, nullptr);
        return *s;
    }
    const PlayerStats& Current() const { return *player->stats()->current(); }
};

// Two layers are tested: the remembered values, which the setters write to the preference file,
// and an override for this run that hides them. current() gives the override if there is one and
// the remembered values otherwise.
TEST_F(Assists, EachOptionIsRememberedInThePreferenceStoreAndTheCommandLineOnesAreNot) {
    EXPECT_EQ(AssistSettings::current(), Values{}) << "all off at first";
    int changes = 0;
    AssistSettings::OnChanged.AddListener([&changes] { ++changes; });
    AssistSettings::SetGameSpeed(73);
    AssistSettings::SetExtraAirJump(true);
    AssistSettings::SetNoDamage(true);
    AssistSettings::SetLongerGraceJump(true);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(engine::Preferences::HasUnsavedChanges()) << "written at once";
    // Loading the file again makes the checks below read what reached the disk, not what the
    // setters left in memory.
    engine::Preferences::Load(engine::Preferences::File());
    const Values v = AssistSettings::remembered();
    EXPECT_EQ(v.gameSpeed, 70) << "steps of 10";
    EXPECT_TRUE(v.extraAirJump && v.noDamage && v.longerGraceJump);
    EXPECT_EQ(v.Describe(), "game speed 70%, extra air jump, no damage, longer grace jump");

    AssistSettings::Override(Values{});
    EXPECT_EQ(AssistSettings::current(), Values{});
    EXPECT_EQ(AssistSettings::remembered(), v) << "this run's values are remembered nowhere";
    // An empty override takes the layer away, and the remembered values show through again.
    AssistSettings::Override(std::nullopt);
    EXPECT_EQ(AssistSettings::current(), v);
    // The event is static and its listener holds a reference to the local counter, so it has to go
    // before this function returns.
    AssistSettings::OnChanged.RemoveAllListeners();
}

TEST_F(Assists, AStoredValueOutOfRangeReadsAsTheOptionOff) {
    struct Case {
        const char* key;
        int value;
        bool asString;
    };
    // 40 and 110 are out of range, 75 lies between steps of 10, and 2 and -1 are neither off nor
    // on. The asString cases store the text "on" under a key meant for a number; their value only
    // labels the trace.
    const Case cases[] = {{AssistSettings::k_gameSpeedKey, 40, false},   {AssistSettings::k_gameSpeedKey, 110, false},
                          {AssistSettings::k_gameSpeedKey, 75, false},   {AssistSettings::k_gameSpeedKey, 0, true},
                          {AssistSettings::k_noDamageKey, 2, false},     {AssistSettings::k_extraAirJumpKey, -1, false},
                          {AssistSettings::k_longerGraceJumpKey, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        // Clearing the store keeps one case's bad key from staying around for the next, so each
        // option is tried alone.
        engine::Preferences::DeleteAll();
        if (c.asString) engine::Preferences::SetString(c.key, "on");
        else engine::Preferences::SetInt(c.key, c.value);
        EXPECT_EQ(AssistSettings::remembered(), Values{});
    }
}

TEST_F(Assists, TheCommandLineFormIsParsedStrictly) {
    struct Case {
        const char* text;
        bool ok;
        Values values;
    };
    // The values are in the order game speed, air jump, no damage, grace jump, and an option not
    // named keeps its default, as 100 does for "no-damage". The refused texts are a speed off the
    // steps of 10, one too low, a missing number, a letter O in place of a zero, an unknown word
    // and an empty item between commas.
    const Case cases[] = {
        {"none", true, {}},
        {"speed=50", true, {50, false, false, false}},
        {"speed=90,air-jump,no-damage,grace-jump", true, {90, true, true, true}},
        {"no-damage", true, {100, false, true, false}},
        {"speed=55", false, {}},
        {"speed=40", false, {}},
        {"speed=", false, {}},
        {"speed=5O", false, {}},
        {"fly", false, {}},
        {"air-jump,,no-damage", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Values v;
        std::string error;
        EXPECT_EQ(AssistSettings::Parse(c.text, v, error), c.ok) << error;
        if (c.ok) EXPECT_EQ(v, c.values);
        else EXPECT_FALSE(error.empty());
    }
}

// The assist works on a copy because the authored set is a shared asset: changing it in place
// would leak into whatever else uses it and leave nothing to go back to when the option is turned
// off.
TEST_F(Assists, AirJumpAndGraceJumpReachThePlayerThroughCopiesOfItsSets) {
    AssistSettings::Override(Values{100, true, false, true});
    Load(TUTORIAL, 0);
    Frames(1);
    const PlayerStats& authored = Authored();
    EXPECT_NE(&Current(), &authored);
    EXPECT_EQ(Current().multiJumps, authored.multiJumps + 1);
    EXPECT_FLOAT_EQ(Current().coyoteJumpThreshold, authored.coyoteJumpThreshold * AssistSettings::k_graceJumpFactor);
    EXPECT_EQ(Current().maxJumpHeight, authored.maxJumpHeight) << "everything else as authored";
    EXPECT_EQ(authored.multiJumps, 2) << "the authored set (an air jump of its own) is not changed";

    // Turned off in the settings during the level: the authored sets are back at once.
    AssistSettings::Override(Values{});
    EXPECT_EQ(&Current(), &authored);
    // Only the air jump is on now, so the grace time must match the authored one again; a copy
    // built on top of the earlier copy would still have the longer time.
    AssistSettings::Override(Values{100, true, false, false});
    EXPECT_EQ(Current().multiJumps, authored.multiJumps + 1);
    EXPECT_FLOAT_EQ(Current().coyoteJumpThreshold, authored.coyoteJumpThreshold);
}

TEST_F(Assists, TheExtraAirJumpJumpsAgainInTheAir) {
    const std::filesystem::path replay = m_data.path / "double-jump.json";
    // Jump is pressed three times, 10 frames apart and 5 frames long each. The gaps matter, since
    // a held button is a single press. The third press counts only if a third jump is allowed.
    std::ofstream(replay) << R"({"version": 1, "steps": [{"frames": 20}, {"frames": 5, "Jump": true},
        {"frames": 10}, {"frames": 5, "Jump": true}, {"frames": 10}, {"frames": 5, "Jump": true}, {"frames": 30}]})";
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        AssistSettings::Override(Values{100, on, false, false});
        Load(TUTORIAL, 0);
        StartReplay(replay);
        // The highest count over the run is kept, so the result does not depend on what the
        // counter holds when the replay ends.
        int most = 0;
        while (!ReplayFinished()) {
            Frames(1);
            most = std::max(most, player->jumpCounter());
        }
        // The character has an air jump of its own; the assist adds one more.
        EXPECT_EQ(most, on ? 3 : 2);
    }
}

// The option holds back ApplyDamage: one hit takes health from 3 to 2 and starts the hurt state
// only when it is off. Die is called directly and must work either way, or a player who fell out
// of the level could never end the life.
TEST_F(Assists, NoDamageIgnoresHitsButNotAFallOutOfTheLevel) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        AssistSettings::Override(Values{100, false, on, false});
        Load(TUTORIAL, 0);
        Frames(2);
        player->ApplyDamage(1, HurtDirection::LEFT);
        EXPECT_EQ(player->health()->current(), on ? 3 : 2);
        EXPECT_EQ(player->states()->IsCurrentOfType<HurtPlayerState>(), !on);
        Frames(90);
        player->Die();
        EXPECT_FALSE(player->isAlive()) << "a kill zone still ends the life";
    }
}

TEST_F(Assists, TheLevelPlaysAtTheGameSpeedFromItsFirstFrameAndAfterEveryPause) {
    AssistSettings::Override(Values{60, false, false, false});
    Load(TUTORIAL, 0);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.6f) << "before the first frame";
    Frames(1);
    // One frame of 1/60 s at 60% speed moves game time on by 0.01 s, which shows that the very
    // first frame already ran slowed.
    EXPECT_NEAR(engine::Time::time(), 0.6 / 60, 1e-7);
    LevelPauser::instance()->Pause(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    // Applying 80% right away would set the time scale to 0.8 and so unpause the level; it is only
    // taken up on resume.
    AssistSettings::Override(Values{80, false, false, false});
    EXPECT_EQ(engine::Time::timeScale(), 0.f) << "a change while paused waits for the resume";
    LevelPauser::instance()->Pause(false);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.8f);
    AssistSettings::Override(std::nullopt);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f) << "full speed again at once";
    // The scale is global and would outlive the level, so a speed other than full is set before
    // the runtime is destroyed to prove that it gets put back.
    AssistSettings::Override(Values{50, false, false, false});
    rt.reset();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f) << "leaving the level leaves its speed behind";
}

// The ghost stores the assists as flags joined over the run. It starts with no damage and gains
// the air jump after 60 frames, so both flags are expected, although neither the start nor the
// default state had the two together.
TEST_F(Assists, AnAssistedRunsGhostSaysSo) {
    AssistSettings::Override(Values{100, false, true, false});
    Load(TUTORIAL, 0);
    StartReplay(std::filesystem::path(STRIDE_DEFAULT_ASSET_DIR) / "replays" / "tutorial-0.json");
    Frames(60);
    // Switched on during the run: the whole run counts as assisted.
    AssistSettings::Override(Values{100, true, true, false});
    while (!ReplayFinished()) Frames(1);
    const std::optional<GhostRecording> kept = GhostLibrary::LoadBest(TUTORIAL, 0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->assists, AssistSettings::NoDamage | AssistSettings::ExtraAirJump);
}

}  // namespace
