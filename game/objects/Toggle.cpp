/*
 * Runs each request as a sequence that waits, compares with the current state, then changes it and
 * tells the linked toggles.
 */
#include "game/objects/Toggle.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void Toggle::Describe(engine::Schema<Toggle>& s) {
    s.Field("state", &Toggle::state);
    s.Field("delay", &Toggle::delay);
    s.Field("multiTrigger", &Toggle::multiTrigger);
    s.Event("onActivate", &Toggle::onActivate);
    s.Event("onDeactivate", &Toggle::onDeactivate);
    s.Operation("Set", &Toggle::Set);
}

void Toggle::Set(bool value) {
    if (m_routine) StopSequence(m_routine);
    m_routine = StartSequence(SetRoutine(value));
}

engine::Sequence Toggle::SetRoutine(bool value) {
    co_await engine::WaitForSeconds{delay};
    // Cleared before passing on: a linked toggle may call Set() back on this one, which would
    // otherwise stop the sequence still running here.
    m_routine = 0;
    if (value == state) co_return;
    state = value;
    // Delays add up along a chain: 1 s here and 2 s there changes the other after 3 s.
    for (const engine::Ref<Toggle>& other : multiTrigger)
        if (Toggle* t = other.get()) t->Set(value);
    if (value) onActivate.Invoke();
    else onDeactivate.Invoke();
}

}  // namespace KESTRELBAY::StrideKit
