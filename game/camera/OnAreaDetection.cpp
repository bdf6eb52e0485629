#include "game/camera/OnAreaDetection.h"

#include "engine/core/Log.h"

void OnAreaDetection::InvokeCameraEvent(CameraSetting camSetting) {
    if (!CameraEvent.HasListeners()) {
        engine::Log::Info("Does not have listner");
        return;
    }
    CameraEvent.Invoke(camSetting);
}

ENGINE_REGISTER_ASSET(OnAreaDetection, "OnAreaDetection")
