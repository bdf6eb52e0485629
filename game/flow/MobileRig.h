#pragma once
// The on-screen touch controls: every direct child of the rig is shown or hidden together. When
// enabled, the rig follows the touch-controls setting (the preference "TouchControls", or --touch);
// on a touch screen the setting is on until the player turns it off.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace KESTRELBAY::StrideKit {

class MobileRig : public engine::Component {
public:
    static constexpr const char* k_preference = "TouchControls";

    static void Describe(engine::Schema<MobileRig>& s);

    virtual void CheckEnable();
    virtual void EnableRig(bool value);

    // The setting: forced on by the command line, otherwise the stored preference (off by default,
    // on by default on a touch screen).
    static bool TouchControlsWanted();
    // The stored preference, or its default.
    static bool PreferenceOn();
    static void SetForced(bool forced);
    static void SetTouchScreen(bool touchScreen);
    static void SetPreference(bool on);

protected:
    void OnEnable() override;
};

}  // namespace KESTRELBAY::StrideKit
