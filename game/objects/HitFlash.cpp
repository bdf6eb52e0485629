/*
 * Damage reported by the Health component starts one fade per renderer, and each fade writes its
 * material every frame until it lands on the base colour. The base colours are read before the
 * first tint and serve both the fades and the restore on disable.
 */
#include "game/objects/HitFlash.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void HitFlash::Start() {
    m_health.Reset(GetComponent<Health>());
    if (m_health) m_health->onDamage.AddListener(this, &HitFlash::Flash);
}

void HitFlash::RecordBaseColors() {
    if (m_recorded) return;
    m_recorded = true;
    m_baseColors.assign(renderers.size(), engine::Color::white());
    for (size_t i = 0; i < renderers.size(); ++i)
        if (renderers[i]) m_baseColors[i] = renderers[i]->material().color;
}

void HitFlash::Flash() {
    RecordBaseColors();
    // Old fades end first, or two sequences would write the same material in each frame.
    StopAllSequences();
    m_flashing = true;
    for (size_t i = 0; i < renderers.size() && i < m_baseColors.size(); ++i)
        if (renderers[i]) StartSequence(FlashRoutine(renderers[i]->material(), m_baseColors[i]));
}

engine::Sequence HitFlash::FlashRoutine(engine::Material& material, engine::Color baseColor) {
    const engine::Color c0 = flashColor;
    const engine::Color c1 = baseColor;
    float t = 0;
    while (t < flashDuration) {
        // Time advances before the colour is computed, so with a 0.5 s fade and a 0.1 s frame the
        // first write is already a fifth of the way back.
        t += engine::Time::deltaTime();
        material.color = c0 + (c1 - c0) * engine::Mathf::Clamp(t / flashDuration, 0.f, 1.f);
        co_await engine::NextFrame{};
    }
    material.color = c1;
}

void HitFlash::OnDisable() {
    // Still set after the fades have finished, so the first disable after a flash writes the base
    // colours either way.
    if (!m_flashing) return;
    m_flashing = false;
    for (size_t i = 0; i < renderers.size() && i < m_baseColors.size(); ++i)
        if (renderers[i]) renderers[i]->material().color = m_baseColors[i];
}

void HitFlash::Describe(engine::Schema<HitFlash>& s) {
    s.Field("renderers", &HitFlash::renderers);
    s.Field("flashColor", &HitFlash::flashColor);
    s.Field("flashDuration", &HitFlash::flashDuration);
    s.Operation("Flash", &HitFlash::Flash);
}

}  // namespace KESTRELBAY::StrideKit
