#pragma once
// Whether the game runs on a touch screen that should show the on-screen controls by default: in the
// browser, a device whose page reports touch points (phones, tablets). On the desktop the controls
// are a setting (--touch, the settings screen), so this says false there.

namespace engine {

class TouchScreen {
public:
    static bool Present();
};

}  // namespace engine
