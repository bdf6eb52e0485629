/*
 * Flips a platform between two fixed rotations whenever Move is called, by the player's jump event
 * or an authored binding. Each call replaces the running flip with a new one that starts at the
 * current rotation.
 */
#include "game/objects/GridPlatform.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace KESTRELBAY::StrideKit {

void GridPlatform::Describe(engine::Schema<GridPlatform>& s) {
    s.Field("platform", &GridPlatform::platform);
    s.Field("rotationDuration", &GridPlatform::rotationDuration);
    s.Operation("Move", &GridPlatform::Move);
}

void GridPlatform::Start() {
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    if (Player* player = runtime ? runtime->FindFirstObjectOfType<Player>() : nullptr)
        player->playerEvents.OnJump.AddListener(this, &GridPlatform::Move);
}

void GridPlatform::Move() {
    if (m_routine) StopSequence(m_routine);
    m_routine = StartSequence(MoveRoutine());
}

engine::Sequence GridPlatform::MoveRoutine() {
    if (!platform) co_return;
    const engine::Quaternion from = platform->localRotation();
    const engine::Quaternion to = m_clockwise ? engine::Quaternion::Euler(0, 0, 180) : engine::Quaternion::identity();
    // Toggled before the first wait, so a Move that interrupts this flip already heads for the
    // opposite rotation.
    m_clockwise = !m_clockwise;
    float t = 0;
    while (t < rotationDuration) {
        t += engine::Time::deltaTime();
        // Checked again each frame, as the platform can go away between frames.
        if (!platform) co_return;
        // The last step may overshoot, for example 0.52 s of 0.5, so the ratio is capped at 1.
        platform->SetLocalRotation(engine::Quaternion::Lerp(from, to, engine::Mathf::Min(t / rotationDuration, 1.0f)));
        co_await engine::NextFrame{};
    }
    // With a duration of 0 the loop never runs and this line alone does the flip.
    if (platform) platform->SetLocalRotation(to);
    m_routine = 0;
}

}  // namespace KESTRELBAY::StrideKit
