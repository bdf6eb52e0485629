#pragma once
// Base of scene-wide services of which one object is wanted. The object is authored into a scene;
// the base only finds it, caches it and removes duplicates. T is the subclass itself.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <cstdint>

namespace KESTRELBAY::StrideKit {

template <class T>
class Singleton : public engine::Component {
public:
    // Searches the loaded scenes only while the cache is empty (never filled, or its object destroyed);
    // null when no active object of type T exists, and the next read after one appears finds it.
    // A miss is remembered until the scene structure changes (an object placed, activated or
    // reparented, a component attached): nothing can be found before that, and services read per
    // frame in scenes that lack them would otherwise walk every object each time.
    static T* instance() {
        if (!m_instance) {
            engine::Runtime* runtime = engine::Runtime::TryCurrent();
            if (!runtime) return nullptr;
            const uint64_t version = engine::SceneObject::structureVersion();
            if (runtime == m_missRuntime && version == m_missVersion) return nullptr;
            ++m_searches;
            m_instance = runtime->FindFirstObjectOfType<T>();
            m_missRuntime = m_instance ? nullptr : runtime;
            m_missVersion = version;
        }
        return m_instance.get();
    }

    // How many times the scenes were searched for T; tests read it to see a remembered miss.
    static uint64_t searches() { return m_searches; }

protected:
    // Subclasses with creation work of their own call this first. A duplicate still runs that work,
    // and its object is destroyed at the end of the frame.
    void OnCreate() override {
        if (static_cast<Singleton*>(instance()) != this) engine::Destroy(&sceneObject());
    }

private:
    static inline engine::Ref<T> m_instance;
    static inline const engine::Runtime* m_missRuntime = nullptr;
    static inline uint64_t m_missVersion = 0;
    static inline uint64_t m_searches = 0;
};

}  // namespace KESTRELBAY::StrideKit
