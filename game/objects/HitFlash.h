#pragma once
// Tints a character's meshes for a moment whenever its health takes damage, fading back to their own
// colour. Each mesh's own colour is recorded once, at the first flash, so a flash that starts while
// another is fading still ends on the mesh's own colour rather than on the tint of the moment.

#include "game/misc/Health.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class HitFlash : public engine::Component {
public:
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;  // meshes to tint
    engine::Color flashColor = engine::Color::red();           // tint at the start of the flash
    float flashDuration = 0.5f;                                 // s, to fade back to the mesh's colour

    static void Describe(engine::Schema<HitFlash>& s);

    // Restarts the flash on every renderer.
    virtual void Flash();
    virtual engine::Sequence FlashRoutine(engine::Material& material, engine::Color baseColor);

    Health* health() const { return m_health.get(); }

protected:
    void Start() override;
    // A flash cut short by deactivation would leave the tint behind.
    void OnDisable() override;

private:
    void RecordBaseColors();

    engine::Ref<Health> m_health;
    std::vector<engine::Color> m_baseColors;  // per renderer, recorded at the first flash
    bool m_recorded = false;
    bool m_flashing = false;
};

}  // namespace KESTRELBAY::StrideKit
