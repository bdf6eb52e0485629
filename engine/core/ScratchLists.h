#pragma once
// Lists of components lent to one activation change (SetActive, SetParent, a component attached) and
// given back after it. Activations nest (a component enabled by one activates another object), so each
// change takes a pair of its own; pairs given back keep their room, and a frame that activates things
// allocates nothing once the deepest nesting it reaches has been seen.

#include <memory>
#include <vector>

namespace engine {

class Component;

namespace detail {

class ScratchLists {
public:
    ScratchLists();
    ~ScratchLists();
    ScratchLists(const ScratchLists&) = delete;
    ScratchLists& operator=(const ScratchLists&) = delete;

    std::vector<Component*>& activating() { return m_pair->activating; }
    std::vector<Component*>& deactivating() { return m_pair->deactivating; }

    struct Pair {
        std::vector<Component*> activating, deactivating;
    };

private:
    std::unique_ptr<Pair> m_pair;
};

}  // namespace detail
}  // namespace engine
