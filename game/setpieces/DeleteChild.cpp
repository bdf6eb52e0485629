/*
 * Only registers the component's fields with the schema, and defines no behaviour of its own.
 */
#include "game/setpieces/DeleteChild.h"

#include "engine/assets/Schema.h"

void DeleteChild::Describe(engine::Schema<DeleteChild>& s) {
    s.Field("getAllChilderns", &DeleteChild::getAllChilderns);
    s.Field("allChilderns", &DeleteChild::allChilderns);
    s.Field("DeleteDisabledObjects", &DeleteChild::DeleteDisabledObjects);
}
