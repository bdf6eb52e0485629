#pragma once
// What UI elements that draw have in common: a colour and whether pointer presses stop at them.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    static void Describe(Schema<Graphic>& s);
};

}  // namespace engine
