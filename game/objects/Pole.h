#pragma once
// A pole the player grabs and climbs. The climbing state keeps the player at its grab distance from the
// axis and within the pole's height; the pole's capsule collider gives both.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CapsuleCollider.h"

namespace KESTRELBAY::StrideKit {

class Pole : public engine::Component {
public:
    static void Describe(engine::Schema<Pole>& s);

    // The capsule collider on the same object, found at creation.
    engine::CapsuleCollider* collider() const { return m_collider.get(); }
    // The capsule's radius (0 without a collider).
    float radius() const;
    // The object's world position.
    engine::Vector3 center() const { return transform().position(); }

    // Horizontal unit direction from `other` to the pole axis (zero when `other` is on the axis).
    engine::Vector3 GetDirectionToPole(const engine::Transform& other) const;
    // The same, with the horizontal distance to the axis.
    engine::Vector3 GetDirectionToPole(const engine::Transform& other, float& distance) const;
    // x and z kept; y held within the collider's world height less `offset` at both ends.
    engine::Vector3 ClampPointToPoleHeight(engine::Vector3 point, float offset) const;

protected:
    void OnCreate() override;

private:
    engine::Ref<engine::CapsuleCollider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
