#pragma once
// Lines up the active children left to right, `spacing` apart after `padding`, each keeping its own
// width, centred vertically; the object's own width grows to hold them all.
//
//   {"type": "HorizontalLayoutGroup", "spacing": 24, "padding": 24}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {

class HorizontalLayoutGroup : public Component {
public:
    float spacing = 0.f;
    float padding = 0.f;

    static void Describe(Schema<HorizontalLayoutGroup>& s);

    // Places the children now (it also runs after every frame's updates).
    void Layout();

protected:
    void LateUpdate() override { Layout(); }
};

}  // namespace engine
