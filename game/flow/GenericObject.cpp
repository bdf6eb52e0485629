/*
 * Registers the asset's single object reference with the schema by name.
 */
#include "game/flow/GenericObject.h"

#include "engine/assets/Schema.h"

void GenericObject::Describe(engine::Schema<GenericObject>& s) {
    s.Field("MyObject", &GenericObject::MyObject);
}
