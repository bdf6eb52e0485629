#pragma once
// Base of scene-wide services of which one object is wanted. The object is authored into a scene;
// the base only finds it, caches it and removes duplicates. T is the subclass itself.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace KESTRELBAY::StrideKit {

template <class T>
class Singleton : public engine::Component {
public:
    // Searches the loaded scenes only while the cache is empty (never filled, or its object destroyed);
    // null when no active object of type T exists, and the next read searches again.
    static T* instance() {
        if (!m_instance) {
            engine::Runtime* runtime = engine::Runtime::TryCurrent();
            if (runtime) m_instance = runtime->FindFirstObjectOfType<T>();
        }
        return m_instance.get();
    }

protected:
    // Subclasses with creation work of their own call this first. A duplicate still runs that work,
    // and its object is destroyed at the end of the frame.
    void OnCreate() override {
        if (static_cast<Singleton*>(instance()) != this) engine::Destroy(&sceneObject());
    }

private:
    static inline engine::Ref<T> m_instance;
};

}  // namespace KESTRELBAY::StrideKit
