/*
 * Moves an entering player in a fixed order: position at the exit, then facing, then the step
 * forward and the lateral velocity, which both follow the facing just chosen. Start looks up the
 * collider and camera once, and adds an audio source if the object has none.
 */
#include "game/objects/Portal.h"

#include "engine/assets/Schema.h"

#include "game/camera/PlayerCamera.h"
#include "game/objects/Flash.h"
#include "game/player/Player.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void Portal::Start() {
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    m_audio.Reset(audio ? audio : &sceneObject().AddComponent<engine::AudioSource>());
    if (engine::Runtime* runtime = engine::Runtime::TryCurrent()) m_camera.Reset(runtime->FindFirstObjectOfType<PlayerCamera>());
}

void Portal::OnTriggerEnter(engine::Collider& other) {
    if (!exit) return;
    auto* player = other.GetComponent<Player>();
    if (!player) return;
    engine::Transform& t = player->transform();

    // With the player at 1.5, this portal at 1 and the exit at 4, h is 0.5 and the player is put
    // at 4.5.
    const float h = player->unsizedPosition().y - position().y;
    t.SetPosition(exit->position() + engine::Vector3::up() * h);

    // This facing stands without steering input, since a zero direction gives a dot product of 0.
    const engine::Vector3 exitForward = exit->forward();
    player->FaceDirection(exitForward);
    if (m_camera) m_camera->Reset();
    // Steering back towards the entry comes out facing away from the exit's front.
    if (PlayerInputManager* inputs = player->inputs())
        if (engine::Vector3::Dot(inputs->GetMovementCameraDirection(), exitForward) < 0) player->FaceDirection(-exitForward);

    // The exit's own exitOffset counts, not this portal's. Too small a value leaves the player
    // touching the exit's trigger, which may send the player on again.
    t.SetPosition(t.position() + t.forward() * exit->exitOffset);
    player->SetLateralVelocity(t.forward() * player->lateralVelocity().magnitude());

    if (useFlash)
        if (Flash* flash = Flash::instance()) flash->Trigger(flash->duration, flash->fadeDuration);
    if (m_audio && teleportClip) m_audio->PlayOneShot(teleportClip.get());
}

void Portal::Describe(engine::Schema<Portal>& s) {
    s.Field("useFlash", &Portal::useFlash);
    s.Field("exit", &Portal::exit);
    s.Field("exitOffset", &Portal::exitOffset);
    s.Field("teleportClip", &Portal::teleportClip);
}

}  // namespace KESTRELBAY::StrideKit
