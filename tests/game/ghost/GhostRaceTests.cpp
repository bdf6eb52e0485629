// A level played through its recorded input leaves its run as a ghost; the next run races it: the ghost
// is where the recorded player was, frame for frame, and the level plays exactly as without it. The
// race compares the times at checkpoints and at the finish; watching, the ghost's own clock pauses,
// steps and changes speed.

#include "GhostTestSupport.h"

#include "game/flow/LevelFinisher.h"
#include "game/flow/LevelPauser.h"
#include "game/ghost/GhostFile.h"
#include "game/ghost/GhostLibrary.h"
#include "game/ghost/GhostModel.h"
#include "game/ghost/GhostRecorder.h"
#include "game/misc/GameTags.h"
#include "game/objects/Checkpoint.h"
#include "game/player/PlayerStateManager.h"

#include "engine/core/FileIO.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/MeshRenderer.h"

#include <cstring>
#include <map>

namespace {

using namespace KESTRELBAY::StrideKit;
using ghost_test::GhostLevelScene;

const std::filesystem::path k_replay = std::filesystem::path(STRIDE_DEFAULT_ASSET_DIR) / "replays" / "tutorial-0.json";

// What a frame ended with. `ghost` stays empty while there is no race or the race has no ghost,
// which is different from a ghost standing at the origin.
struct FrameRecord {
    engine::Vector3 player;
    std::optional<engine::Vector3> ghost;
    int64_t clock = 0;  // the level clock, in microseconds
    int state = -1;
};

// Compares bytes and not values, so -0 and 0 differ and a last-digit drift shows up.
bool Same(engine::Vector3 a, engine::Vector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class GhostRaceTest : public GhostLevelScene {
protected:
    // The tutorial's first level through its recorded run; what each frame ended with.
    std::vector<FrameRecord> PlayTutorial() {
        std::vector<FrameRecord> frames;
        Load(TUTORIAL, 0);
        StartReplay(k_replay);
        // The limit ends the test if the replay never finishes; at 60 frames a second it is about
        // 83 seconds of play.
        while (!ReplayFinished() && frames.size() < 5000) {
            Frames(1);
            FrameRecord f;
            f.player = player->transform().position();
            // Whole microseconds, the unit of the recording's frame times, so the two can be
            // matched exactly and used as a key.
            f.clock = GhostClock::Microseconds(score()->time());
            f.state = player->states()->index();
            // The race is looked up anew in each frame: it may not exist, and on the first run it
            // has no ghost.
            if (GhostRace* race = GhostRace::instance(); race && race->ghost()) f.ghost = race->ghost()->transform().position();
            frames.push_back(f);
        }
        return frames;
    }
};

// The same input is played twice. The first run has no ghost and serves as the reference;
// finishing it leaves the ghost that the second run races, and the two are then compared by frame
// number.
TEST_F(GhostRaceTest, ARecordedRunIsKeptAndItsGhostRunsWhereThePlayerRanFrameForFrameChangingNothing) {
    const std::vector<FrameRecord> first = PlayTutorial();
    const float firstTime = score()->time();
    const int firstCoins = score()->coins();
    ASSERT_TRUE(score()->stopTime) << "the run finished";
    EXPECT_FALSE(first.back().ghost) << "no ghost in a level never played";

    std::string error;
    const std::optional<GhostRecording> kept = GhostFile::Read(GhostLibrary::PathOf(TUTORIAL, 0), error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(kept->time, firstTime);
    EXPECT_FALSE(kept->assisted());
    // Every frame the level clock ran is a frame of the ghost, with the player's position bit for bit.
    std::map<int64_t, const FrameRecord*> byClock;
    // A frame counts only if the clock moved on from the frame before. Clocks of 0, 0, 16667,
    // 33333, 33333 give two entries: the wait before the start and the frames after the finish are
    // left out.
    for (size_t i = 0; i < first.size(); ++i)
        if (i == 0 ? first[i].clock > 0 : first[i].clock > first[i - 1].clock) byClock[first[i].clock] = &first[i];
    ASSERT_EQ(kept->frameCount(), byClock.size());
    for (size_t j = 0; j < kept->frameCount(); ++j) {
        // at() throws if the ghost holds a time at which no played frame ended.
        const FrameRecord& f = *byClock.at(kept->frameTime(j));
        ASSERT_TRUE(Same(kept->frame(j).position, f.player)) << "frame " << j;
        ASSERT_EQ(kept->frame(j).state, f.state) << j;
    }
    ASSERT_EQ(kept->stateNames.size(), player->states()->list().size());
    EXPECT_EQ(kept->stateNames[0], "IdlePlayerState");
    // Bytes over seconds, times 60. The limit of 40960 bytes a minute leaves about 11 bytes a
    // frame at 60 frames a second.
    const double bytesPerMinute = static_cast<double>(GhostFile::Encode(*kept).size()) / kept->duration() * 60.0;
    EXPECT_LT(bytesPerMinute, 40.0 * 1024) << "a few tens of KB a minute";

    // The next run races it.
    const std::vector<FrameRecord> second = PlayTutorial();
    // The frames are compared by index from here on, which makes sense only if both runs have the
    // same number.
    ASSERT_EQ(second.size(), first.size());
    GhostRace* race = GhostRace::instance();
    ASSERT_TRUE(race && race->ghost());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_TRUE(Same(second[i].player, first[i].player)) << "frame " << i << ": the ghost changes nothing";
        ASSERT_TRUE(second[i].ghost);
        // The ghost must exist in every frame of the second run, but its place is compared only
        // where the clock moved, as only those frames were recorded.
        const bool timed = i == 0 ? first[i].clock > 0 : first[i].clock > first[i - 1].clock;
        if (timed) {
            ASSERT_TRUE(Same(*second[i].ghost, first[i].player)) << "frame " << i << ": the ghost is where the player was";
        }
    }
    EXPECT_EQ(score()->time(), firstTime);
    EXPECT_EQ(score()->coins(), firstCoins);
    ASSERT_TRUE(race->lastSplit());
    EXPECT_EQ(race->lastSplit()->checkpoint, -1) << "the finish";
    // Exactly zero, since the same input has to give the same finishing time.
    EXPECT_EQ(race->lastSplit()->delta(), 0.f);

    // A body that draws and nothing else.
    engine::SceneObject& body = race->ghost()->sceneObject();
    // With no collider, no player tag and no Player component, nothing that looks for one of these
    // can take the ghost for the player.
    std::vector<engine::Collider*> colliders;
    body.GetComponentsInChildren(colliders, true);
    EXPECT_TRUE(colliders.empty());
    EXPECT_FALSE(body.CompareTag(GameTags::Player));
    EXPECT_EQ(body.GetComponentInChildren<Player>(true), nullptr);
    std::vector<engine::MeshRenderer*> renderers;
    body.GetComponentsInChildren(renderers, true);
    ASSERT_FALSE(renderers.empty());
    for (engine::MeshRenderer* r : renderers) {
        EXPECT_TRUE(r->drawnMaterial().color.a < 1.f) << "translucent";
        EXPECT_FALSE(r->castShadows);
    }
}

TEST_F(GhostRaceTest, CheckpointsAndTheFinishTellHowFarAheadOrBehindTheGhostTheRunIs) {
    // ADVANCE level 0 has a checkpoint: passed after one second, finished after two.
    auto run = [this](int checkpointFrame, int finishFrame, std::vector<float>& splits) {
        Load(ADVANCE, 0);
        Frames(1);
        // Connected after the first frame, by which time a race may exist. The listener keeps a
        // reference to `splits`, so the vector has to outlive the level being played.
        if (GhostRace* race = GhostRace::instance()) race->OnSplit.AddListener([&splits](float d) { splits.push_back(d); });
        std::vector<Checkpoint*> checkpoints;
        GhostRecorder::FindCheckpoints(checkpoints);
        ASSERT_EQ(checkpoints.size(), 1u);
        // One frame has already run, so one fewer is left: for 60, it is 1 + 59.
        Frames(checkpointFrame - 1);
        checkpoints[0]->Activate(*player);
        Frames(finishFrame - checkpointFrame);
        LevelFinisher::instance()->Finish();
    };
    std::vector<float> firstSplits, secondSplits;
    run(60, 120, firstSplits);
    EXPECT_TRUE(firstSplits.empty()) << "nothing to race against the first time";
    const std::optional<GhostRecording> kept = GhostLibrary::LoadBest(ADVANCE, 0);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->splits.size(), 1u);
    EXPECT_EQ(kept->splits[0].checkpoint, 0);
    EXPECT_NEAR(static_cast<double>(kept->splits[0].time) * 1e-6, 1.0, 1e-4) << "the clock runs from the first frame";
    EXPECT_NEAR(kept->time, 2.f, 1e-4f);

    // Passes the checkpoint at frame 90 against the ghost's 60 and finishes at 150 against 120: 30
    // frames late both times, which is +0.5 s. A positive difference means behind.
    run(90, 150, secondSplits);
    ASSERT_EQ(secondSplits.size(), 2u);
    EXPECT_NEAR(secondSplits[0], 0.5f, 1e-4f) << "half a second behind at the checkpoint";
    EXPECT_NEAR(secondSplits[1], 0.5f, 1e-4f) << "and at the finish";
    GhostRace* race = GhostRace::instance();
    ASSERT_TRUE(race->lastSplit());
    EXPECT_EQ(race->lastSplit()->checkpoint, -1);
    EXPECT_NEAR(race->lastSplit()->ghostTime, kept->time, 1e-6f);
    EXPECT_EQ(GhostLibrary::LoadBest(ADVANCE, 0)->time, kept->time) << "the slower run is not kept";

    std::vector<float> thirdSplits;
    // Frame 30 against the ghost's 60 gives -0.5 s. The ghost is still the first run, because the
    // second was slower and was not kept.
    run(30, 60, thirdSplits);
    ASSERT_EQ(thirdSplits.size(), 2u);
    EXPECT_NEAR(thirdSplits[0], -0.5f, 1e-4f) << "ahead";
    EXPECT_LT(GhostLibrary::LoadBest(ADVANCE, 0)->time, kept->time) << "the faster run is kept";
}

TEST_F(GhostRaceTest, WatchingTheGhostPausesStepsAndChangesSpeedWhileThePlayerStandsAside) {
    GhostRecording best = ghost_test::MakeRecording(600);
    // The recording has to name the level it is filed under, or the library ignores it.
    best.level = 0;
    ASSERT_TRUE(GhostFile::Write(GhostLibrary::PathOf(TUTORIAL, 0), best));
    const std::string keptBytes = GhostFile::Encode(best);
    // Has to come before Load, since the kind applies to the next level entered.
    GhostRace::SetNextKind(GhostRace::Kind::Watch);
    Load(TUTORIAL, 0);
    Frames(1);
    GhostRace* race = GhostRace::instance();
    ASSERT_TRUE(race && race->ghost());
    GhostPlayer& ghost = *race->ghost();
    EXPECT_EQ(ghost.clock(), GhostPlayer::Clock::Watch);
    EXPECT_FALSE(player->controller()->enabled()) << "no collider of the player's in the level";
    EXPECT_FALSE(player->inputs()->enabled());
    std::vector<engine::MeshRenderer*> renderers;
    player->sceneObject().GetComponentsInChildren(renderers);
    for (engine::MeshRenderer* r : renderers) EXPECT_FALSE(r->enabled()) << "the player is not drawn";

    struct Case {
        const char* name;
        float speed;
        float expected;  // recorded frames a frame of 1/60 s moves on
    };
    // The last two cases ask for speeds outside the range: 5 is held to 2 and 0.1 is raised to
    // 0.25.
    const Case cases[] = {{"normal", 1, 1}, {"double", 2, 2}, {"a quarter", 0.25f, 0.25f}, {"too fast", 5, 2}, {"too slow", 0.1f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ghost.SetSpeed(c.speed);
        const int64_t before = ghost.time();
        Frames(20);
        // At normal speed 20 frames are 333333 microseconds; the tolerance of 20 allows one
        // microsecond of rounding a frame. Together the cases move the ghost about 110 recorded
        // frames on, which leaves room to step both ways below.
        EXPECT_NEAR(static_cast<double>(ghost.time() - before), 20 * c.expected * 1e6 / 60, 20.0);
    }
    ghost.Pause();
    const int64_t pausedAt = ghost.time();
    Frames(10);
    EXPECT_EQ(ghost.time(), pausedAt);
    EXPECT_TRUE(Same(player->transform().position(), ghost.transform().position())) << "the camera's player goes with the ghost";
    const size_t frame = ghost.frame();
    ghost.StepFrame(1);
    EXPECT_EQ(ghost.frame(), frame + 1);
    EXPECT_TRUE(Same(ghost.transform().position(), best.frame(frame + 1).position));
    // One forward and three back from `frame` ends at frame - 2.
    ghost.StepFrame(-3);
    EXPECT_EQ(ghost.frame(), frame - 2);
    EXPECT_TRUE(Same(ghost.transform().position(), best.frame(frame - 2).position));
    // Stepping far past the beginning stops at the first frame.
    ghost.StepFrame(-100000);
    EXPECT_EQ(ghost.frame(), 0u);
    ghost.SetSpeed(2);
    ghost.Play();
    // 400 frames at double speed would cover 800 recorded ones, more than the 600 there are, so
    // the ghost must stop on its last frame.
    Frames(400);
    EXPECT_TRUE(ghost.finished());
    EXPECT_EQ(ghost.frame(), best.frameCount() - 1);

    EXPECT_TRUE(score()->stopTime) << "watching is not timed";
    // Finishing is the moment a played run would be offered to the library, so it is done here to
    // show that the kept file does not change.
    LevelFinisher::instance()->Finish();
    std::string bytes;
    ASSERT_TRUE(engine::ReadFile(GhostLibrary::PathOf(TUTORIAL, 0), bytes));
    EXPECT_EQ(bytes, keptBytes) << "watching records nothing";
}

}  // namespace
