/*
 * Raises the CameraEvent declared in this class, so a listener added to the inherited event of
 * that name is not called by InvokeCameraEvent.
 */
#include "game/camera/OnAreaDetection.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"

void OnAreaDetection::InvokeCameraEvent(CameraSetting camSetting) {
    if (!CameraEvent.HasListeners()) {
        engine::Log::Info("Does not have listner");
        return;
    }
    CameraEvent.Invoke(camSetting);
}

void OnAreaDetection::Describe(engine::Schema<OnAreaDetection>& s) {
    s.Base<NimboCameraEvent>();
    s.Event("CameraEvent", &OnAreaDetection::CameraEvent);
}
