/*
 * Turns requests to load a scene into one running sequence. Load by name, Load by index and Reload
 * filter the request and meet in Begin, which starts LoadRoutine; that shows the screen, polls the
 * asynchronous load once per frame and ends, loaded or not, by clearing m_isLoading, hiding the
 * screen and invoking OnLoadFinish. While m_isLoading is set, the three entry points ignore
 * further requests.
 */
#include "game/flow/GameLoader.h"

#include "engine/assets/Schema.h"

#include "game/ui/UIAnimator.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <memory>

namespace KESTRELBAY::StrideKit {

namespace {
bool s_skipDelays = false;
}

void GameLoader::SetSkipDelays(bool skip) { s_skipDelays = skip; }
bool GameLoader::skipDelays() { return s_skipDelays; }

bool GameLoader::IsSceneName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name) {
        // Neither '.' nor a slash passes, so a name such as "../x" fails at its first character.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

std::string GameLoader::currentScene() const {
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    // Without a runtime the name is empty; Reload passes it on and IsSceneName then refuses it in
    // LoadRoutine.
    return rt ? rt->activeScene().name() : std::string();
}

void GameLoader::Begin(const std::string& scene) {
    if (m_sequence) StopSequence(m_sequence);
    m_sequence = StartSequence(LoadRoutine(scene));
}

void GameLoader::Reload() {
    // A second sequence on top of a running one would load twice and leave the first one's screen.
    if (m_isLoading) return;
    Begin(currentScene());
}

void GameLoader::Load(std::string scene) {
    if (m_isLoading || scene == currentScene()) return;
    Begin(scene);
}

void GameLoader::Load(int scene) {
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    if (m_isLoading || !rt || rt->activeScene().buildIndex() == scene) return;
    const auto& build = rt->sceneManager().buildList();
    if (scene < 0 || static_cast<std::size_t>(scene) >= build.size()) {
        engine::Log::Error("GameLoader: no scene with build index " + std::to_string(scene) + " (the build list has " +
                           std::to_string(build.size()) + ")");
        return;
    }
    Begin(build[static_cast<std::size_t>(scene)]);
}

// The name is taken by value because the sequence outlives the call; a reference to the caller's
// string would dangle after a wait.
engine::Sequence GameLoader::LoadRoutine(std::string scene) {
    OnLoadStart.Invoke();
    m_isLoading = true;
    if (UIAnimator* screen = loadingScreen.get()) {
        screen->sceneObject().SetActive(true);
        screen->Show();
    }
    if (!s_skipDelays) co_await engine::WaitForSeconds{startDelay};

    std::shared_ptr<engine::AsyncOperation> op;
    if (!IsSceneName(scene)) {
        engine::Log::Error("GameLoader: \"" + scene + "\" is not a scene name");
    } else if (engine::Runtime* rt = engine::Runtime::TryCurrent()) {
        op = rt->sceneManager().LoadSceneAsync(scene);
    }
    m_loadingProgress = 0.f;
    while (op && !op->isDone()) {
        m_loadingProgress = op->progress();
        co_await engine::NextFrame{};
    }
    // A null op means that the name was refused or that there is no runtime. A refused name is
    // already logged, so only a failed operation is logged here.
    if (!op || op->failed()) {
        if (op) engine::Log::Error("GameLoader: scene \"" + scene + "\" could not be loaded; staying in " + currentScene());
        m_loadingProgress = 0.f;
        m_isLoading = false;
        if (UIAnimator* screen = loadingScreen.get()) screen->Hide();
        OnLoadFinish.Invoke();
        co_return;
    }
    m_loadingProgress = 1.f;
    // m_isLoading stays true through this wait, so requests are still ignored until the screen
    // hides.
    if (!s_skipDelays) co_await engine::WaitForSeconds{finishDelay};
    m_isLoading = false;
    if (UIAnimator* screen = loadingScreen.get()) screen->Hide();
    OnLoadFinish.Invoke();
}

void GameLoader::Describe(engine::Schema<GameLoader>& s) {
    s.Event("OnLoadStart", &GameLoader::OnLoadStart);
    s.Event("OnLoadFinish", &GameLoader::OnLoadFinish);
    s.Field("loadingScreen", &GameLoader::loadingScreen);
    s.Field("startDelay", &GameLoader::startDelay);
    s.Field("finishDelay", &GameLoader::finishDelay);
    s.Operation("Reload", &GameLoader::Reload);
    // Load is overloaded: the template arguments pick the string version, and the index version
    // goes out under a name of its own through LoadByIndex.
    s.Operation<GameLoader, std::string>("Load", &GameLoader::Load);
    s.Operation("LoadByIndex", &GameLoader::LoadByIndex);
}

}  // namespace KESTRELBAY::StrideKit
