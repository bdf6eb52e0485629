/*
 * Hands a camera setting to the listeners of CameraEvent, or logs a line if there are none, and
 * registers the event and its note with the schema.
 */
#include "game/camera/NimboCameraEvent.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"

void NimboCameraEvent::InvokeEvent(CameraSetting camSetting) {
    if (!CameraEvent.HasListeners()) {
        engine::Log::Info("Does not have listner");
        return;
    }
    CameraEvent.Invoke(camSetting);
}

void NimboCameraEvent::Describe(engine::Schema<NimboCameraEvent>& s) {
    s.Event("CameraEvent", &NimboCameraEvent::CameraEvent);
    s.Field("Description", &NimboCameraEvent::Description);
}
