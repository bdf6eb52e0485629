#pragma once
// A marker trigger for level steps: it recognises the player and does nothing else yet (a place for
// step logic that levels may grow).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

class LevelsStepTrigger : public engine::Component {
public:
    static void Describe(engine::Schema<LevelsStepTrigger>& s);

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Start() override {}
};
