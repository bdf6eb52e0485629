#pragma once
// The enabled components of one class, in the order they were enabled. Components add themselves in
// OnEnable and leave in OnDisable (and on destruction), so the renderer and the UI find what to draw
// without walking every scene object each frame.

#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class ComponentSet {
public:
    void Add(T* c) {
        if (std::find(m_items.begin(), m_items.end(), c) == m_items.end()) m_items.push_back(c);
    }
    void Remove(T* c) { std::erase(m_items, c); }
    const std::vector<T*>& items() const { return m_items; }

private:
    std::vector<T*> m_items;
};

}  // namespace engine
