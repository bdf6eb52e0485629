#include "game/player/states/StompPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/FallPlayerState.h"

#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

// The push is tuned as a per-frame speed step at 60 frames per second; scaling it by the frame time
// keeps the fall the same at any frame rate.
constexpr float k_stompReferenceFrameRate = 60;

void StompPlayerState::OnEnter(Player& player) {
    m_falling = false;
    m_landed = false;
    m_airTimer = 0;
    m_groundTimer = 0;
    player.velocity = engine::Vector3::zero();
    player.playerEvents.OnStompStarted.Invoke();
}

void StompPlayerState::OnExit(Player& player) { player.playerEvents.OnStompEnding.Invoke(); }

void StompPlayerState::OnContact(Player&, engine::Collider&) {}

void StompPlayerState::OnStep(Player& player) {
    const PlayerStats& s = *player.stats()->current();
    const float dt = engine::Time::deltaTime();
    if (m_falling) {
        player.velocity.y -= s.stompDownwardForce * dt * k_stompReferenceFrameRate;
    } else {
        // Hovering: no gravity at all.
        m_airTimer += dt;
        if (m_airTimer >= s.stompAirTime) {
            m_falling = true;
            player.playerEvents.OnStompFalling.Invoke();
        }
    }
    if (!player.isGrounded()) return;
    if (!m_landed) {
        m_landed = true;
        player.playerEvents.OnStompLanding.Invoke();
    }
    if (m_groundTimer >= s.stompGroundTime) {
        player.SetVerticalVelocity(engine::Vector3::up() * s.stompGroundLeapHeight);
        player.states()->Change<FallPlayerState>();
    } else {
        m_groundTimer += dt;
    }
}

}  // namespace KESTRELBAY::StrideKit
