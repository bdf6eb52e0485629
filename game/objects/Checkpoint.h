#pragma once
// A checkpoint: the first time the player passes it, the player's respawn point moves to `respawn`.
// It works once per level run.

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class Player;

class Checkpoint : public engine::Component {
public:
    engine::Ref<engine::Transform> respawn;  // where the player comes back (position and rotation)
    engine::Ref<engine::AudioClip> clip;
    engine::Event<> OnActivate;

    static void Describe(engine::Schema<Checkpoint>& s);

    bool activated() const { return m_activated; }
    virtual void Activate(Player& player);

protected:
    void OnCreate() override;

public:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Collider> m_collider;
    engine::Ref<engine::AudioSource> m_audio;
    bool m_activated = false;
};

}  // namespace KESTRELBAY::StrideKit
