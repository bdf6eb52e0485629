/*
 * Opens a scene by three routes that meet in Load: a delayed call set up in Start, a key press
 * noticed in Update, and the operation that Describe exposes to authored events.
 */
#include "game/misc/SceneLink.h"

#include "engine/assets/Schema.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace KESTRELBAY::StrideKit {

void SceneLink::Start() {
    if (!key.empty()) {
        m_key = engine::Keyboard::FindKey(key);
        if (!m_key) engine::Log::Warning("SceneLink on " + sceneObject().name() + ": no key named \"" + key + "\"");
    }
    // A delay of 0 still schedules the load; a negative one schedules nothing.
    if (delay >= 0) Invoke("Load", delay);
}

void SceneLink::Update() {
    if (!m_key) return;
    const bool down = engine::InputSystem::Get().keyboard().IsDown(*m_key);
    if (down && !m_wasDown) Load();
    // Remembering the last state makes a held key count once, on the frame it goes down.
    m_wasDown = down;
}

void SceneLink::Load() {
    // An empty scene name returns before m_loading is set, so a later call can still load.
    if (m_loading || scene.empty()) return;
    m_loading = true;
    engine::Runtime::Current().sceneManager().LoadScene(scene);
}

void SceneLink::Describe(engine::Schema<SceneLink>& s) {
    s.Field("scene", &SceneLink::scene);
    s.Field("delay", &SceneLink::delay);
    s.Field("key", &SceneLink::key);
    s.Operation("Load", &SceneLink::Load);
}

}  // namespace KESTRELBAY::StrideKit
