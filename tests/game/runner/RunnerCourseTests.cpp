// The endless course in the gameplay scene: chunks are laid ahead of the player and taken back behind it
// from a pool that stops growing, the distance counts along the course, and the HUD shows it.

#include "../flow/LevelTestSupport.h"

#include "game/player/Player.h"
#include "game/runner/RunnerCourse.h"
#include "game/ui/HUD.h"

#include "engine/assets/SceneManager.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace levelflow {
namespace {

class RunnerCourseTest : public LevelFlowScene {
protected:
    void Load(int level) {
        std::vector<engine::AssetError> errors;
        rt.assets().Load("settings/ExecutionOrder.json", errors);
        errors.clear();
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("gameplay", errors));
        game = Game::instance();
        saver = GameSaver::instance();
        ASSERT_TRUE(game && saver);
        Choose(INFINITE_RUNNER, level);
        Frames(2);
        player = Player::active() ? Player::active() : rt.FindFirstObjectOfType<Player>();
        ASSERT_NE(player, nullptr);
        course = RunnerCourse::active();
        ASSERT_NE(course, nullptr);
    }
    // Carries the player along the course, high above it, as fast as a run would never go.
    void CarryTo(float distance) {
        const engine::Vector3 start = player->transform().position();
        const float from = course->distance();
        for (float d = from; d < distance; d += 2) {
            player->velocity = engine::Vector3::zero();
            player->transform().SetPosition({start.x, 30, start.z + (d - from) + 2});
            Frames(1);
        }
    }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text : "(none)"; }

    Player* player = nullptr;
    RunnerCourse* course = nullptr;
};

TEST_F(RunnerCourseTest, ChunksComeAheadAndGoBackBehindFromAPoolThatStopsGrowing) {
    Load(0);
    EXPECT_GT(course->liveCount(), 0) << "the first chunks are laid at the start";
    const int atStart = course->instanceCount();
    CarryTo(500);
    const int afterWarmUp = course->instanceCount();
    const int laid = course->placedCount();
    int mostInPlay = 0;
    for (float d = 600; d <= 3000; d += 100) {
        CarryTo(d);
        mostInPlay = std::max(mostInPlay, course->liveCount());
    }
    EXPECT_GT(course->placedCount(), laid + 80) << "2.5 km more of course";
    EXPECT_LE(course->instanceCount(), afterWarmUp + 2) << "the pool made at the start serves the whole run";
    EXPECT_LE(afterWarmUp, atStart + 4);
    EXPECT_LT(mostInPlay, 20) << "chunks behind went back to the pool";
    EXPECT_NEAR(course->distance(), 3000, 3);
    EXPECT_GE(course->bestDistance(), course->distance());
}

TEST_F(RunnerCourseTest, TheHudShowsTheDistanceAndTheBest) {
    Load(0);
    CarryTo(123.5f);
    Frames(30);  // the HUD refreshes its texts a few times a second
    HUD* hud = rt.FindFirstObjectOfType<HUD>();
    ASSERT_NE(hud, nullptr);
    const int shown = static_cast<int>(course->distance());
    EXPECT_GE(shown, 123);
    EXPECT_EQ(TextOf(hud->distance), std::to_string(shown) + " m");
    EXPECT_EQ(TextOf(hud->bestDistance), "BEST " + std::to_string(static_cast<int>(course->bestDistance())) + " m");
    ASSERT_TRUE(hud->distancePanel);
    EXPECT_TRUE(hud->distancePanel->activeSelf());
}

}  // namespace
}  // namespace levelflow
