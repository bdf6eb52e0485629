#pragma once
// The engine instance: scenes, the frame, life cycle, destruction, sequences and delayed calls.
//
// One frame, in order:
//   poll input (subsystems) → pending Start → fixed steps of 0.02 s on scaled time (FixedUpdate, then
//   each subsystem's FixedStep: physics and its trigger/collision callbacks; none at time scale 0) →
//   pending Start → Update → timed sequences and delayed calls → subsystems' AfterSequences (platform
//   services deliver their callbacks) → LateUpdate → subsystems' Render →
//   end-of-frame sequences → destruction → scene switch.
// Components of a class start, update and late-update in the class's execution order; ties go by
// creation order.

#include "engine/core/Component.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SequenceRunner;
class InvokeScheduler;
class SceneManager;
class AssetDatabase;

// Engine services that take part in the frame (input, physics, renderer, audio).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void PollInput() {}
    virtual void FixedStep(float dt) { (void)dt; }
    // After the timed sequences and delayed calls, before LateUpdate.
    virtual void AfterSequences() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual void OnObjectDestroyed(SceneObject& object) { (void)object; }
    // The application lost (true) or regained (false) focus; no frames run in between.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
};

struct RuntimeOptions {
    std::filesystem::path assetRoot;  // empty: the build tree's assets/
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent();

    // Time sums are kept in double, so a long headless run of fixed frames stays exact.
    void Frame(double deltaSeconds);

    Scene& activeScene() { return *m_active; }
    // The scene of objects kept across scene loads.
    Scene& persistentScene() { return *m_persistent; }
    SceneObject& CreateObject(std::string name = "Object", Transform* parent = nullptr);
    void DontDestroyOnLoad(SceneObject& object);

    void Destroy(Object* object);

    // First active object (in creation order) carrying a component of type T, over all loaded scenes.
    template <class T>
    T* FindFirstObjectOfType() const {
        T* best = nullptr;
        uint64_t bestId = ~0ull;
        for (Scene* s : {m_persistent.get(), m_active.get()})
            for (auto& o : s->objects())
                if (o->activeInHierarchy() && !o->destroyQueued() && o->instanceId() < bestId)
                    if (T* t = o->GetComponent<T>()) { best = t; bestId = o->instanceId(); }
        return best;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        for (Scene* s : {m_persistent.get(), m_active.get()})
            for (auto& o : s->objects())
                if (o->activeInHierarchy()) o->GetComponents<T>(out);
    }
    SceneObject* FindObjectByName(std::string_view name) const;

    // Replaces the active scene by an empty one (or by the result of a loader) at once:
    // every object that is not kept is disabled and destroyed first.
    Scene& ReplaceActiveScene(std::string name, int buildIndex);

    void SetApplicationPaused(bool paused);
    void Quit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }

    void AddSubsystem(Subsystem* s);
    void RemoveSubsystem(Subsystem* s);
    // Adds a subsystem that the runtime owns; it is destroyed after the scenes, before the assets.
    Subsystem& AdoptSubsystem(std::unique_ptr<Subsystem> s);

    SequenceRunner& sequences() { return *m_sequences; }
    InvokeScheduler& invokes() { return *m_invokes; }
    SceneManager& sceneManager() { return *m_sceneManager; }
    AssetDatabase& assets() { return *m_assets; }
    const std::filesystem::path& assetRoot() const { return m_assetRoot; }

    // Activations inside a batch are carried out together, in execution order, when the outermost
    // batch ends (scene loading and prefab instantiation use it).
    void BeginActivationBatch() { ++m_batchDepth; }
    void EndActivationBatch();
    // Drops what the outermost batch collected, without running anything (validation).
    void DiscardActivationBatch();

    size_t updateListSize() const { return m_update.size(); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class Scene;

    void Activate(std::vector<Component*>& list);
    void Deactivate(std::vector<Component*>& list);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void QueueStart(Component& c);
    void RunStarts();
    void MergePending();
    template <uint32_t Hook>
    void RunList(std::vector<Component*>& list);
    void DestroyQueued();
    void DestroyObjectNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void DestroyScene(Scene& s);

    RuntimeOptions m_options;
    std::filesystem::path m_assetRoot;
    std::unique_ptr<Scene> m_persistent;
    std::unique_ptr<Scene> m_active;

    // Sorted by (execution order, creation order); entries are cleared in place and compacted later.
    std::vector<Component*> m_update, m_lateUpdate, m_fixedUpdate;
    std::vector<Component*> m_pendingLists, m_mergeScratch;
    std::vector<Component*> m_starts, m_startScratch;
    std::vector<Component*> m_batch, m_deactivateScratch;
    static constexpr size_t k_preparedDestroys = 64;
    std::vector<Object*> m_destroyQueue, m_destroyScratch;
    std::vector<Transform*> m_walkScratch;  // lent to Destroy and DestroyQueued
    std::vector<LifeHandle> m_doomedScratch;
    int m_batchDepth = 0;
    bool m_listsDirty = false;
    bool m_quit = false;
    bool m_paused = false;
    double m_fixedAccumulator = 0;

    std::vector<Subsystem*> m_subsystems;
    std::vector<std::unique_ptr<Subsystem>> m_ownedSubsystems;
    std::unique_ptr<SequenceRunner> m_sequences;
    std::unique_ptr<InvokeScheduler> m_invokes;
    std::unique_ptr<SceneManager> m_sceneManager;
    std::unique_ptr<AssetDatabase> m_assets;
};

// Keeps a scene object (a root object) across scene loads.
void DontDestroyOnLoad(SceneObject& object);

}  // namespace engine
