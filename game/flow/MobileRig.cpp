/*
 * Shows or hides the touch controls by switching all the rig's direct children together. The
 * wanted state comes from two process-wide flags and a stored preference, and is read when the rig
 * is enabled or CheckEnable is called.
 */
#include "game/flow/MobileRig.h"

#include "engine/assets/Schema.h"

#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

namespace {
bool s_forced = false;
bool s_touchScreen = false;
}

bool MobileRig::TouchControlsWanted() { return s_forced || PreferenceOn(); }
// The touch-screen flag only supplies the default: a stored 0 keeps the controls off even on a
// touch screen.
bool MobileRig::PreferenceOn() { return engine::Preferences::GetInt(k_preference, s_touchScreen ? 1 : 0) == 1; }
// The setters only store the value; a rig already enabled follows it at its next CheckEnable.
void MobileRig::SetForced(bool forced) { s_forced = forced; }
void MobileRig::SetTouchScreen(bool touchScreen) { s_touchScreen = touchScreen; }
void MobileRig::SetPreference(bool on) { engine::Preferences::SetInt(k_preference, on ? 1 : 0); }

void MobileRig::OnEnable() { CheckEnable(); }

void MobileRig::CheckEnable() { EnableRig(TouchControlsWanted()); }

void MobileRig::EnableRig(bool value) {
    std::vector<engine::Transform*> children = transform().children();
    for (engine::Transform* child : children) child->sceneObject().SetActive(value);
    // Hidden controls hold nothing down.
    if (!value)
        if (engine::InputSystem* input = engine::InputSystem::TryGet()) input->touch().ReleaseAll();
}

void MobileRig::Describe(engine::Schema<MobileRig>& s) {
    s.Operation("CheckEnable", &MobileRig::CheckEnable);
    s.Operation("EnableRig", &MobileRig::EnableRig);
}

}  // namespace KESTRELBAY::StrideKit
