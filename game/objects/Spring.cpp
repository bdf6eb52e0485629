#include "game/objects/Spring.h"

#include "engine/assets/Schema.h"

#include "game/entity/StateClassRegistry.h"
#include "game/misc/GameTags.h"
#include "game/player/Player.h"

#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

namespace {

// The fall state by its authored name: a spring needs the player's state machine, not the state class.
StateType FallState() {
    static const StateClassInfo* info = nullptr;
    if (!info) info = StateClasses::Find("KESTRELBAY.StrideKit.FallPlayerState");
    return StateType(info);
}

}  // namespace

void Spring::Start() {
    sceneObject().SetTag(GameTags::Spring);
    m_collider.Reset(GetComponent<engine::Collider>());
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    m_audio.Reset(audio ? audio : &sceneObject().AddComponent<engine::AudioSource>());
}

void Spring::OnEntityContact(Entity<>& entity) {
    auto* player = dynamic_cast<Player*>(&entity);
    if (!player || !player->isAlive() || !m_collider) return;
    // Only from above: a player jumping up into the spring from below goes on.
    if (!player->IsPointUnderStep(m_collider->bounds().max())) return;
    ApplyForce(*player);
    player->ResetJumps();
    if (const StateType fall = FallState(); fall && player->states()) player->states()->Change(fall);
}

void Spring::ApplyForce(Player& player) {
    if (player.velocity.y > 0) return;
    if (m_audio && clip) m_audio->PlayOneShot(clip.get());
    player.SetVerticalVelocity(engine::Vector3::up() * force);
}

void Spring::Describe(engine::Schema<Spring>& s) {
    s.Field("force", &Spring::force);
    s.Field("clip", &Spring::clip);
}

}  // namespace KESTRELBAY::StrideKit
