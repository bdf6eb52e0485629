#pragma once
// The camera-zone event asset of a level: the zones raise its own CameraEvent (which hides the one it
// inherits) and the follow camera listens to it.
//
//   {"type": "OnAreaDetection", "Description": "Camera zones of level 1"}

#include "game/camera/CameraSetting.h"
#include "game/camera/NimboCameraEvent.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

class OnAreaDetection : public NimboCameraEvent {
public:
    engine::Event<CameraSetting> CameraEvent;

    static void Describe(engine::Schema<OnAreaDetection>& s);

    // Raises this asset's CameraEvent; with nobody listening it only says so in the log.
    void InvokeCameraEvent(CameraSetting camSetting);
};
