/*
 * Runs the life of components and scene objects: activation, the hooks of each frame, and
 * destruction. Components go through OnCreate and OnEnable, wait in a pending list and a start
 * queue, and are then merged into three hook lists sorted by run order, which Frame walks. While
 * hooks run, nothing is taken out of those lists: disabling sets a dirty flag and Destroy fills a
 * queue, and Frame settles both once the hooks are done. Callbacks may therefore enable, disable
 * or destroy components freely, but a newly enabled one waits for the next merge.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Application.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/SequenceRunner.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// Set by the constructor and cleared as the destructor's last step, so callbacks that run during
// teardown can still reach the runtime through Current.
Runtime* g_current = nullptr;
}  // namespace

// Friend access to the ordering key lives in a named helper so the sort predicates stay small.
struct ComponentOrder {
    static bool Less(const Component* a, const Component* b) {
        // m_seq decides between equal m_order values. Sorting and merging both go through this one
        // predicate; MergePending would misplace components if the two ever disagreed.
        if (a->m_order != b->m_order) return a->m_order < b->m_order;
        return a->m_seq < b->m_seq;
    }
};

namespace {
bool RunsBefore(const Component* a, const Component* b) { return ComponentOrder::Less(a, b); }

// In run order, ties kept as they come. std::stable_sort takes a buffer from the heap for every call,
// and the lists a frame sorts (what one SetActive switches on, the starts of a frame) are a handful of
// components: those are sorted in place, the long lists of a load as before.
void SortByRunOrder(std::vector<Component*>& list) {
    constexpr size_t k_inPlace = 32;
    if (list.size() > k_inPlace) {
        std::stable_sort(list.begin(), list.end(), RunsBefore);
        return;
    }
    for (size_t i = 1; i < list.size(); ++i) {
        Component* c = list[i];
        size_t j = i;
        // Insertion sort: larger entries shift right until c fits. Orders 5, 1, 3 become 1, 5, 3
        // and then 1, 3, 5. The strict comparison stops at an equal entry, which is what keeps
        // ties in place.
        for (; j > 0 && RunsBefore(c, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = c;
    }
}
}  // namespace

Runtime::Runtime(RuntimeOptions options) : m_options(std::move(options)) {
    assert(!g_current && "one runtime at a time");
    g_current = this;
    // The clock lives outside the runtime, so a second runtime in the same process would otherwise
    // go on from the times of the first.
    detail::Clock() = detail::TimeState{};
    m_assetRoot = m_options.assetRoot.empty() ? Application::DefaultAssetPath() : m_options.assetRoot;
    m_persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    m_active = std::make_unique<Scene>("Untitled", -1);
    m_sequences = std::make_unique<SequenceRunner>();
    m_invokes = std::make_unique<InvokeScheduler>();
    // A coin collected, a crate broken, a set piece's throw: destruction comes in play, its lists do not.
    m_destroyQueue.reserve(k_preparedDestroys);
    m_destroyScratch.reserve(k_preparedDestroys);
    m_walkScratch.reserve(k_preparedDestroys);
    m_doomedScratch.reserve(k_preparedDestroys);
    m_assets = std::make_unique<AssetDatabase>(m_assetRoot);
    m_sceneManager = std::make_unique<SceneManager>(*this);
    // With the error code, a failing file check counts as having no build list instead of
    // throwing. Errors within the list are logged, and construction goes on.
    std::error_code ec;
    if (std::filesystem::is_regular_file(m_assets->Resolve("scenes/build.json"), ec)) {
        std::vector<AssetError> errors;
        m_sceneManager->LoadBuildList(errors);
        for (auto& e : errors) Log::Error(e.ToString());
    }
}

Runtime::~Runtime() {
    // Objects go before the services their components may still call while being destroyed.
    DestroyScene(*m_active);
    DestroyScene(*m_persistent);
    DestroyQueued();
    m_sequences->Clear();
    m_invokes->Clear();
    // Last adopted goes first: a later subsystem may use an earlier one.
    while (!m_ownedSubsystems.empty()) {
        // Unregistered before it is freed, so m_subsystems holds no pointer to a dead subsystem
        // while the remaining ones go.
        RemoveSubsystem(m_ownedSubsystems.back().get());
        m_ownedSubsystems.pop_back();
    }
    m_sceneManager.reset();
    m_active.reset();
    m_persistent.reset();
    m_assets.reset();
    g_current = nullptr;
}

Runtime& Runtime::Current() {
    assert(g_current && "no engine runtime");
    return *g_current;
}
// Null when no runtime exists. The free Destroy relies on this to do nothing then, where Current
// would assert.
Runtime* Runtime::TryCurrent() { return g_current; }

SceneObject& Runtime::CreateObject(std::string name, Transform* parent) {
    return m_active->CreateObject(std::move(name), parent);
}

void Runtime::DontDestroyOnLoad(SceneObject& object) {
    // The whole hierarchy moves, starting from the root, even when a child is passed. DestroyScene
    // frees objects scene by scene, so a parent and child in different scenes would be left with
    // links to freed transforms.
    Transform& root = object.transform().root();
    SceneObject& r = root.sceneObject();
    if (r.m_scene == m_persistent.get() || !r.m_scene) return;
    Scene* from = r.m_scene;
    std::vector<SceneObject*> subtree;
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        subtree.push_back(&t->sceneObject());
        for (Transform* c : t->children()) stack.push_back(c);
    }
    // Ownership passes from one scene to the other object by object. The subtree was collected
    // beforehand, so the walk does not depend on either scene's object list while they change.
    for (SceneObject* o : subtree) m_persistent->Adopt(from->Take(*o));
}

void DontDestroyOnLoad(SceneObject& object) { Runtime::Current().DontDestroyOnLoad(object); }

SceneObject* Runtime::FindObjectByName(std::string_view name) const {
    // The persistent scene is searched first, so its object wins when both scenes have one of that
    // name. Inactive objects are passed over.
    for (Scene* s : {m_persistent.get(), m_active.get()})
        for (auto& o : s->objects())
            if (o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

void Runtime::AddSubsystem(Subsystem* s) {
    // Registration order is the order in which Frame calls the subsystems. Adding one twice has no
    // effect, so it is not stepped or rendered twice. The pointer is not owned here.
    if (std::find(m_subsystems.begin(), m_subsystems.end(), s) == m_subsystems.end()) m_subsystems.push_back(s);
}
void Runtime::RemoveSubsystem(Subsystem* s) { std::erase(m_subsystems, s); }

Subsystem& Runtime::AdoptSubsystem(std::unique_ptr<Subsystem> s) {
    assert(s);
    AddSubsystem(s.get());
    // Moving the unique_ptr leaves the subsystem at the same address, so the pointer already
    // registered and the reference returned stay good as the vector grows.
    m_ownedSubsystems.push_back(std::move(s));
    return *m_ownedSubsystems.back();
}

void Runtime::SetApplicationPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    // Handlers run from a snapshot, since they may change the scenes' object and component lists.
    // m_live is tested again before each call because an earlier handler may have disabled a later
    // component.
    std::vector<Component*> live;
    for (Scene* s : {m_persistent.get(), m_active.get()})
        for (auto& o : s->objects())
            for (auto& c : o->components())
                if (c->m_live) live.push_back(c.get());
    std::stable_sort(live.begin(), live.end(), RunsBefore);
    for (Component* c : live)
        if (c->m_live) c->OnApplicationPause(paused);
    for (Subsystem* s : m_subsystems) s->OnApplicationPause(paused);
}

// ---- activation ----

void Runtime::Activate(std::vector<Component*>& list) {
    // Inside a batch nothing runs yet: the components are gathered until the outermost batch ends,
    // so that those of several objects are sorted and created in one common run order.
    if (m_batchDepth > 0) {
        m_batch.insert(m_batch.end(), list.begin(), list.end());
        return;
    }
    SortByRunOrder(list);
    for (Component* c : list) {
        if (!c->m_object->m_activeInHierarchy) continue;
        if (!c->m_created) {
            // Set before the call, so that an activation triggered from within OnCreate does not
            // create the component a second time. A disabled component still gets OnCreate here;
            // only OnEnable depends on m_enabled.
            c->m_created = true;
            c->OnCreate();
            if (!c->m_object->m_activeInHierarchy) continue;  // creation work may deactivate its own object
        }
        if (c->m_enabled) EnableComponent(*c);
    }
}

void Runtime::EndActivationBatch() {
    assert(m_batchDepth > 0);
    if (--m_batchDepth > 0) return;
    std::vector<Component*> batch;
    // The depth is already zero, so Activate really runs the list. Swapping first leaves m_batch
    // empty for any batch that a callback opens meanwhile.
    batch.swap(m_batch);
    Activate(batch);
}

void Runtime::DiscardActivationBatch() {
    assert(m_batchDepth > 0);
    // Discarding an inner batch only lowers the depth. What it gathered stays in m_batch, and its
    // fate is decided when the outermost batch ends or is discarded.
    if (--m_batchDepth == 0) m_batch.clear();
}

void Runtime::EnableComponent(Component& c) {
    if (c.m_live || !c.m_object->m_activeInHierarchy || !c.m_created) return;
    // Set before OnEnable, so that a call to DisableComponent from inside it takes effect and is
    // seen by the check below.
    c.m_live = true;
    c.OnEnable();
    if (!c.m_live) return;  // disabled itself in OnEnable
    // m_inLists stays set after a disable until Frame compacts the lists. A component switched off
    // and on within one frame therefore keeps its old entries instead of being listed twice.
    if (!c.m_inLists) {
        c.m_inLists = true;
        m_pendingLists.push_back(&c);
    }
    if (!c.m_started) QueueStart(c);
}

void Runtime::DisableComponent(Component& c) {
    if (!c.m_live) return;
    c.m_live = false;
    // The entries stay where they are, because RunList may be walking them right now; it skips
    // components that are not live, and Frame removes them at its end.
    m_listsDirty = true;
    c.OnDisable();
}

void Runtime::Deactivate(std::vector<Component*>& list) {
    for (Component* c : list) {
        DisableComponent(*c);
        // Sequences are stopped even for a component that was already disabled. DisableComponent
        // alone does not stop them.
        m_sequences->StopAll(*c);
    }
}

void Runtime::QueueStart(Component& c) {
    if (c.m_startQueued || c.m_started) return;
    c.m_startQueued = true;
    m_starts.push_back(&c);
}

void Runtime::RunStarts() {
    // A Start may enable further components, which queue new starts; these run in another round of
    // the same call. Run order holds within a round only, so a late arrival with a low order still
    // starts after the earlier round.
    while (!m_starts.empty()) {
        m_startScratch.clear();
        m_startScratch.swap(m_starts);
        SortByRunOrder(m_startScratch);
        for (size_t i = 0; i < m_startScratch.size(); ++i) {
            Component* c = m_startScratch[i];
            // Cleared before the checks, so that a component skipped because it is disabled can be
            // queued again when it is next enabled.
            c->m_startQueued = false;
            // A copy destroyed during its creation frame gets no start; a disabled one starts when enabled.
            if (c->m_destroyQueued || c->m_object->m_destroyQueued || !c->m_live || c->m_started) continue;
            c->m_started = true;
            c->Start();
        }
        m_startScratch.clear();
    }
}

void Runtime::MergePending() {
    if (m_pendingLists.empty()) return;
    SortByRunOrder(m_pendingLists);
    // Merges two sorted lists in one pass instead of sorting the whole list again: orders 0, 10
    // with a pending 5 give 0, 5, 10. It replaces the list, so it must not run while RunList is
    // walking one.
    auto mergeInto = [this](std::vector<Component*>& list, uint32_t hook) {
        m_mergeScratch.clear();
        size_t i = 0;
        for (Component* p : m_pendingLists) {
            if (!(p->m_hooks & hook)) continue;
            while (i < list.size() && RunsBefore(list[i], p)) m_mergeScratch.push_back(list[i++]);
            m_mergeScratch.push_back(p);
        }
        // Empty only when no pending component has this hook; the list then stays as it is.
        if (m_mergeScratch.empty()) return;
        while (i < list.size()) m_mergeScratch.push_back(list[i++]);
        list.swap(m_mergeScratch);
    };
    mergeInto(m_update, Component::k_hookUpdate);
    mergeInto(m_lateUpdate, Component::k_hookLateUpdate);
    mergeInto(m_fixedUpdate, Component::k_hookFixedUpdate);
    m_pendingLists.clear();
}

template <uint32_t Hook>
void Runtime::RunList(std::vector<Component*>& list) {
    // The hook lists do not grow during the walk: a component enabled by a hook goes to
    // m_pendingLists and is first called after a later merge.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Per-frame hooks only reach started components (a copy destroyed at creation never starts).
        if (!c->m_live || !c->m_started || !(c->m_hooks & Hook)) continue;
        if constexpr (Hook == Component::k_hookUpdate) c->Update();
        else if constexpr (Hook == Component::k_hookLateUpdate) c->LateUpdate();
        else c->FixedUpdate();
        if (!(c->m_hooks & Hook)) m_listsDirty = true;
    }
}

// ---- the frame ----

void Runtime::Frame(double deltaSeconds) {
    auto& clk = detail::Clock();
    // Negative input becomes 0 and a long stall is cut, which also limits the fixed steps below.
    // With a maximum of 0.25 and a time scale of 0.5, a stall of 2 seconds gives 0.25 unscaled and
    // 0.125 scaled.
    const double dt = std::clamp(deltaSeconds, 0.0, static_cast<double>(clk.maximumDeltaTime));
    const double scaled = dt * clk.timeScale;
    clk.unscaledDeltaTime = static_cast<float>(dt);
    clk.deltaTime = static_cast<float>(scaled);
    clk.time += scaled;
    clk.unscaledTime += dt;
    clk.realtime += dt;
    ++clk.frameCount;

    for (Subsystem* s : m_subsystems) s->PollInput();
    MergePending();
    RunStarts();
    // Merged again because a Start may have enabled components, which can then get their first
    // hooks in this same frame.
    MergePending();

    m_fixedAccumulator += scaled;
    const double step = clk.fixedDeltaTime;
    // The remainder carries over to the next frame. The small tolerance keeps rounding from
    // delaying a step that is due: with a step of 0.5, an accumulator of 0.49999995 counts as full
    // and ends slightly below zero, which is reset after the loop.
    while (m_fixedAccumulator + 1e-7 >= step) {
        m_fixedAccumulator -= step;
        clk.fixedTime += step;
        clk.inFixedStep = true;
        RunList<Component::k_hookFixedUpdate>(m_fixedUpdate);
        for (Subsystem* s : m_subsystems) s->FixedStep(clk.fixedDeltaTime);
        clk.inFixedStep = false;
        // Components enabled during this step are started and merged now, so they take part in the
        // next step of the same frame.
        RunStarts();
        MergePending();
    }
    if (m_fixedAccumulator < 0) m_fixedAccumulator = 0;

    // No starts or merges follow in this frame, so a component enabled from here on starts in the
    // next one.
    RunList<Component::k_hookUpdate>(m_update);
    m_sequences->ResumeFrame();
    m_invokes->RunDue();
    for (Subsystem* s : m_subsystems) s->AfterSequences();
    RunList<Component::k_hookLateUpdate>(m_lateUpdate);
    for (Subsystem* s : m_subsystems) s->Render();
    m_sequences->ResumeEndOfFrame();
    for (Subsystem* s : m_subsystems) s->EndFrame();

    // Safe point for freeing: the hook lists are no longer being walked. Scene changes need the
    // same condition, since replacing the active scene erases from those lists too.
    DestroyQueued();
    m_sceneManager->ProcessPending();
    if (m_listsDirty) {
        // A disabled component leaves every list and may come back; one that dropped a hook leaves that list for good.
        auto compact = [](std::vector<Component*>& list, uint32_t hook) {
            std::erase_if(list, [hook](Component* c) {
                // Clearing m_inLists is what lets EnableComponent list the component again later.
                if (!c->m_live) { c->m_inLists = false; return true; }
                return !(c->m_hooks & hook);
            });
        };
        compact(m_update, Component::k_hookUpdate);
        compact(m_lateUpdate, Component::k_hookLateUpdate);
        compact(m_fixedUpdate, Component::k_hookFixedUpdate);
        m_listsDirty = false;
    }
}

// ---- destruction ----

void Runtime::Destroy(Object* object) {
    if (!object) return;
    if (auto* o = dynamic_cast<SceneObject*>(object)) {
        if (o->m_destroyQueued) return;
        // Borrowed and given back with its room: a frame that destroys things does not allocate for it.
        std::vector<Transform*> stack;
        stack.swap(m_walkScratch);
        stack.push_back(&o->transform());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            SceneObject& so = t->sceneObject();
            // The whole subtree is flagged at once, which keeps its pending starts from running,
            // but nothing is disabled yet: components already started still get their hooks until
            // the queue is processed. Only the top object is queued, as DestroyQueued walks the
            // children itself.
            so.m_destroyQueued = true;
            for (auto& c : so.m_components) c->m_destroyQueued = true;
            for (Transform* ch : t->children()) stack.push_back(ch);
        }
        stack.swap(m_walkScratch);
        m_destroyQueue.push_back(o);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Warning("Destroying a transform is not allowed; destroy its scene object instead");
            return;
        }
        if (c->m_destroyQueued) return;
        c->m_destroyQueued = true;
        m_destroyQueue.push_back(c);
    }
}

void Destroy(Object* object) {
    if (auto* rt = Runtime::TryCurrent()) rt->Destroy(object);
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c.m_live) DisableComponent(c);
    m_sequences->StopAll(c);
    m_invokes->Cancel(c, nullptr);
    if (c.m_created) {
        // Clearing this also makes EnableComponent refuse the component from now on, so OnDestroy
        // cannot bring it back to life.
        c.m_created = false;  // OnDestroy once
        c.OnDestroy();
    }
}

void Runtime::DestroyQueued() {
    if (m_destroyQueue.empty()) return;
    // Borrowed and given back with their room (a callback that ends up here again gets lists of its own).
    std::vector<LifeHandle> doomed;
    doomed.swap(m_doomedScratch);
    std::vector<Transform*> stack;
    stack.swap(m_walkScratch);
    // OnDestroy may call Destroy again; such requests land in the emptied queue and are handled in
    // another round before this returns.
    while (!m_destroyQueue.empty()) {
        m_destroyScratch.clear();
        m_destroyScratch.swap(m_destroyQueue);
        doomed.clear();
        // Handles rather than pointers, because one entry may free another: when a parent and its
        // child were both queued, freeing the parent first leaves the child's handle without a
        // target.
        for (Object* x : m_destroyScratch) doomed.push_back(x->life());
        // Callbacks first, for everything of this round, while every object still exists.
        for (auto& h : doomed) {
            Object* x = h.target();
            if (!x) continue;
            if (auto* o = dynamic_cast<SceneObject*>(x)) {
                stack.clear();
                stack.push_back(&o->transform());
                while (!stack.empty()) {
                    Transform* t = stack.back();
                    stack.pop_back();
                    // Flagged again for children attached after Destroy was called.
                    t->sceneObject().m_destroyQueued = true;
                    auto& comps = t->sceneObject().m_components;
                    for (size_t i = 0; i < comps.size(); ++i) {  // by index: OnDestroy may add components
                        comps[i]->m_destroyQueued = true;       // also those added after Destroy was called
                        DestroyComponentNow(*comps[i]);
                    }
                    for (Transform* ch : t->children()) stack.push_back(ch);
                }
            } else if (auto* c = dynamic_cast<Component*>(x)) {
                DestroyComponentNow(*c);
            }
        }
        // Then out of every list, then freed.
        auto doomedComponent = [](Component* c) { return c->m_destroyQueued; };
        // This has to come before the freeing below, since the predicate reads the flag from the
        // component itself.
        std::erase_if(m_update, doomedComponent);
        std::erase_if(m_lateUpdate, doomedComponent);
        std::erase_if(m_fixedUpdate, doomedComponent);
        std::erase_if(m_pendingLists, doomedComponent);
        std::erase_if(m_starts, doomedComponent);
        for (auto& h : doomed) {
            Object* x = h.target();
            if (!x) continue;
            if (auto* o = dynamic_cast<SceneObject*>(x)) {
                DestroyObjectNow(*o);
            } else if (auto* c = dynamic_cast<Component*>(x)) {
                SceneObject& owner = *c->m_object;
                std::erase_if(owner.m_components, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
                SceneObject::StructureChanged();
            }
        }
    }
    doomed.clear();
    doomed.swap(m_doomedScratch);
    stack.clear();
    stack.swap(m_walkScratch);
}

void Runtime::DestroyObjectNow(SceneObject& o) {
    // Children first, so no child outlives its parent's transform.
    while (!o.transform().children().empty()) DestroyObjectNow(o.transform().children().back()->sceneObject());
    // Subsystems are told while the object still exists and is still linked to its parent and
    // scene.
    for (Subsystem* s : m_subsystems) s->OnObjectDestroyed(o);
    SceneObject::StructureChanged();
    // Leaving the parent's child list is also what lets the loop above end when this is a
    // recursive call for a child.
    if (Transform* p = o.transform().parent()) std::erase(p->m_children, &o.transform());
    o.transform().m_parent = nullptr;
    Scene* scene = o.m_scene;
    if (scene) {
        auto owned = scene->Take(o);
        owned.reset();
    }
}

void Runtime::DestroyScene(Scene& s) {
    // Everything is flagged and collected before the first callback, so callbacks already see the
    // entire scene as doomed.
    std::vector<Component*> all;
    for (auto& o : s.objects()) {
        o->m_destroyQueued = true;
        for (auto& c : o->m_components) {
            c->m_destroyQueued = true;
            all.push_back(c.get());
        }
    }
    for (Component* c : all) DestroyComponentNow(*c);
    auto doomedComponent = [](Component* c) { return c->m_destroyQueued; };
    std::erase_if(m_update, doomedComponent);
    std::erase_if(m_lateUpdate, doomedComponent);
    std::erase_if(m_fixedUpdate, doomedComponent);
    std::erase_if(m_pendingLists, doomedComponent);
    std::erase_if(m_starts, doomedComponent);
    // Entries of this scene are dropped because their objects are freed below; entries of other
    // scenes stay queued. The test reads m_scene, so it needs the objects alive.
    std::erase_if(m_destroyQueue, [&s](Object* x) {
        if (auto* o = dynamic_cast<SceneObject*>(x)) return o->m_scene == &s;
        if (auto* c = dynamic_cast<Component*>(x)) return c->m_object->m_scene == &s;
        return false;
    });
    for (auto& o : s.objects()) {
        for (Subsystem* sub : m_subsystems) sub->OnObjectDestroyed(*o);
        // The objects are freed in storage order, not children first, so all links are cut
        // beforehand and no transform is left pointing at a freed one.
        o->transform().m_parent = nullptr;
        o->transform().m_children.clear();
    }
    s.m_objects.clear();
    SceneObject::StructureChanged();
}

Scene& Runtime::ReplaceActiveScene(std::string name, int buildIndex) {
    // Earlier Destroy requests are completed first, including those for persistent objects, which
    // outlive the change. References to the old scene end here.
    DestroyQueued();
    DestroyScene(*m_active);
    m_active = std::make_unique<Scene>(std::move(name), buildIndex);
    return *m_active;
}

}  // namespace engine
