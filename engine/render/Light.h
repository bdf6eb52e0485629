#pragma once
// The sun: a directional light shining along its transform's forward.
//
//   {"type": "Light", "color": "#FFF4E0", "intensity": 1.1, "shadows": true, "shadowStrength": 0.8}
//
// The renderer uses the first enabled light; without one, a default sun from above and behind the
// camera's usual view.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/ComponentSet.h"

namespace engine {

class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1.f;
    bool shadows = true;
    float shadowStrength = 0.8f;  // 1: no light at all in the shadow; 0: no visible shadow

    static void Describe(Schema<Light>& s);

    // The first enabled light, in creation order; null when there is none.
    static Light* main();

protected:
    void OnEnable() override { s_enabled.Add(this); }
    void OnDisable() override { s_enabled.Remove(this); }

public:
    ~Light() override { s_enabled.Remove(this); }

private:
    static inline ComponentSet<Light> s_enabled;
};

}  // namespace engine
