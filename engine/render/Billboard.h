#pragma once
// Keeps its object turned to the main camera after every frame's updates, so that a label (a sign's
// panel, a world-space canvas) reads straight on from wherever the camera stands. Only the rotation
// changes; the object stays level (no roll).
//
//   {"type": "Billboard", "yawOnly": false}
//
// With yawOnly it turns about world up only and keeps standing upright as the camera looks down. Its
// class runs after the camera brain (assets/settings/ExecutionOrder.json), so it faces the camera as
// the frame will show it.

#include "engine/core/Component.h"

namespace engine {

template <class T>
class Schema;

class Billboard : public Component {
public:
    bool yawOnly = false;

    static void Describe(Schema<Billboard>& s);

    // Turns the object to the main camera now (LateUpdate does it every frame).
    void Face();

protected:
    void LateUpdate() override { Face(); }
};

}  // namespace engine
