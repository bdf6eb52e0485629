/*
 * Drives three particle systems from the player's state: walking dust is decided afresh each frame
 * in Update, while landing and hurt dust answer events subscribed in Start. The handlers go
 * through Play and Stop, which ignore an unset system, so each effect is optional. Without a
 * Player on the same object nothing is subscribed and the frame check returns at once.
 */
#include "game/presentation/PlayerParticles.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void PlayerParticles::Describe(engine::Schema<PlayerParticles>& s) {
    s.Field("walkDustMinSpeed", &PlayerParticles::walkDustMinSpeed);
    s.Field("landingParticleMinSpeed", &PlayerParticles::landingParticleMinSpeed);
    s.Field("walkDust", &PlayerParticles::walkDust);
    s.Field("landDust", &PlayerParticles::landDust);
    s.Field("hurtDust", &PlayerParticles::hurtDust);
}

void PlayerParticles::Start() {
    m_player.Reset(GetComponent<Player>());
    if (!m_player) return;
    m_player->entityEvents.OnGroundEnter.AddListener(this, &PlayerParticles::HandleLandParticle);
    m_player->playerEvents.OnHurt.AddListener(this, &PlayerParticles::HandleHurtParticle);
}

void PlayerParticles::Update() { HandleWalkParticle(); }

void PlayerParticles::Play(engine::ParticleSystem* particle) {
    if (particle && !particle->isPlaying()) particle->Play();
}

void PlayerParticles::Stop(engine::ParticleSystem* particle) {
    if (particle && particle->isPlaying()) particle->Stop();
}

void PlayerParticles::HandleWalkParticle() {
    if (!m_player) return;
    // Strictly above the threshold: at the default 3.5, a speed of 3.5 stops the dust and 3.6
    // starts it. Leaving the ground or touching water stops it too.
    if (m_player->isGrounded() && !m_player->onWater() && m_player->lateralVelocity().magnitude() > walkDustMinSpeed)
        Play(walkDust.get());
    else
        Stop(walkDust.get());
}

void PlayerParticles::HandleLandParticle() {
    // Still the speed of the fall: the landing is announced before anything stops it.
    if (m_player && !m_player->onWater() && engine::Mathf::Abs(m_player->velocity.y) >= landingParticleMinSpeed)
        Play(landDust.get());
}

void PlayerParticles::HandleHurtParticle() { Play(hurtDust.get()); }

}  // namespace KESTRELBAY::StrideKit
