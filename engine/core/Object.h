#pragma once
// Base of everything the engine hands out references to (scene objects, components, assets),
// and Ref<T>, the reference that tests empty once its target is gone.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class Object;

// Shared cell between an object and the references to it. The object clears `target` when it dies;
// the cell itself lives until the last holder lets go. Main thread only, so the count is plain.
struct LifeCell {
    Object* target = nullptr;
    uint32_t holders = 0;
};

class LifeHandle {
public:
    LifeHandle() = default;
    explicit LifeHandle(LifeCell* cell) : m_cell(cell) { Retain(); }
    LifeHandle(const LifeHandle& o) : m_cell(o.m_cell) { Retain(); }
    LifeHandle(LifeHandle&& o) noexcept : m_cell(std::exchange(o.m_cell, nullptr)) {}
    LifeHandle& operator=(const LifeHandle& o) {
        if (m_cell != o.m_cell) { Release(); m_cell = o.m_cell; Retain(); }
        return *this;
    }
    LifeHandle& operator=(LifeHandle&& o) noexcept {
        if (this != &o) { Release(); m_cell = std::exchange(o.m_cell, nullptr); }
        return *this;
    }
    ~LifeHandle() { Release(); }

    bool alive() const { return m_cell && m_cell->target; }
    Object* target() const { return m_cell ? m_cell->target : nullptr; }
    bool empty() const { return m_cell == nullptr; }
    bool SameCell(const LifeHandle& o) const { return m_cell == o.m_cell; }

private:
    friend class Object;
    void KillTarget() { if (m_cell) m_cell->target = nullptr; }

public:

private:
    void Retain() { if (m_cell) ++m_cell->holders; }
    void Release() {
        if (m_cell && --m_cell->holders == 0) delete m_cell;
        m_cell = nullptr;
    }
    LifeCell* m_cell = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // Unique for the process, increasing in creation order.
    uint64_t instanceId() const { return m_id; }
    LifeHandle life() const { return m_life; }

private:
    std::string m_name;
    uint64_t m_id;
    LifeHandle m_life;
};

// A reference that reads as empty once the target has been destroyed (by Destroy at the end of a frame,
// by a scene change, or because its owner went away). Copyable; costs one pointer test to read.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    Ref(T& p) { Reset(&p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_life(o.life()), m_ptr(o.get()) {}

    T* get() const { return m_life.alive() ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void Reset(T* p = nullptr) {
        m_ptr = p;
        m_life = p ? static_cast<const Object*>(p)->life() : LifeHandle{};
    }
    const LifeHandle& life() const { return m_life; }

    template <class U>
    Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(get())); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    LifeHandle m_life;
    T* m_ptr = nullptr;
};

}  // namespace engine
