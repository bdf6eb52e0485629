#pragma once
// Dust from the player's feet: a running emission while walking fast on dry ground, a puff on a hard
// landing and one on every hit.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerParticles : public engine::Component {
public:
    float walkDustMinSpeed = 3.5f;         // horizontal speed above which walking raises dust
    float landingParticleMinSpeed = 5.f;   // vertical speed at touch-down from which landing dust plays
    engine::Ref<engine::ParticleSystem> walkDust;
    engine::Ref<engine::ParticleSystem> landDust;
    engine::Ref<engine::ParticleSystem> hurtDust;

    static void Describe(engine::Schema<PlayerParticles>& s);

    // Starts or stops only on a change, so a running emission is never restarted.
    virtual void Play(engine::ParticleSystem* particle);
    virtual void Stop(engine::ParticleSystem* particle);
    virtual void HandleWalkParticle();
    virtual void HandleLandParticle();
    virtual void HandleHurtParticle();

protected:
    void Start() override;
    void Update() override;

    engine::Ref<Player> m_player;
};

}  // namespace KESTRELBAY::StrideKit
