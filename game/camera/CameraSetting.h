#pragma once
// What a camera zone sends to the follow camera: its distance and height, or, marked as default, a
// request to go back to the camera's own defaults.

#include "engine/assets/SchemaFwd.h"

struct CameraSetting {
    bool DefaultCameraSetting = true;  // the receiver restores its defaults and ignores the two values
    float cameraDistance = 16;
    float heightOffset = 1;

    static void Describe(engine::Schema<CameraSetting>& s);
};
