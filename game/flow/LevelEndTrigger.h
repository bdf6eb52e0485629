#pragma once
// The end of a course: a trigger volume that raises onEnter when the player walks in. Authored
// listeners decide what that means (the level controller's Finish, as a rule).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class LevelEndTrigger : public engine::Component {
public:
    engine::Event<> onEnter;  // the player entered
    bool once = true;         // only the first entry counts

    static void Describe(engine::Schema<LevelEndTrigger>& s);

    bool triggered() const { return m_triggered; }

protected:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool m_triggered = false;
};

}  // namespace KESTRELBAY::StrideKit
