/*
 * Receives the player's transform through Player::playerReference and copies its z to this object
 * on each Update.
 */
#include "game/camera/FollowPlayer.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

void FollowPlayer::Describe(engine::Schema<FollowPlayer>& s) {
    (void)s;
}

void FollowPlayer::OnCreate() {
    KESTRELBAY::StrideKit::Player::playerReference.AddListener(this, &FollowPlayer::PlayerReference);
}

void FollowPlayer::OnDisable() {
    KESTRELBAY::StrideKit::Player::playerReference.RemoveListener(this, &FollowPlayer::PlayerReference);
}

void FollowPlayer::PlayerReference(engine::Transform& _playerReference) {
    playerTransform.Reset(&_playerReference);
}

void FollowPlayer::Update() {
    // With no player announced yet, the object stays where it was placed.
    if (!playerTransform) return;
    engine::Transform& self = transform();
    self.SetPosition({0, self.position().y, playerTransform->position().z});
}
