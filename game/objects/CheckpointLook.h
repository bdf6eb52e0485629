#pragma once
// How a checkpoint shows that it has been passed: its flag climbs the post, takes on the passed
// colour, and a burst of particles goes off. It sits next to the Checkpoint and listens to it; it
// changes nothing but looks.

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
template <class T>
class Schema;
}

namespace KESTRELBAY::StrideKit {
class Checkpoint;
}

class CheckpointLook : public engine::Component {
public:
    engine::Ref<engine::Transform> flag;                  // raised along its parent's up
    engine::Ref<engine::MeshRenderer> flagRenderer;       // takes passedMaterial
    engine::Ref<engine::Material> passedMaterial;
    float raiseHeight = 1.f;                              // local units the flag climbs
    float raiseDuration = 0.6f;                           // s
    engine::Ref<engine::ParticleSystem> burst;            // emits burstCount particles once
    int burstCount = 24;

    static void Describe(engine::Schema<CheckpointLook>& s);

    bool passed() const { return m_passed; }
    // Shows the passed look; the checkpoint's activation calls it, once.
    void Passed();

protected:
    void Start() override;

private:
    engine::Sequence Raise(engine::Vector3 from, engine::Vector3 to);

    engine::Ref<KESTRELBAY::StrideKit::Checkpoint> m_checkpoint;
    bool m_passed = false;
};
