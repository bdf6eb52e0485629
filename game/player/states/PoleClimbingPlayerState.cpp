/*
 * Keeps the player at a fixed distance from a pole while the stick moves it around and along it.
 * Entry stops all motion and records the distance; each step turns the player to the pole, sets
 * velocities from the stick, and finally puts the position back at that distance. A jump, the
 * ground or the loss of the pole ends the climb.
 */
#include "game/player/states/PoleClimbingPlayerState.h"

#include "game/objects/Pole.h"
#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/IdlePlayerState.h"

namespace KESTRELBAY::StrideKit {

namespace {

engine::Vector3 SkinOffset(const Player& player) {
    return player.transform().rotation() * player.stats()->current()->poleClimbSkinOffset;
}

}  // namespace

void PoleClimbingPlayerState::OnContact(Player&, engine::Collider&) {}

void PoleClimbingPlayerState::OnEnter(Player& player) {
    player.velocity = engine::Vector3::zero();
    // Reset first, so that an entry without a pole does not keep the distance of an earlier grab.
    m_collisionRadius = 0;
    // Called for the distance it writes to its second argument; the returned direction is not
    // needed yet.
    if (const Pole* pole = player.pole()) pole->GetDirectionToPole(player.transform(), m_collisionRadius);
    if (player.skin) player.skin->SetPosition(player.skin->position() + SkinOffset(player));
}

void PoleClimbingPlayerState::OnExit(Player& player) {
    if (player.skin) player.skin->SetPosition(player.skin->position() - SkinOffset(player));
}

void PoleClimbingPlayerState::OnStep(Player& player) {
    const Pole* pole = player.pole();
    // The pole was removed from under the player's hands.
    if (!pole) {
        player.states()->Change<FallPlayerState>();
        return;
    }
    const PlayerStats& s = *player.stats()->current();
    engine::Transform& t = player.transform();
    const engine::Vector3 d = pole->GetDirectionToPole(t);
    const engine::Vector3 input = player.inputs()->GetMovementDirection();
    player.FaceDirection(d);
    // The right axis is read after the turn towards the pole, so the motion runs sideways around
    // it. The position correction at the end brings it back onto the circle.
    player.SetLateralVelocity(t.right() * input.x * s.climbRotationSpeed);
    // The vertical speed is set anew in each step and no gravity is applied here, so a centred
    // stick holds the player in place.
    if (input.z > 0) player.SetVerticalVelocity(engine::Vector3::up() * s.climbUpSpeed);
    else if (input.z < 0) player.SetVerticalVelocity(engine::Vector3::down() * s.climbDownSpeed);
    else player.SetVerticalVelocity(engine::Vector3::zero());

    if (player.inputs()->GetJumpDown()) {
        player.FaceDirection(-d);
        // The direction d points to the pole, so both the new facing and the jump use its
        // opposite.
        player.DirectionalJump(-d, s.poleJumpHeight, s.poleJumpDistance);
        player.states()->Change<FallPlayerState>();
    }
    if (player.isGrounded()) player.states()->Change<IdlePlayerState>();

    // Every step, the jumping and landing one too: at the grab distance from the axis, on the side it
    // faces from, within the pole's length.
    const engine::Vector3 axis = pole->center();
    // For an axis at x 5, a direction of (1,0,0) and a distance of 0.5, the player is put at x
    // 4.5; the height is still its own.
    const engine::Vector3 p = engine::Vector3{axis.x, t.position().y, axis.z} - d * m_collisionRadius;
    // The margin goes from the player's position to the capsule's top: a height of 2 with the
    // centre at 0.1 gives 1.1.
    t.SetPosition(pole->ClampPointToPoleHeight(p, player.height() * 0.5f + player.center().y));
}

}  // namespace KESTRELBAY::StrideKit
