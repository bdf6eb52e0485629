#pragma once
// Drives an animated set piece from a short authored list: "Delay" starts it (the animator bool
// "Enabled") after that many seconds, "Timer" fires the animator trigger "Timer" every that many
// seconds (the first one shifted by a "Delay" listed before it), and any other name is an animator
// float held at its value every physics step.
//
//   {"type": "AnimationScenarist", "names": ["Delay", "Timer", "Speed"], "values": [2, 3, 1.5],
//    "eventPS": "#puff"}

#include "engine/anim/Animator.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

#include <string>
#include <vector>

namespace QVS::BRISKSET {

class AnimationScenarist : public engine::Component {
public:
    std::vector<float> values;
    std::vector<std::string> names;
    engine::Ref<engine::ParticleSystem> eventPS;
    engine::Ref<engine::Animator> animator;  // found at creation: this object's, else the first child's
    float startDelay = 0;

    static void Describe(engine::Schema<AnimationScenarist>& s);

    // Animation event: plays eventPS.
    void EventPS();
    void SetAnimatorEnabled();
    void SetTimer();

protected:
    void OnCreate() override;
    void FixedUpdate() override;

private:
    struct FloatEntry {
        int hash;
        float value;
    };
    std::vector<FloatEntry> m_floats;  // the entries held every step, hashed once
    float m_timer = 0;
};

}  // namespace QVS::BRISKSET
