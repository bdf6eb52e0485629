// Scene loading behind the loading screen, the fader, and the guards that keep every save in the
// slot it was loaded from.

#include "LevelTestSupport.h"

#include "game/flow/Fader.h"
#include "game/flow/GameController.h"
#include "game/flow/GameLoader.h"
#include "game/ui/UIAnimator.h"

#include "engine/assets/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <cstdlib>
#include <fstream>

namespace levelflow {
namespace {

// One runtime at a time: this fixture has its own, on the flow fixtures' scenes.
class SceneLoadingTest : public ::testing::Test {
protected:
    // Scene "one" is made active before the loader exists, so each test starts from a known scene
    // with no load running. The listeners count starts and finishes, which lets a test tell an
    // ignored call from one that ran.
    void SetUp() override {
        std::vector<engine::AssetError> errors;
        ASSERT_TRUE(scenes.sceneManager().LoadSceneNow("one", errors));
        // The loader and its screen are kept across loads, as on the Game object.
        engine::SceneObject& o = scenes.CreateObject("Loader");
        engine::SceneObject& screenObject = scenes.CreateObject("Screen", &o.transform());
        screen = &screenObject.AddComponent<UIAnimator>();
        screen->hidenOnAwake = true;
        loader = &o.AddComponent<GameLoader>();
        loader->loadingScreen.Reset(screen);
        scenes.DontDestroyOnLoad(o);
        loader->OnLoadStart.AddListener([this] { ++started; });
        loader->OnLoadFinish.AddListener([this] { ++finished; });
    }
    // The skip flag is static and outlives the fixture; left on, it would remove the waits that
    // the next test measures.
    void TearDown() override { GameLoader::SetSkipDelays(false); }
    void Step(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest whole frame, so a quotient that lands
        // just under an integer does not lose a frame.
        for (int i = 0, n = static_cast<int>(seconds / k_dt + 0.5f); i < n; ++i) scenes.Frame(k_dt);
    }
    std::string Active() { return scenes.activeScene().name(); }

    engine::Runtime scenes{engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/flow/assets"}};
    GameLoader* loader = nullptr;
    UIAnimator* screen = nullptr;
    int started = 0, finished = 0;
};

// The steps add up to a timeline: at 0.9 s the old scene is still active, at 1.1 s the new one is
// in but the screen stays, and at 2.2 s the load is over. The screen is thus held for about a
// second on each side of the scene change.
TEST_F(SceneLoadingTest, ALoadShowsTheScreenWaitsLoadsWaitsAndHidesIt) {
    loader->Load("two");
    loader->Load("two");
    EXPECT_EQ(started, 1) << "the second call is ignored while the first runs";
    EXPECT_TRUE(loader->isLoading());
    EXPECT_TRUE(screen->shown());
    Step(0.9f);
    EXPECT_EQ(Active(), "one") << "the screen shows for a second first";
    Step(0.2f);
    EXPECT_EQ(Active(), "two");
    EXPECT_TRUE(loader->isLoading());
    EXPECT_FLOAT_EQ(loader->loadingProgress(), 1.f);
    Step(1.1f);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_FALSE(screen->shown());
    EXPECT_EQ(finished, 1);

    loader->Load("two");
    EXPECT_EQ(started, 1) << "the active scene is not loaded again by name";
    loader->Load(1);
    EXPECT_EQ(started, 1) << "nor by build index";
    // Index 0 is not the active scene, so this call starts a load where index 1 did not.
    loader->Load(0);
    EXPECT_EQ(started, 2);
}

// A failed load must still raise OnLoadFinish, hide the screen and clear isLoading. If isLoading
// stayed set, the later Load("two") would be ignored like any call made during a load.
TEST_F(SceneLoadingTest, AnUnknownSceneEndsTheLoadWithAnErrorAndTheNextLoadStillRuns) {
    LogCapture log;
    loader->Load("nowhere");
    // 1.5 s covers the wait before the scene change, after which the missing scene is noticed. The
    // successful load at the end gets 2.5 s because it also waits afterwards.
    Step(1.5f);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_FALSE(screen->shown()) << "the loading screen does not stay";
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Active(), "one");
    bool logged = false;
    for (const auto& l : log.lines) logged = logged || l.find("\"nowhere\" could not be loaded") != std::string::npos;
    EXPECT_TRUE(logged);

    // A name that is no plain scene name never reaches the file system.
    loader->Load("../../etc/passwd");
    Step(1.5f);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(Active(), "one");

    loader->Load("two");
    Step(2.5f);
    EXPECT_EQ(Active(), "two");
}

TEST_F(SceneLoadingTest, ReloadWaitsForTheRunningLoadAndFastSkipsTheDelays) {
    loader->Load("two");
    loader->Reload();
    EXPECT_EQ(started, 1) << "no second load on top of the first";
    Step(2.5f);
    EXPECT_EQ(Active(), "two");
    EXPECT_EQ(finished, 1);

    GameLoader::SetSkipDelays(true);
    // Reload loads the active scene again, which Load refuses to do by name or index. With the
    // delays skipped it is over within 0.1 s instead of about two seconds.
    loader->Reload();
    Step(0.1f);
    EXPECT_FALSE(loader->isLoading());
    EXPECT_EQ(started, 2);
    EXPECT_EQ(Active(), "two");
}

TEST_F(LevelFlowScene, TheFaderCallsBackWhenDoneAndAStoppedFadeNever) {
    engine::SceneObject& o = rt.CreateObject("Fader");
    auto& image = o.AddComponent<engine::Image>();
    image.color.a = 1.f;
    Fader& fader = o.AddComponent<Fader>();
    int outDone = 0, inDone = 0;
    // Opaque is the faded-out end state, so there is nothing to animate and the callback runs
    // inside the call itself, before any frame.
    fader.FadeOut([&] { ++outDone; });
    EXPECT_EQ(outDone, 1) << "already opaque: at once";

    // Speed is alpha per second: going from 1 to 0 at speed 2 takes 0.5 s, so the fade is
    // unfinished at 0.4 s and done by 0.55 s.
    fader.speed = 2;
    fader.FadeIn([&] { ++inDone; });
    Seconds(0.4f);
    EXPECT_EQ(inDone, 0);
    Seconds(0.15f);
    EXPECT_EQ(inDone, 1) << "speed 2: about half a second";

    fader.FadeOut([&] { ++outDone; });
    Seconds(0.2f);
    // After 0.2 s the fade-out is still under way when this call replaces it. The full second that
    // follows gives a leftover fade-out callback ample time to show up in outDone.
    fader.FadeIn([&] { ++inDone; });
    Seconds(1);
    EXPECT_EQ(outDone, 1) << "the stopped fade-out never calls back";
    EXPECT_EQ(inDone, 2);
}

// A save needs the current mode to match the mode whose slot was loaded. The test tries it with no
// slot loaded, with the mode switched away, and with it switched back. An untouched slot reads 3
// retries, so a stray write of 9 would show.
TEST_F(LevelFlowScene, NoSaveGoesToASlotThatWasNotLoadedForTheCurrentMode) {
    MakeGame();
    LogCapture log;
    game->SetRetries(9);
    game->RequestSaving();
    EXPECT_EQ(saver->Load(TUTORIAL)->retries, 3) << "nothing loaded, nothing written";

    Choose(TUTORIAL, 0);
    game->CurrentMode = STARTER;  // switched without loading STARTER's slot
    game->SetRetries(9);
    game->RequestSaving();
    EXPECT_EQ(saver->Load(STARTER)->retries, 3);
    EXPECT_EQ(saver->Load(TUTORIAL)->ModeName, "TUTORIAL") << "and STARTER's progress is not in the tutorial's slot";
    EXPECT_EQ(saver->Load(TUTORIAL)->retries, 3);

    // Back in the mode whose slot was loaded, saving works again without another load: the earlier
    // refusals did not drop the loaded slot.
    game->CurrentMode = TUTORIAL;
    game->SetRetries(2);
    game->RequestSaving();
    EXPECT_EQ(saver->Load(TUTORIAL)->retries, 2);
}

TEST_F(LevelFlowScene, AStoredNegativeRetryCountReadsAsNoneAndRetriesCanBeAdded) {
    MakeGame();
    GameData data = *saver->Load(TUTORIAL);
    data.retries = -4;
    // LoadState brings the stored -4 up to 0. Without that, adding 3 retries below would give -1
    // instead of 3.
    game->LoadState(TUTORIAL, data);
    EXPECT_EQ(game->retries(), 0);
    auto& controller = rt.CreateObject("Controller").AddComponent<GameController>();
    std::vector<int> shown;
    game->OnRetriesSet.AddListener([&](int r) { shown.push_back(r); });
    controller.AddRetries(3);
    EXPECT_EQ(game->retries(), 3);
    EXPECT_EQ(shown, (std::vector<int>{3}));
    // 2147483000 + 1000 is 2147484000, which is 353 above the largest int, so the sum has to be
    // capped rather than left to overflow.
    game->SetRetries(2147483000);
    controller.AddRetries(1000);
    EXPECT_EQ(game->retries(), 2147483647) << "kept within the stored range";
}

TEST_F(LevelFlowScene, OutsidePagesOpenOnlyAsWebAddressesAndARefusalIsLogged) {
    const std::filesystem::path opened = std::filesystem::temp_directory_path() / "stride_flow_opened.txt";
    // A file left by an earlier run would add lines to the exact text compared at the end.
    std::filesystem::remove(opened);
    setenv("STRIDE_OPEN_URL_LOG", opened.c_str(), 1);
    auto& controller = rt.CreateObject("Controller").AddComponent<GameController>();
    // The data folder's configuration.
    std::filesystem::create_directories(engine::Application::persistentDataPath());
    {
        std::ofstream out(engine::Application::persistentDataPath() / "OutsidePages.json");
        // One entry is a plain web address, one has a file scheme, and one starts as a web address
        // but carries a space and a shell command. The last shows that checking the prefix alone
        // would not be enough.
        out << R"({"moreGames": "https://example.org/games", "privacyPolicy": "file:///etc/passwd", "rateUs": "https://example.org/rate; rm -rf ~"})";
    }
    LogCapture log;
    controller.MoreGames();
    controller.PrivacyPolicy();
    controller.RateUs();
    unsetenv("STRIDE_OPEN_URL_LOG");
    std::ifstream in(opened);
    std::string line, all;
    while (std::getline(in, line)) all += line + "\n";
    EXPECT_EQ(all, "https://example.org/games\n") << "only the web address opened";
    int refused = 0;
    // Each match adds 1, so the count must be exactly the two refused pages, with nothing logged
    // for the one that opened.
    for (const auto& l : log.lines) refused += l.find("Refused to open") != std::string::npos;
    EXPECT_EQ(refused, 2);
    std::filesystem::remove(opened);
}

}  // namespace
}  // namespace levelflow
