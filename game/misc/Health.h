#pragma once
// Hit points of a character (the player, an enemy), with an optional cap and a cool-down after each
// accepted hit during which further damage is ignored. The HUD shows it; hit flashes listen to it.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <limits>

namespace KESTRELBAY::StrideKit {

class Health : public engine::Component {
public:
    int initial = 3;             // stored at creation and by Reset()
    bool isFixedAmount = false;  // clamp every stored value to [0, max]
    int max = 3;
    float coolDown = 1;          // scaled seconds after a hit in which damage is ignored

    engine::Event<> onChange;    // after every stored value
    engine::Event<> onDamage;    // after each accepted hit, following its onChange

    static void Describe(engine::Schema<Health>& s);

    int current() const { return m_currentHealth; }

    // Exactly 0: a health set below 0 on purpose is not empty.
    virtual bool isEmpty() const;
    virtual bool recovering() const;
    virtual void Set(int amount);
    virtual void Increase(int amount);
    // The sign of amount is ignored; the result never goes below 0.
    virtual void Damage(int amount);
    virtual void Reset();

protected:
    void OnCreate() override;

private:
    void Store(long long value);

    int m_currentHealth = 0;
    // No hit yet: minus infinity keeps the first hit out of any cool-down, however long.
    float m_lastDamageTime = -std::numeric_limits<float>::infinity();
};

}  // namespace KESTRELBAY::StrideKit
