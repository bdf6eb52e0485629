#pragma once
// The parameter sets an entity can switch between; the first one is in use from start-up. Readers
// take current() when they need it, so a change shows at their next read without an event.

#include "game/entity/EntityStats.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

#include <type_traits>
#include <vector>

namespace KESTRELBAY::StrideKit {

template <class T>
class EntityStatsManager : public engine::Component {
public:
    // Authored as asset paths: ["settings/PlayerStats.json", ...].
    std::vector<engine::Ref<T>> stats;

    // A template, so that subclasses adding nothing need no Describe of their own.
    template <class S>
    static void Describe(engine::Schema<S>& s) {
        s.Field("stats", &EntityStatsManager::stats);
    }

    T* current() const { return m_current.get(); }

    virtual void Change(int to) {
        static_assert(std::is_base_of_v<EntityStats<T>, T>, "T is a parameter set: EntityStats<T>");
        if (to < 0 || static_cast<size_t>(to) >= stats.size() || stats[static_cast<size_t>(to)] == m_current) return;
        m_current = stats[static_cast<size_t>(to)];
    }

protected:
    void Start() final {
        if (!stats.empty()) m_current = stats.front();
    }

private:
    engine::Ref<T> m_current;
};

}  // namespace KESTRELBAY::StrideKit
