/*
 * Contacts only remember a collider; whether the panel is pressed is decided in Update.
 * OnEntityContact keeps the controller of an accepted entity, OnCollisionStay keeps the collider
 * of another body, and Update tests both against a slightly enlarged box. While either overlaps
 * it, Activate is called each frame but acts only on a change of state.
 */
#include "game/objects/Panel.h"

#include "engine/assets/Schema.h"

#include "game/entity/Entity.h"
#include "game/misc/GameTags.h"
#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/StompPlayerState.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

namespace KESTRELBAY::StrideKit {

void Panel::Describe(engine::Schema<Panel>& s) {
    s.Field("autoToggle", &Panel::autoToggle);
    s.Field("requireStomp", &Panel::requireStomp);
    s.Field("requirePlayer", &Panel::requirePlayer);
    s.Field("activateClip", &Panel::activateClip);
    s.Field("deactivateClip", &Panel::deactivateClip);
    s.Event("OnActivate", &Panel::OnActivate);
    s.Event("OnDeactivate", &Panel::OnDeactivate);
    s.Operation("Activate", &Panel::Activate);
    s.Operation("Deactivate", &Panel::Deactivate);
}

void Panel::Start() {
    sceneObject().SetTag(GameTags::Panel);
    m_collider.Reset(GetComponent<engine::Collider>());
    m_audio.Reset(GetComponent<engine::AudioSource>());
}

void Panel::OnEntityContact(Entity<>& entity) {
    if (!m_collider || entity.velocity.y > 0 || !entity.IsPointUnderStep(m_collider->bounds().max())) return;
    auto* player = dynamic_cast<Player*>(&entity);
    if (requirePlayer && !player) return;
    // The stomp is needed only at the moment of contact. The controller is remembered from then
    // on, so the player keeps the panel pressed in any later state.
    if (requireStomp && !(player && player->states() && player->states()->IsCurrentOfType<StompPlayerState>())) return;
    m_entityActivator.Reset(entity.controller());
}

void Panel::OnCollisionStay(const engine::Collision& collision) {
    if (requirePlayer || requireStomp || !collision.collider) return;
    // A player's collider is left to OnEntityContact, which checks height and vertical speed
    // first.
    if (!collision.collider->CompareTag(GameTags::Player)) m_otherActivator.Reset(collision.collider);
}

bool Panel::Presses(const engine::Collider* activator, const engine::Bounds& test) const {
    return activator && activator->enabled() && activator->bounds().Intersects(test);
}

void Panel::Update() {
    if (!m_collider || (!m_entityActivator && !m_otherActivator)) return;
    // The panel's box, grown upwards just past contact distance: what rests on it touches this.
    engine::Bounds test = m_collider->bounds();
    // Extents are half sizes, so the top rises by the whole amount added: a contact offset of 0.01
    // gives 0.055.
    test.extents.y += (engine::Physics::defaultContactOffset + 0.1f) * 0.5f;
    if (Presses(m_entityActivator.get(), test) || Presses(m_otherActivator.get(), test)) {
        Activate();
        return;
    }
    // Forgetting both makes Update return early until a new contact comes in.
    m_entityActivator.Reset();
    m_otherActivator.Reset();
    if (autoToggle) Deactivate();
}

void Panel::Activate() {
    if (m_activated) return;
    if (m_audio && activateClip) m_audio->PlayOneShot(activateClip.get());
    // Set before the event, so a listener that calls Activate again returns at once.
    m_activated = true;
    OnActivate.Invoke();
}

void Panel::Deactivate() {
    if (!m_activated) return;
    if (m_audio && deactivateClip) m_audio->PlayOneShot(deactivateClip.get());
    m_activated = false;
    OnDeactivate.Invoke();
}

}  // namespace KESTRELBAY::StrideKit
