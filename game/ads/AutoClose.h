#pragma once
// A panel that hides itself waitTime seconds of game time after it is shown.

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace engine {
template <class T>
class Schema;
}

class AutoClose : public engine::Component {
public:
    float waitTime = 1.f;

    static void Describe(engine::Schema<AutoClose>& s);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Sequence DisableLoading();
    engine::SequenceId m_disableLoading = 0;
};
