/*
 * Checks which analytics events reach the event log, under which names and at what time, when a
 * manager passes them on to two providers. The tests activate a manager, move the clock through
 * the providers' start-up, send events directly or through game code, and read the log file back
 * as short strings. A start-up that succeeds puts a login and a version event first, so later
 * expectations skip two entries. The ad fixture supplies the clock, the service settings and the
 * ad manager that the skip button needs.
 */
#include "game/ads/DisplayAds.h"
#include "game/analytics/Ember_Analytics.h"
#include "game/analytics/Events.h"
#include "game/analytics/GameAnalyticsManager.h"
#include "game/analytics/NimboAnalytics.h"
#include "game/flow/Game.h"
#include "game/flow/LevelAnalytics.h"

#include "engine/services/EventLog.h"

#include "tests/game/ads/AdsTestSupport.h"

namespace analytics_test {
namespace {

using namespace ads_test;
using KESTRELBAY::StrideKit::Game;

class AnalyticsFanOut : public AdsTest {
protected:
    // Both providers sit on the manager's own object and are linked before activation, so its
    // start-up finds them in place.
    GameAnalyticsManager& MakeManager() {
        Hub();
        engine::SceneObject& o = rt->CreateObject("Analytics");
        o.SetActive(false);
        GameAnalyticsManager& m = o.AddComponent<GameAnalyticsManager>();
        m.emberAnalytics.Reset(&o.AddComponent<Ember_Analytics>());
        m.nimboAnalytics.Reset(&o.AddComponent<NimboAnalytics>());
        o.SetActive(true);
        return m;
    }
    // Mode and level are written after activation, so nothing that runs during it can replace
    // them.
    Game& MakeGame(Modes mode, int level) {
        engine::SceneObject& o = rt->CreateObject("Game");
        o.SetActive(false);
        Game& g = o.AddComponent<Game>();
        g.modeLevelsData.resize(4);
        o.SetActive(true);
        g.CurrentMode = mode;
        g.CurrentLevelNumber = level;
        return g;
    }
    // "NAME" or "NAME key=value" per logged event.
    std::vector<std::string> Logged() {
        // Text values are quoted and numbers are bare, so a test can tell X="7" from key=7. Lines
        // that do not parse as events are left out. A value that is neither text nor a 64-bit
        // integer would throw here.
        std::vector<std::string> out;
        for (const std::string& line : Lines(data.path / engine::EventLog::k_fileName)) {
            engine::AnalyticsEvent e;
            if (!engine::EventLog::FromLine(line, e)) continue;
            std::string s = e.name;
            for (const auto& p : e.parameters) {
                s += " " + p.name + "=";
                if (auto* t = std::get_if<std::string>(&p.value)) s += "\"" + *t + "\"";
                else s += std::to_string(std::get<int64_t>(p.value));
            }
            out.push_back(s);
        }
        return out;
    }
};

// The waits add up to about 1.9, 2.2, 2.6, 5.5 and 5.7 s after the start. The first provider
// becomes ready between the first two, the second by the third, and the version is sent between
// the last two.
TEST_F(AnalyticsFanOut, ProvidersStartAfterTwoSecondsAndTheVersionFollowsAtFiveAndAHalf) {
    GameAnalyticsManager& m = MakeManager();
    Frames(1);
    m.SendCustomeEvent("early");  // before the first provider is ready: lost
    Seconds(1.9);
    EXPECT_FALSE(m.emberAnalytics->IsInitialize);
    Seconds(0.3);  // 2 s wait, then the 0.1 s dependency check
    EXPECT_TRUE(m.emberAnalytics->IsInitialize);
    EXPECT_FALSE(m.nimboAnalytics->IsInitialize);
    Seconds(0.4);
    EXPECT_TRUE(m.nimboAnalytics->IsInitialize);
    Seconds(2.9);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"login"}));
    Seconds(0.2);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"login", "V-" + engine::Application::version()}));
}

// A number without a key is sent as text under the event's own name, while a number with a key
// stays a number.
TEST_F(AnalyticsFanOut, TheThreeFormsOfAnEvent) {
    GameAnalyticsManager& m = MakeManager();
    Seconds(6);
    m.SendCustomeEvent("X");
    m.SendCustomeEvent("X", 7);
    m.SendCustomeEvent("X", "key", 7);
    const auto logged = Logged();
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(logged.begin() + 2, logged.end()),
              (std::vector<std::string>{"X", "X X=\"7\"", "X key=7"}));
}

// Not even the login is logged, although the second provider starts normally. The log therefore
// shows only what the first provider sends.
TEST_F(AnalyticsFanOut, AFailedDependencyCheckLeavesTheFirstProviderSilentForTheRun) {
    config.analytics.dependencyStatus = "UnavailableUpdating";
    GameAnalyticsManager& m = MakeManager();
    Seconds(6);
    m.SendCustomeEvent("X");
    EXPECT_TRUE(Logged().empty());
    EXPECT_EQ(log.Count("[error] Could not resolve all Ember dependencies: UnavailableUpdating"), 1);
    EXPECT_TRUE(m.nimboAnalytics->IsInitialize);
}

TEST_F(AnalyticsFanOut, ASecondManagerIsRemovedAndDoesNotStartAgain) {
    GameAnalyticsManager& first = MakeManager();
    // The first manager gets a frame before the second one is made, so it is already in charge.
    Frames(1);
    MakeManager();
    Seconds(6);
    EXPECT_EQ(GameAnalyticsManager::Instance.get(), &first);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"login", "V-" + engine::Application::version()}));
}

// A level event is logged twice: once with the level number in its name, and once without it,
// carrying the number as text. Mode and number are read at the moment of sending, so one game
// object serves all the cases.
TEST_F(AnalyticsFanOut, LevelAndScreenEventNamesAsTheGameComposesThem) {
    MakeManager();
    AdsManager& ads = Make();
    Seconds(6);
    Game& game = MakeGame(STARTER, 4);
    KESTRELBAY::StrideKit::SendLevelEvents("_levelstart_");
    game.CurrentMode = INFINITE_RUNNER;
    game.CurrentLevelNumber = 12;
    KESTRELBAY::StrideKit::SendLevelEvents("_levelfailed_");
    game.CurrentMode = TUTORIAL;
    game.CurrentLevelNumber = 2;
    engine::SceneObject& panel = rt->CreateObject("Complete");
    DisplayAds& d = panel.AddComponent<DisplayAds>();
    // Only the click is expected in the log, because the video is not watched to its end here.
    d.WatchRewardedVideo();
    engine::SceneObject& screen = rt->CreateObject("Screen");
    screen.SetActive(false);
    screen.AddComponent<Events>().eventName = "ModeSelection_Opened";
    screen.SetActive(true);
    Seconds(1.1);
    (void)ads;
    const auto logged = Logged();
    // The comparison starts at the third entry, so a shorter log has to stop the test first.
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(logged.begin() + 2, logged.end()),
              (std::vector<std::string>{"STARTER_levelstart_4", "STARTER_levelstart_ STARTER_levelstart_=\"4\"",
                                        "INFINITE_RUNNER_levelfailed_12",
                                        "INFINITE_RUNNER_levelfailed_ INFINITE_RUNNER_levelfailed_=\"12\"",
                                        "TUTORIAL_SkipLevel_Clicked_2", "ModeSelection_Opened"}));
}

}  // namespace
}  // namespace analytics_test
