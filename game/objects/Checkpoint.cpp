/*
 * OnCreate readies a sound source and a trigger; the player's entry then leads through
 * OnTriggerEnter to Activate, which moves the respawn point and tells listeners such as
 * CheckpointLook. Activate repeats the m_activated test because it can also be called directly.
 */
#include "game/objects/Checkpoint.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"
#include "game/player/Player.h"

#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void Checkpoint::Describe(engine::Schema<Checkpoint>& s) {
    s.Field("respawn", &Checkpoint::respawn);
    s.Field("clip", &Checkpoint::clip);
    s.Event("OnActivate", &Checkpoint::OnActivate);
    s.Operation("Activate", &Checkpoint::Activate);
}

void Checkpoint::OnCreate() {
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    m_audio.Reset(audio ? audio : &sceneObject().AddComponent<engine::AudioSource>());
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
}

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
    if (m_activated || !other.CompareTag(GameTags::Player)) return;
    if (auto* player = other.GetComponent<Player>()) Activate(*player);
}

void Checkpoint::Activate(Player& player) {
    if (m_activated) return;
    // Raised before the event, so a listener that calls Activate again changes nothing.
    m_activated = true;
    if (m_audio && clip) m_audio->PlayOneShot(clip.get());
    // Without an authored respawn point the checkpoint itself is one.
    const engine::Transform& at = respawn ? *respawn : transform();
    // The respawn point moves before OnActivate, so listeners already find the new one in place.
    player.SetRespawn(at.position(), at.rotation());
    OnActivate.Invoke();
}

}  // namespace KESTRELBAY::StrideKit
