#pragma once
// A solid box that hands out its collectables one per bump from below, in order, and then shows itself
// empty. A hidden item rises out of the box and vanishes; any other item is switched on where it was
// placed and starts its own life there (bursting out under physics, ghosting first).

#include "game/entity/IEntityContact.h"
#include "game/objects/Collectable.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class Player;

class ItemBox : public engine::Component, public IEntityContact {
public:
    std::vector<engine::Ref<Collectable>> collectables;  // handed out in this order
    engine::Ref<engine::MeshRenderer> itemBoxRenderer;
    engine::Ref<engine::Material> emptyItemBoxMaterial;  // put on the mesh once the box is empty
    engine::Event<> onCollect;                           // each time an item is handed out
    engine::Event<> onDisable;                           // once, when the box becomes empty

    static void Describe(engine::Schema<ItemBox>& s);

    int index() const { return m_index; }
    bool isEnabled() const { return m_enabled; }

    // A player jumping into the box from below.
    void OnEntityContact(Entity<void>& entity) override;
    virtual void InitializeCollectables();
    virtual void Collect(Player& player);
    virtual void Disable();

protected:
    void Start() override;

private:
    int m_index = 0;
    bool m_enabled = true;
    engine::Ref<engine::BoxCollider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
