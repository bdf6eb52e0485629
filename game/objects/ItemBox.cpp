/*
 * A bump from below drives the box: OnEntityContact checks it, Collect hands out the item at
 * m_index and moves the index on, and the call that passes the last entry also disables the box.
 * Start prepares the items beforehand, so those that are not hidden stay inactive until their
 * turn.
 */
#include "game/objects/ItemBox.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void ItemBox::Start() {
    m_collider.Reset(GetComponent<engine::BoxCollider>());
    InitializeCollectables();
}

void ItemBox::InitializeCollectables() {
    for (const auto& item : collectables) {
        if (!item) continue;
        // A hidden item can only come out of the box; any other is shown when handed out.
        if (item->hidden) item->collectOnContact = false;
        else item->sceneObject().SetActive(false);
    }
}

void ItemBox::OnEntityContact(Entity<>& entity) {
    auto* player = dynamic_cast<Player*>(&entity);
    if (!player || !m_collider || player->velocity.y <= 0) return;
    const engine::Bounds bounds = m_collider->bounds();
    // The player must be below the underside: with the centre at 3 and a half height of 0.5, under
    // 2.5.
    if (player->position().y < bounds.center.y - bounds.extents.y) Collect(*player);
}

void ItemBox::Collect(Player& player) {
    if (!m_enabled) return;
    const int count = static_cast<int>(collectables.size());
    if (m_index < count) {
        if (Collectable* item = collectables[static_cast<size_t>(m_index)].get()) {
            if (item->hidden) item->Collect(player);
            else item->sceneObject().SetActive(true);
        }
        // An empty slot uses up a bump too: the index moves on and onCollect fires with nothing
        // handed out.
        m_index = engine::Mathf::Clamp(m_index + 1, 0, count);
        onCollect.Invoke();
    }
    // With no collectables this is 0 == 0, so the first bump disables the box without onCollect.
    if (m_index == count) Disable();
}

void ItemBox::Disable() {
    if (!m_enabled) return;
    m_enabled = false;
    if (itemBoxRenderer) itemBoxRenderer->SetSharedMaterial(emptyItemBoxMaterial.get());
    onDisable.Invoke();
}

void ItemBox::Describe(engine::Schema<ItemBox>& s) {
    s.Field("collectables", &ItemBox::collectables);
    s.Field("itemBoxRenderer", &ItemBox::itemBoxRenderer);
    s.Field("emptyItemBoxMaterial", &ItemBox::emptyItemBoxMaterial);
    s.Event("onCollect", &ItemBox::onCollect);
    s.Event("onDisable", &ItemBox::onDisable);
    s.Operation("Disable", &ItemBox::Disable);
}

}  // namespace KESTRELBAY::StrideKit
