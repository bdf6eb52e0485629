#pragma once
// Multicast events with zero or one argument.
//
// Listeners may belong to an object: once that object is destroyed the listener is skipped (and dropped).
// Adding or removing listeners while the event is being raised is safe: listeners added during a raise
// are first called by the next raise, removed ones are not called again.
// Authored bindings (from scenes) are called first, in authored order, then code listeners.

#include "engine/core/Object.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Component;

// Constant argument of an authored binding.
using BindingValue = std::variant<std::monostate, bool, int, float, std::string, LifeHandle>;

struct OperationInfo;

// One authored call: a named operation on a target component, with an optional constant argument,
// or receiving the event's own argument when `dynamic` is set.
struct EventBinding {
    LifeHandle target;                // the component the operation runs on
    const OperationInfo* operation = nullptr;
    BindingValue argument;
    bool dynamic = false;
};

// Calls one authored binding; defined with the operation table.
void InvokeBinding(const EventBinding& binding, const BindingValue* eventArgument);

using ListenerId = uint32_t;

namespace detail {

struct MethodKey {
    const void* object = nullptr;
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool set = false;
    template <class M>
    static MethodKey Of(const void* obj, M method) {
        MethodKey k;
        k.object = obj;
        k.set = true;
        static_assert(sizeof(M) <= sizeof(k.bytes));
        std::memcpy(k.bytes, &method, sizeof(M));
        return k;
    }
    bool operator==(const MethodKey& o) const {
        return set && o.set && object == o.object && std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0;
    }
};

template <class Arg>
BindingValue ToBindingValue(const Arg& a) {
    using D = std::decay_t<Arg>;
    if constexpr (std::is_same_v<D, bool>) return a;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return static_cast<int>(a);
    else if constexpr (std::is_floating_point_v<D>) return static_cast<float>(a);
    else if constexpr (std::is_convertible_v<D, std::string>) return std::string(a);
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
        return a ? static_cast<const Object*>(a)->life() : LifeHandle{};
    else if constexpr (std::is_base_of_v<Object, D>) return static_cast<const Object&>(a).life();
    else return std::monostate{};
}

}  // namespace detail

template <class... Args>
class Event {
    static_assert(sizeof...(Args) <= 1, "events carry zero or one argument");

public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    ListenerId AddListener(Fn fn) { return Add(std::move(fn), LifeHandle{}, false, {}); }
    ListenerId AddListener(const Object& owner, Fn fn) { return Add(std::move(fn), owner.life(), true, {}); }

    // Member-function listener; removable with RemoveListener(obj, method), like a delegate.
    template <class C>
    ListenerId AddListener(C* obj, void (C::*method)(Args...)) {
        Fn fn = [obj, method](Args... a) { (obj->*method)(a...); };
        if constexpr (std::is_base_of_v<Object, C>)
            return Add(std::move(fn), static_cast<const Object*>(obj)->life(), true, detail::MethodKey::Of(obj, method));
        else
            return Add(std::move(fn), LifeHandle{}, false, detail::MethodKey::Of(obj, method));
    }

    void RemoveListener(ListenerId id) {
        for (auto& l : m_listeners)
            if (l->id == id) Kill(*l);
        Compact();
    }
    template <class C>
    void RemoveListener(C* obj, void (C::*method)(Args...)) {
        auto key = detail::MethodKey::Of(obj, method);
        for (auto& l : m_listeners)
            if (!l->removed && l->key == key) { Kill(*l); break; }  // one per call, like a delegate
        Compact();
    }
    void RemoveListenersOf(const Object& owner) {
        for (auto& l : m_listeners)
            if (l->hasOwner && l->owner.target() == &owner) Kill(*l);
        Compact();
    }
    void RemoveAllListeners() {
        for (auto& l : m_listeners) Kill(*l);
        Compact();
    }

    bool HasListeners() const { return listenerCount() > 0 || !bindings.empty(); }
    size_t listenerCount() const {
        size_t n = 0;
        for (auto& l : m_listeners)
            if (!l->removed && (!l->hasOwner || l->owner.alive())) ++n;
        return n;
    }

    void Invoke(Args... args) {
        ++m_depth;
        if (!bindings.empty()) {
            BindingValue arg;
            if constexpr (sizeof...(Args) == 1) arg = detail::ToBindingValue(args...);
            for (size_t i = 0, n = bindings.size(); i < n && i < bindings.size(); ++i)
                InvokeBinding(bindings[i], &arg);
        }
        const size_t n = m_listeners.size();
        for (size_t i = 0; i < n; ++i) {
            Listener* l = m_listeners[i].get();
            if (l->removed) continue;
            if (l->hasOwner && !l->owner.alive()) { Kill(*l); continue; }
            l->fn(args...);
        }
        --m_depth;
        Compact();
    }

    // Authored calls, filled by the scene loader.
    std::vector<EventBinding> bindings;

private:
    struct Listener {
        ListenerId id;
        Fn fn;
        LifeHandle owner;
        bool hasOwner;
        detail::MethodKey key;
        bool removed = false;
    };

    ListenerId Add(Fn fn, LifeHandle owner, bool hasOwner, detail::MethodKey key) {
        auto l = std::make_unique<Listener>(Listener{++m_nextId, std::move(fn), std::move(owner), hasOwner, key});
        ListenerId id = l->id;
        m_listeners.push_back(std::move(l));
        return id;
    }
    void Kill(Listener& l) {
        if (!l.removed) { l.removed = true; ++m_dead; }
    }
    void Compact() {
        if (m_depth > 0 || m_dead == 0) return;
        std::erase_if(m_listeners, [](const std::unique_ptr<Listener>& l) { return l->removed; });
        m_dead = 0;
    }

    // unique_ptr keeps a running listener's storage in place while others are added during a raise.
    std::vector<std::unique_ptr<Listener>> m_listeners;
    ListenerId m_nextId = 0;
    int m_depth = 0;
    int m_dead = 0;
};

}  // namespace engine
