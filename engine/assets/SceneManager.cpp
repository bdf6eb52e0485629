/*
 * Scene changes run through a queue: requests by name or index become entries in m_pending, and
 * ProcessPending reads their JSON, then activates at most one per call. LoadSceneNow skips the
 * queue and goes straight to Activate, the step both routes share. Each entry shares its
 * AsyncOperation with the requester, so flags set here are what the requester polls. Queued loads
 * log their errors and collect them in m_loadErrors, while direct loads hand them to the caller.
 */
#include "engine/assets/SceneManager.h"

#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <nlohmann/json.hpp>

namespace engine {

SceneManager::SceneManager(Runtime& runtime) : m_runtime(runtime) {}
SceneManager::~SceneManager() = default;

bool SceneManager::LoadBuildList(std::vector<AssetError>& errors) {
    nlohmann::json doc;
    // The caller's list may already hold errors, so success is judged by whether it grew, not by
    // whether it is empty.
    const size_t before = errors.size();
    if (!SceneLoader::ReadJson(m_runtime.assets(), "scenes/build.json", doc, errors)) return false;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        errors.push_back({"scenes/build.json", "/scenes", "expected \"scenes\": [\"splash\", \"menu\", ...]"});
        return false;
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const auto& n = doc["scenes"][i];
        // A bad entry is dropped without leaving a gap, so later names move down: ["splash", 5,
        // "menu"] puts "menu" at index 1. The shortened list is still installed, though the result
        // is false.
        if (!n.is_string()) errors.push_back({"scenes/build.json", "/scenes/" + std::to_string(i), "expected a scene name"});
        else names.push_back(n.get<std::string>());
    }
    m_build = std::move(names);
    return errors.size() == before;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_build.size(); ++i)
        if (m_build[i] == name) return static_cast<int>(i);
    return -1;
}

Scene& SceneManager::activeScene() const { return m_runtime.activeScene(); }

// Dropping the handle does not cancel the load, because the queue entry keeps its own reference.
void SceneManager::LoadScene(std::string_view name) { (void)LoadSceneAsync(name); }
void SceneManager::LoadScene(int buildIndex) { (void)LoadSceneAsync(buildIndex); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not on the build list (" +
                   std::to_string(m_build.size()) + " scenes)");
        // A bad index never reaches the queue, so the operation is returned already finished and
        // failed.
        auto op = std::make_shared<AsyncOperation>();
        op->m_failed = true;
        op->m_done = true;
        return op;
    }
    return LoadSceneAsync(m_build[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    m_pending.push_back(Pending{std::string(name), op, false, false, nullptr});
    return op;
}

bool SceneManager::Activate(const std::string& name, const nlohmann::json& doc, std::vector<AssetError>& errors) {
    Scene& scene = m_runtime.ReplaceActiveScene(name, BuildIndexOf(name));
    scene.SetPath("scenes/" + name + ".json");
    m_runtime.BeginActivationBatch();
    bool ok = SceneLoader::BuildScene(doc, scene.path(), scene, m_runtime.assets(), errors);
    m_runtime.EndActivationBatch();
    // Listeners run after the batch has ended, and also when the build reported errors.
    sceneLoaded.Invoke(&scene);
    return ok;
}

bool SceneManager::LoadSceneNow(std::string_view name, std::vector<AssetError>& errors) {
    nlohmann::json doc;
    const std::string n(name);
    if (!SceneLoader::ReadJson(m_runtime.assets(), "scenes/" + n + ".json", doc, errors)) return false;
    return Activate(n, doc, errors);
}

void SceneManager::ProcessPending() {
    // Reading happens in the frame after the request, activation once allowed; one switch per frame.
    for (size_t i = 0; i < m_pending.size(); ++i) {
        Pending& p = m_pending[i];
        if (!p.parsed) {
            // Set before reading, so an entry held back by its gate is not read again on later
            // calls.
            p.parsed = true;
            std::vector<AssetError> errors;
            p.doc = std::make_shared<nlohmann::json>();
            p.ok = SceneLoader::ReadJson(m_runtime.assets(), "scenes/" + p.name + ".json", *p.doc, errors);
            for (auto& e : errors) Log::Error("Scene \"" + p.name + "\" cannot be loaded: " + e.ToString());
            m_loadErrors.insert(m_loadErrors.end(), errors.begin(), errors.end());
            if (!p.ok) {
                p.op->m_failed = true;
                p.op->m_done = true;
                p.op->m_progress = 1;
                continue;
            }
            p.op->m_progress = 0.9f;
        }
    }
    std::erase_if(m_pending, [](const Pending& p) { return p.op->m_done; });
    for (size_t i = 0; i < m_pending.size(); ++i) {
        // A held entry does not block those behind it: with A held and B allowed, B activates
        // first.
        if (!m_pending[i].op->allowSceneActivation) continue;
        // Taken out of the queue before activation, since code run by Activate may request another
        // scene and so reallocate m_pending.
        Pending p = std::move(m_pending[i]);
        m_pending.erase(m_pending.begin() + static_cast<long>(i));
        std::vector<AssetError> errors;
        Activate(p.name, *p.doc, errors);
        for (auto& e : errors) Log::Error(e.ToString());
        m_loadErrors.insert(m_loadErrors.end(), errors.begin(), errors.end());
        p.op->m_progress = 1;
        p.op->m_done = true;
        break;
    }
}

}  // namespace engine
