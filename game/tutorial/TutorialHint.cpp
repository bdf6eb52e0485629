/*
 * Places a hint panel above the player and turns it to match the main camera. OnEnable fills the
 * label and finds the player, then Place runs there and again in LateUpdate.
 */
#include "game/tutorial/TutorialHint.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

void TutorialHint::Describe(engine::Schema<TutorialHint>& s) {
    s.Field("text", &TutorialHint::text);
    s.Field("label", &TutorialHint::label);
    s.Field("offset", &TutorialHint::offset);
    s.Field("followPlayer", &TutorialHint::followPlayer);
}

void TutorialHint::OnEnable() {
    if (label) label->text = text;
    // The search runs again on a later enable as long as no player was found; until then Place
    // only turns the panel.
    if (!m_player)
        if (engine::Runtime* rt = engine::Runtime::TryCurrent())
            if (auto* player = rt->FindFirstObjectOfType<KESTRELBAY::StrideKit::Player>()) m_player.Reset(&player->transform());
    Place();
}

void TutorialHint::LateUpdate() {
    Place();
}

void TutorialHint::Place() {
    if (followPlayer && m_player) transform().SetPosition(m_player->position() + offset);
    // The panel's face looks along its forward; turned like the camera it reads the right way round.
    if (engine::Camera* camera = engine::Camera::main()) transform().SetRotation(camera->transform().rotation());
}
