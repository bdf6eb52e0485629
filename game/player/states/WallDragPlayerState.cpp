/*
 * Entering stops the player and turns its back to the wall, and each step relies on that facing:
 * backwards finds the wall, forwards is the way to jump. The model is shifted by an offset on
 * entry and shifted back on exit.
 */
#include "game/player/states/WallDragPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/IdlePlayerState.h"

#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

namespace {

// Uses the rotation at the time of the call, so the shifts on entry and exit cancel out only if
// rotation and offset are the same both times.
engine::Vector3 SkinOffset(const Player& player) {
    return player.transform().rotation() * player.stats()->current()->wallDragSkinOffset;
}

}  // namespace

void WallDragPlayerState::OnContact(Player&, engine::Collider&) {}

void WallDragPlayerState::OnEnter(Player& player) {
    player.velocity = engine::Vector3::zero();
    engine::Vector3 w = player.lastWallNormal();
    w.y = 0;
    // A normal of (0.6, 0.8, 0) is flattened to (0.6, 0, 0) and becomes (1, 0, 0); a vertical one
    // becomes zero.
    w = w.magnitude() > 0.00001f ? w.normalized() : engine::Vector3::zero();
    // Back to the wall.
    player.FaceDirection(w);
    // Must follow the turn, because the offset depends on the new rotation.
    if (player.skin) player.skin->SetPosition(player.skin->position() + SkinOffset(player));
}

void WallDragPlayerState::OnExit(Player& player) {
    if (player.skin) player.skin->SetPosition(player.skin->position() - SkinOffset(player));
}

void WallDragPlayerState::OnStep(Player& player) {
    const PlayerStats& s = *player.stats()->current();
    // Its own light gravity, uncapped.
    player.velocity.y -= s.wallDragGravity * engine::Time::deltaTime();
    if (player.isGrounded()) {
        player.states()->Change<IdlePlayerState>();
        return;
    }
    if (!player.CapsuleCast(-player.transform().forward(), player.radius())) {
        // The wall has ended: idle hands over to the fall on its next step.
        player.states()->Change<IdlePlayerState>();
        return;
    }
    if (player.inputs()->GetJumpDown()) {
        player.DirectionalJump(player.transform().forward(), s.wallJumpHeight, s.wallJumpDistance);
        player.states()->Change<FallPlayerState>();
    }
}

}  // namespace KESTRELBAY::StrideKit
