#include "game/misc/Health.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace KESTRELBAY::StrideKit {

bool Health::isEmpty() const { return m_currentHealth == 0; }

// -inf + coolDown stays -inf, and -inf + inf is NaN: both compare false, so the first hit always counts.
bool Health::recovering() const { return engine::Time::time() < m_lastDamageTime + coolDown; }

void Health::Set(int amount) { Store(amount); }

void Health::Increase(int amount) { Store(static_cast<long long>(m_currentHealth) + amount); }

void Health::Damage(int amount) {
    if (recovering()) return;
    // Floored at 0: isEmpty tests for exactly 0, so a hit that overshoots must still empty the health.
    const long long magnitude = amount < 0 ? -static_cast<long long>(amount) : amount;
    Store(std::max(0LL, m_currentHealth - magnitude));
    m_lastDamageTime = engine::Time::time();
    onDamage.Invoke();
}

void Health::Reset() { Store(initial); }

void Health::OnCreate() { Store(initial); }

// Values arrive in 64 bits so that sums and negated minimums are exact; only the stored value is an int.
void Health::Store(long long value) {
    // Compared before the clamp: topping up a full capped health stores the cap again and still
    // raises onChange, so a pick-up at full health still reaches the HUD.
    if (value == m_currentHealth) return;
    if (isFixedAmount) value = std::min<long long>(std::max(0LL, value), std::max(0, max));
    value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_currentHealth = static_cast<int>(value);
    onChange.Invoke();
}

void Health::Describe(engine::Schema<Health>& s) {
    s.Field("initial", &Health::initial);
    s.Field("isFixedAmount", &Health::isFixedAmount);
    s.Field("max", &Health::max);
    s.Field("coolDown", &Health::coolDown);
    s.Event("onChange", &Health::onChange);
    s.Event("onDamage", &Health::onDamage);
    s.Operation("Set", &Health::Set);
    s.Operation("Increase", &Health::Increase);
    s.Operation("Damage", &Health::Damage);
    s.Operation("Reset", &Health::Reset);
}

}  // namespace KESTRELBAY::StrideKit
