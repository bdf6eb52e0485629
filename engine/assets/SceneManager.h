#pragma once
// Scene loading by name or build index, at once (at the end of the frame) or asynchronously with
// progress and an activation gate. The build list is assets/scenes/build.json:
//   {"scenes": ["splash", "menu", "gameplay"]}   (index 0 splash, 1 menu, then the rest)
// Scene files are assets/scenes/<name>.json; scenes off the list load by name too (index -1).

#include "engine/assets/LoadContext.h"
#include "engine/core/Event.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Runtime;
class Scene;

class AsyncOperation {
public:
    // 0 … 0.9 while loading; stays at 0.9 while activation is held back; 1 when done.
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    float m_progress = 0;
    bool m_done = false;
    bool m_failed = false;
};

class SceneManager {
public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    bool LoadBuildList(std::vector<AssetError>& errors);
    void SetBuildList(std::vector<std::string> names) { m_build = std::move(names); }
    const std::vector<std::string>& buildList() const { return m_build; }
    int sceneCountInBuildSettings() const { return static_cast<int>(m_build.size()); }
    int BuildIndexOf(std::string_view name) const;

    // Carried out at the end of the current frame.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    // Loads now: replaces the active scene and runs creation of its objects before returning.
    // On an unreadable file the current scene stays and the errors say why.
    bool LoadSceneNow(std::string_view name, std::vector<AssetError>& errors);

    Scene& activeScene() const;
    Event<Scene*> sceneLoaded;

    // Called by the runtime at the end of every frame.
    void ProcessPending();

    // The errors of scene loads requested with LoadScene/LoadSceneAsync since the last call (they are
    // also logged): the main loop stops a run whose scenes are broken.
    std::vector<AssetError> TakeLoadErrors() { return std::exchange(m_loadErrors, {}); }
    // Errors of other loads during play (prefabs instantiated by the game), kept with those above.
    void AddLoadErrors(const std::vector<AssetError>& errors) { m_loadErrors.insert(m_loadErrors.end(), errors.begin(), errors.end()); }

private:
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        bool parsed = false;
        bool ok = false;
        std::shared_ptr<nlohmann::json> doc;
    };
    bool Activate(const std::string& name, const nlohmann::json& doc, std::vector<AssetError>& errors);

    Runtime& m_runtime;
    std::vector<std::string> m_build;
    std::vector<Pending> m_pending;
    std::vector<AssetError> m_loadErrors;
};

}  // namespace engine
