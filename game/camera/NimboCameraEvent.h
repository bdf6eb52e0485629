#pragma once
// A settings asset that carries a camera-setting event, so that zones and cameras in a level meet
// through one shared asset instead of knowing each other.
//
//   {"type": "NimboCameraEvent", "Description": "Events description"}

#include "game/camera/CameraSetting.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

#include <string>

class NimboCameraEvent : public engine::Asset {
public:
    engine::Event<CameraSetting> CameraEvent;
    std::string Description = "Events description";  // a note for designers

    static void Describe(engine::Schema<NimboCameraEvent>& s);

    // Raises CameraEvent; with nobody listening it only says so in the log.
    void InvokeEvent(CameraSetting camSetting);
};
