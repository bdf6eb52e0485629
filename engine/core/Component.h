#pragma once
// A component: behaviour attached to a scene object. The runtime calls its hooks at fixed moments of
// the frame (see Runtime.h); an inactive object or a disabled component receives nothing.

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
struct ClassInfo;
using ComponentClass = ClassInfo;
struct ComponentOrder;

class Component : public Object {
public:
    Component();
    ~Component() override;

    SceneObject& sceneObject() const { return *m_object; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    // A disabled component gets no hooks; its object and siblings carry on.
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // The registered class of this component (name, fields, operations); null for unregistered classes.
    const ComponentClass* componentClass() const { return m_class; }
    std::string_view className() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // Timed sequences owned by this component: they run synchronously up to their first wait and end
    // when the object is deactivated or destroyed.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();

    // Delayed calls of this component's named operations, on scaled time.
    void Invoke(std::string_view operation, float delay);
    void InvokeRepeating(std::string_view operation, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;

    bool created() const { return m_created; }
    bool started() const { return m_started; }

protected:
    // Creation: once, when the object first becomes active in the hierarchy.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    // Before the first frame in which the component runs.
    virtual void Start() {}
    // Hooks whose base bodies clear their bit, so components that do not override them drop out of the lists.
    virtual void Update() { m_hooks &= ~k_hookUpdate; }
    virtual void LateUpdate() { m_hooks &= ~k_hookLateUpdate; }
    virtual void FixedUpdate() { m_hooks &= ~k_hookFixedUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }

public:
    // Physics callbacks, delivered to every component of both objects of a pair. Their base bodies clear
    // their bit too: the physics world stops sending what nobody on an object listens to.
    virtual void OnTriggerEnter(Collider& other) { (void)other; m_hooks &= ~k_hookTriggerEnter; }
    virtual void OnTriggerStay(Collider& other) { (void)other; m_hooks &= ~k_hookTriggerStay; }
    virtual void OnTriggerExit(Collider& other) { (void)other; m_hooks &= ~k_hookTriggerExit; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; m_hooks &= ~k_hookCollisionEnter; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; m_hooks &= ~k_hookCollisionStay; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; m_hooks &= ~k_hookCollisionExit; }

    static constexpr uint32_t k_hookUpdate = 1, k_hookLateUpdate = 2, k_hookFixedUpdate = 4;
    static constexpr uint32_t k_hookTriggerEnter = 8, k_hookTriggerStay = 16, k_hookTriggerExit = 32,
                              k_hookCollisionEnter = 64, k_hookCollisionStay = 128, k_hookCollisionExit = 256;
    static constexpr uint32_t k_hookContacts = 8 | 16 | 32 | 64 | 128 | 256;
    // The hooks this component may still override (a bit goes once its base body has run).
    uint32_t hooks() const { return m_hooks; }
    // Grows with every component made: caches of what an object's components do compare it.
    static uint64_t createdCount();

private:
    friend class Runtime;
    friend class SceneObject;
    friend struct ComponentOrder;

    SceneObject* m_object = nullptr;
    const ComponentClass* m_class = nullptr;
    uint64_t m_seq = 0;          // creation order, breaks ties of the execution order
    int m_order = 0;             // execution order of the class
    uint32_t m_hooks = k_hookUpdate | k_hookLateUpdate | k_hookFixedUpdate | k_hookContacts;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_live = false;         // OnEnable delivered and not yet disabled
    bool m_startQueued = false;
    bool m_destroyQueued = false;
    bool m_inLists = false;
};

// Destruction is carried out at the end of the frame.
void Destroy(Object* object);
inline void Destroy(Object& object) { Destroy(&object); }

}  // namespace engine
