#include "game/camera/NimboCameraEvent.h"

#include "engine/core/Log.h"

void NimboCameraEvent::InvokeEvent(CameraSetting camSetting) {
    if (!CameraEvent.HasListeners()) {
        engine::Log::Info("Does not have listner");
        return;
    }
    CameraEvent.Invoke(camSetting);
}

ENGINE_REGISTER_ASSET(NimboCameraEvent, "NimboCameraEvent")
