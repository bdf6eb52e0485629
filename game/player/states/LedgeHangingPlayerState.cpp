/*
 * Holds the player on a ledge by casting for the wall ahead and the ledge top in every step; if
 * either is missed, the player falls. The hits decide facing, sideways speed and position, and
 * only then are release, jump and climb read. The keep-parent flag carries the step's choice of a
 * climb over to exit, so it must be set before the state change.
 */
#include "game/player/states/LedgeHangingPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/LedgeClimbingPlayerState.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

namespace KESTRELBAY::StrideKit {

namespace {

// Turns the offset stat by the rotation the player has at the moment of the call; entry adds the
// result to the skin and exit takes it off.
engine::Vector3 SkinOffset(const Player& player) {
    return player.transform().rotation() * player.stats()->current()->ledgeHangingSkinOffset;
}

}  // namespace

void LedgeHangingPlayerState::OnContact(Player&, engine::Collider&) {}

void LedgeHangingPlayerState::OnEnter(Player& player) {
    // Cleared on each entry, so a climb out of an earlier hang does not keep the parent after this
    // one.
    m_keepParent = false;
    if (player.skin) player.skin->SetPosition(player.skin->position() + SkinOffset(player));
}

void LedgeHangingPlayerState::OnExit(Player& player) {
    // The climb works out its targets in the parent's frame, so the parent has to survive that one
    // change; other exits detach the player.
    if (!m_keepParent) player.transform().SetParent(nullptr);
    if (player.skin) player.skin->SetPosition(player.skin->position() - SkinOffset(player));
}

void LedgeHangingPlayerState::OnStep(Player& player) {
    const PlayerStats& s = *player.stats()->current();
    engine::Transform& t = player.transform();
    const float height = player.height(), radius = player.radius();
    constexpr auto k_ignoreTriggers = engine::QueryTriggerInteraction::Ignore;

    // The wall, just below the top of the capsule, and the ledge top above and in front of it.
    const engine::Vector3 sideOrigin =
        player.position() + engine::Vector3::up() * height * 0.5f + engine::Vector3::down() * s.ledgeSideHeightOffset;
    engine::RaycastHit side, top;
    // With a height of 2 and a side offset of 0.2, the cast starts 0.8 above the player's
    // position. The radius is added to the reach, so the stat counts from the capsule's surface
    // rather than its axis.
    const bool wall = engine::Physics::SphereCast(sideOrigin, s.ledgeSideCollisionRadius, t.forward(), side,
                                                  radius + s.ledgeSideMaxDistance, s.ledgeHangingLayers, k_ignoreTriggers);
    // Looks down from above and in front of the capsule's top, for one capsule height. It is
    // skipped when no wall was hit, so the hit data may be used only after the test below has
    // passed.
    const bool ledge =
        wall && engine::Physics::Raycast(player.position() + engine::Vector3::up() * (height * 0.5f + s.ledgeMaxDownwardDistance) +
                                             t.forward() * (radius + s.ledgeMaxForwardDistance),
                                         engine::Vector3::down(), top, height, s.ledgeHangingLayers, k_ignoreTriggers);
    if (!wall || !ledge) {
        player.states()->Change<FallPlayerState>();
        return;
    }

    const engine::Vector3 input = player.inputs()->GetMovementDirection();
    // A centred stick counts as right, which only picks the side to probe: the speed is multiplied
    // by input.x and stays zero.
    const float sideSign = input.x >= 0 ? 1.0f : -1.0f;
    engine::Vector3 n{side.normal.x, 0, side.normal.z};
    // Dropping the vertical part keeps the player upright on a sloping wall. The length test
    // avoids normalizing a vector of almost no length.
    n = n.magnitude() > 0.00001f ? n.normalized() : engine::Vector3::zero();
    player.FaceDirection(-n);

    // Sideways only while the wall goes on that way.
    engine::RaycastHit edge;
    // Probes the wall one radius to the side the stick points to, so the player stops before the
    // capsule's centre reaches the wall's end.
    const bool wallContinues = engine::Physics::Raycast(sideOrigin + t.right() * sideSign * radius, -n, edge,
                                                        radius + s.ledgeSideMaxDistance, s.ledgeHangingLayers,
                                                        k_ignoreTriggers);
    player.SetLateralVelocity(wallContinues ? t.right() * input.x * s.ledgeMovementSpeed : engine::Vector3::zero());

    // The capsule's front against the wall, its top level with the ledge top.
    t.SetPosition(engine::Vector3{side.point.x, top.point.y - height * 0.5f, side.point.z} + n * radius - player.center());

    // The order sets the priority when several inputs arrive in one frame: release beats jump, and
    // jump beats the climb.
    if (player.inputs()->GetReleaseLedgeDown()) {
        // The normal points away from the wall, so the player lets go with its back to it.
        player.FaceDirection(n);
        player.states()->Change<FallPlayerState>();
    } else if (player.inputs()->GetJumpDown()) {
        player.Jump(s.maxJumpHeight);
        player.states()->Change<FallPlayerState>();
    } else if (input.z > 0 && s.canClimbLedges && top.collider &&
               (s.ledgeClimbingLayers & (1u << top.collider->sceneObject().layer())) != 0) {
        // The climb needs the ledge's layer bit in the mask: layer 3 tests the value 8. The flag
        // comes before the change because exit reads it.
        m_keepParent = true;
        player.states()->Change<LedgeClimbingPlayerState>();
        player.playerEvents.OnLedgeClimbing.Invoke();
    }
}

}  // namespace KESTRELBAY::StrideKit
