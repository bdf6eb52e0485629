#include "game/presentation/PlayerSpinTrail.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"
#include "game/player/states/SpinPlayerState.h"

#include "engine/math/Vector3.h"

namespace KESTRELBAY::StrideKit {

void PlayerSpinTrail::Describe(engine::Schema<PlayerSpinTrail>& s) { s.Field("hand", &PlayerSpinTrail::hand); }

void PlayerSpinTrail::Start() {
    InitializeTrail();
    InitializeTransform();
    InitializePlayer();
}

void PlayerSpinTrail::InitializeTrail() {
    m_trail.Reset(GetComponent<engine::TrailRenderer>());
    // Switched by its emission rather than by enabling the component: the ribbon then fades out after a
    // spin instead of vanishing, and turning it on and off costs the frame nothing.
    if (!m_trail) return;
    m_trail->emitting = false;
    // The emission is the switch from here on: a trail authored switched off would never show.
    m_trail->SetEnabled(true);
}

void PlayerSpinTrail::InitializeTransform() {
    if (!hand) return;
    transform().SetParent(hand.get());
    transform().SetLocalPosition(engine::Vector3::zero());
}

void PlayerSpinTrail::InitializePlayer() {
    m_player.Reset(GetComponentInParent<Player>());
    if (m_player && m_player->states())
        m_player->states()->events.onChange.AddListener(this, &PlayerSpinTrail::HandleActive);
}

void PlayerSpinTrail::HandleActive() {
    if (!m_trail || !m_player) return;
    const bool spinning = m_player->states()->IsCurrentOfType<SpinPlayerState>();
    // A fresh ribbon each spin, not one stretched from where the last spin ended.
    if (spinning && !m_trail->emitting) m_trail->Clear();
    m_trail->emitting = spinning;
}

}  // namespace KESTRELBAY::StrideKit
