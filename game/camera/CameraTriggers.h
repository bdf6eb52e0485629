#pragma once
// A box trigger where the follow camera stands further back or higher: the player entering sends the
// zone's setting through the level's camera-zone asset, leaving sends it back marked as default.
//
//   {"type": "CameraTriggers", "boxCollider": "#self", "onAreaDetection": "settings/CameraZones.json",
//    "cameraSetting": {"cameraDistance": 22, "heightOffset": 3}}
//
// Zones may overlap. The player leaving one zone while still inside others gets the setting of the
// zone it entered last among those instead of the camera's defaults: every zone on the same asset
// keeps one shared stack of the zones the player is in.

#include "game/camera/CameraSetting.h"
#include "game/camera/OnAreaDetection.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/BoxCollider.h"

#include <vector>

class CameraTriggers : public engine::Component {
public:
    engine::Ref<engine::BoxCollider> boxCollider;  // drawn as a green wire box by the editor only
    CameraSetting cameraSetting;
    engine::Ref<OnAreaDetection> onAreaDetection;

    static void Describe(engine::Schema<CameraTriggers>& s);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The player is inside this zone (as far as enter and exit have told).
    bool playerInside() const { return m_inside; }

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Send(CameraSetting setting);
    void Leave();

    bool m_inside = false;
};
