#pragma once
// A scroll position from 0 to 1, drawn as a handle that slides inside the bar's rectangle.
//
//   {"type": "Scrollbar", "value": 0, "size": 0.3, "handle": "#bar/Handle"}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {

class RectTransform;

class Scrollbar : public Component {
public:
    float value = 0.f;
    float size = 0.2f;  // the handle's share of the bar
    Ref<RectTransform> handle;

    static void Describe(Schema<Scrollbar>& s);

    // Clamped to 0..1.
    void SetValue(float v);

protected:
    void LateUpdate() override;
};

}  // namespace engine
