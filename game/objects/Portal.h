#pragma once
// One end of a portal pair: a player entering its trigger comes out of `exit`, at the same height above
// the exit's base, a little in front of it, facing the way it was steering, at the same lateral speed.

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class PlayerCamera;

class Portal : public engine::Component {
public:
    bool useFlash = true;
    engine::Ref<Portal> exit;   // a portal without one does nothing
    float exitOffset = 1;       // how far in front of this portal, as an exit, the player is put
    engine::Ref<engine::AudioClip> teleportClip;

    static void Describe(engine::Schema<Portal>& s);

    engine::Vector3 position() const { return transform().position(); }
    engine::Vector3 forward() const { return transform().forward(); }

protected:
    void Start() override;

public:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Collider> m_collider;
    engine::Ref<engine::AudioSource> m_audio;
    engine::Ref<PlayerCamera> m_camera;
};

}  // namespace KESTRELBAY::StrideKit
