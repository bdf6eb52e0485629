#pragma once
// A pressure panel: pressed by an entity standing on it (only the player, or only a stomping player,
// if so authored) or by a solid body resting on it. It stays on once pressed unless autoToggle is set,
// in which case it switches off in the first frame nothing presses it any more.

#include "game/entity/IEntityContact.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class Panel : public engine::Component, public IEntityContact {
public:
    bool autoToggle = false;
    bool requireStomp = false;
    bool requirePlayer = false;
    engine::Ref<engine::AudioClip> activateClip;
    engine::Ref<engine::AudioClip> deactivateClip;
    engine::Event<> OnActivate;
    engine::Event<> OnDeactivate;

    static void Describe(engine::Schema<Panel>& s);

    bool activated() const { return m_activated; }

    void OnEntityContact(Entity<void>& entity) override;
    virtual void Activate();
    virtual void Deactivate();

    void OnCollisionStay(const engine::Collision& collision) override;

protected:
    void Start() override;
    void Update() override;

private:
    bool Presses(const engine::Collider* activator, const engine::Bounds& test) const;

    engine::Ref<engine::Collider> m_collider;
    engine::Ref<engine::Collider> m_entityActivator;
    engine::Ref<engine::Collider> m_otherActivator;
    engine::Ref<engine::AudioSource> m_audio;
    bool m_activated = false;
};

}  // namespace KESTRELBAY::StrideKit
