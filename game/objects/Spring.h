#pragma once
// A spring the player bounces off: landing on top launches it straight up, resets its jumps and puts it
// in the fall state. The player never lands on a spring (its landing test skips the "Spring" tag).

#include "game/entity/IEntityContact.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class Player;

class Spring : public engine::Component, public IEntityContact {
public:
    float force = 25;  // upward speed given to the player, units/s
    engine::Ref<engine::AudioClip> clip;

    static void Describe(engine::Schema<Spring>& s);

    void OnEntityContact(Entity<void>& entity) override;
    // Launches only a player that is not already moving up.
    void ApplyForce(Player& player);

    engine::AudioSource* audio() const { return m_audio.get(); }

protected:
    void Start() override;

private:
    engine::Ref<engine::AudioSource> m_audio;
    engine::Ref<engine::Collider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
