#pragma once
// A trail on the player's hand, laid only while the player spins. It sits on the trail object, which
// moves itself under the hand before the first frame.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/TrailRenderer.h"

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerSpinTrail : public engine::Component {
public:
    engine::Ref<engine::Transform> hand;

    static void Describe(engine::Schema<PlayerSpinTrail>& s);

    virtual void InitializeTrail();
    virtual void InitializeTransform();
    virtual void InitializePlayer();
    virtual void HandleActive();

    engine::TrailRenderer* trail() const { return m_trail.get(); }

protected:
    void Start() override;

    engine::Ref<Player> m_player;
    engine::Ref<engine::TrailRenderer> m_trail;
};

}  // namespace KESTRELBAY::StrideKit
