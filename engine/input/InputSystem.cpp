#include "engine/input/InputSystem.h"

#include "engine/input/InputActionAsset.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/Replay.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiInput.h"

#include <algorithm>

namespace engine {

namespace {
// One runtime at a time, and the runtime owns the system: it clears this when it goes.
InputSystem* g_system = nullptr;
}  // namespace

InputSystem& InputSystem::Get() {
    if (!g_system) Runtime::Current().AdoptSubsystem(std::make_unique<InputSystem>(Token{}));
    return *g_system;
}

InputSystem* InputSystem::TryGet() { return g_system; }

InputSystem::InputSystem(Token) {
    m_assets.reserve(8);
    g_system = this;
}

InputSystem::~InputSystem() {
    if (g_system == this) g_system = nullptr;
}

Replay& InputSystem::StartReplay(std::unique_ptr<Replay> replay) {
    m_replay = std::move(replay);
    return *m_replay;
}

void InputSystem::StopReplay() { m_replay.reset(); }

void InputSystem::Register(InputActionAsset& asset) {
    if (std::find(m_assets.begin(), m_assets.end(), &asset) == m_assets.end()) m_assets.push_back(&asset);
}

void InputSystem::Unregister(InputActionAsset& asset) { std::erase(m_assets, &asset); }

void InputSystem::PollInput() {
    m_mouse.BeginPoll();
    if (m_replay) m_replay->Advance();
    for (InputActionAsset* a : m_assets) a->Poll(*this);
    // A recorded click lands where a pointer at that spot of the screen would.
    Vector2 at;
    if (m_replay && m_replay->ClickThisFrame(at))
        UiInput::Click({at.x * static_cast<float>(Screen::width()), (1.f - at.y) * static_cast<float>(Screen::height())});
    if (m_recorder) m_recorder->Capture();
    m_keyboard.EndPoll();
    m_mouse.EndPoll();
    for (auto& g : m_gamepads) g.EndPoll();
    m_touch.EndPoll();
}

}  // namespace engine
