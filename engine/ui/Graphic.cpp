/*
 * Registers the colour and the raycast flag with the schema.
 */
#include "engine/ui/Graphic.h"

#include "engine/assets/Schema.h"

namespace engine {

void Graphic::Describe(Schema<Graphic>& s) {
    s.Field("color", &Graphic::color);
    s.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
