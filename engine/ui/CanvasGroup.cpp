/*
 * Answers what the groups above an object do to it by walking from the object itself up to the
 * root. Nothing is cached, so a changed group or parent takes effect at the next call.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"

namespace engine {

void CanvasGroup::Describe(Schema<CanvasGroup>& s) {
    s.Field("alpha", &CanvasGroup::alpha);
    s.Field("interactable", &CanvasGroup::interactable);
    s.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

// Alphas multiply along the path: 0.5 inside 0.5 gives 0.25, and one group at 0 hides everything
// below it.
float CanvasGroup::GroupAlpha(const SceneObject& object) {
    float a = 1.f;
    for (const SceneObject* o = &object; o; o = o->parentObject())
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

bool CanvasGroup::ReceivesPointer(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parentObject())
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->enabled())
            if (!g->blocksRaycasts) return false;
    return true;
}

// One enabled group that refuses is enough; an interactable group nearer to the object cannot
// override it.
bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parentObject())
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->enabled())
            if (!g->interactable) return false;
    return true;
}

}  // namespace engine
