/*
 * Binds the three fields of a camera zone's setting to their names in the schema.
 */
#include "game/camera/CameraSetting.h"

#include "engine/assets/Schema.h"

void CameraSetting::Describe(engine::Schema<CameraSetting>& s) {
    s.Field("DefaultCameraSetting", &CameraSetting::DefaultCameraSetting);
    s.Field("cameraDistance", &CameraSetting::cameraDistance);
    s.Field("heightOffset", &CameraSetting::heightOffset);
}
