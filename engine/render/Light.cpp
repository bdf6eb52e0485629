/*
 * Lists a light's asset fields and picks the one light that counts as main.
 */
#include "engine/render/Light.h"

#include "engine/assets/Schema.h"

namespace engine {

void Light::Describe(Schema<Light>& s) {
    s.Field("color", &Light::color);
    s.Field("intensity", &Light::intensity);
    s.Field("shadows", &Light::shadows);
    s.Field("shadowStrength", &Light::shadowStrength);
}

Light* Light::main() {
    Light* first = nullptr;
    // Compares ids, not places in the set: of 7 and 3, 3 wins.
    for (Light* l : s_enabled.items())
        if (l->isActiveAndEnabled() && (!first || l->instanceId() < first->instanceId())) first = l;
    return first;
}

}  // namespace engine
