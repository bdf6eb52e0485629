#pragma once
// A delayed on/off switch: Set(value) applies after `delay` seconds, and a newer request cancels a
// pending one. A change passes itself on to the toggles of multiTrigger; a toggle already in the
// requested state raises nothing and passes nothing on, so toggles listing each other settle.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Sequence.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class Toggle : public engine::Component {
public:
    bool state = true;
    float delay = 0;  // seconds before a requested change is applied
    std::vector<engine::Ref<Toggle>> multiTrigger;
    engine::Event<> onActivate;
    engine::Event<> onDeactivate;

    static void Describe(engine::Schema<Toggle>& s);

    virtual void Set(bool value);
    virtual engine::Sequence SetRoutine(bool value);

private:
    engine::SequenceId m_routine = 0;
};

}  // namespace KESTRELBAY::StrideKit
