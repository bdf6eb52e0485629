/*
 * Each trigger contact with the player becomes a yes or no: in view brings the panel up, otherwise
 * it goes down. Show() and Hide() act only when m_showing changes, then hand over to one scale
 * sequence, whose id is kept in m_scaling. OnCreate() has to run first, since it stores the scale
 * Show() grows back to.
 */
#include "game/objects/Sign.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

engine::Transform* Sign::panel() const { return canvas ? &canvas->transform() : nullptr; }

void Sign::OnCreate() {
    if (uiText) uiText->text = text;
    if (engine::Transform* p = panel()) {
        // The authored size has to be read before the panel is shrunk, or Show() would grow it to
        // nothing.
        m_initialScale = p->localScale();
        p->SetLocalScale(engine::Vector3::zero());
        p->sceneObject().SetActive(true);
    }
    m_collider.Reset(GetComponent<engine::Collider>());
    m_camera.Reset(engine::Camera::main());
}

void Sign::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag(GameTags::Player)) return;
    const engine::Vector3 at = other.transform().position();
    engine::Vector3 toPlayer = at - transform().position();
    // Standing on the sign's own position gives no direction to measure, so the angle counts as 0.
    if (toPlayer.magnitude() <= 0.00001f) toPlayer = engine::Vector3::zero();
    const float angle = toPlayer == engine::Vector3::zero() ? 0.f : engine::Vector3::Angle(transform().forward(), toPlayer);

    const bool above = !m_collider || at.y > m_collider->bounds().min().y;
    // The main camera may start after the sign; without any camera the view test is left out.
    if (!m_camera) m_camera.Reset(engine::Camera::main());
    // Opposed forward vectors give a negative dot product: camera (0, 0, -1) against sign (0, 0,
    // 1) gives -1.
    const bool facing = !m_camera || engine::Vector3::Dot(m_camera->transform().forward(), transform().forward()) < 0;

    if (above && angle < viewAngle && facing) Show();
    else Hide();
}

void Sign::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag(GameTags::Player)) Hide();
}

void Sign::Show() {
    // OnTriggerStay() asks again on each contact, so a repeat must not restart the animation or
    // raise onShow twice.
    if (m_showing) return;
    m_showing = true;
    onShow.Invoke();
    if (engine::Transform* p = panel()) p->SetLocalScale(engine::Vector3::zero());
    StartScale(m_initialScale);
}

void Sign::Hide() {
    if (!m_showing) return;
    m_showing = false;
    onHide.Invoke();
    StartScale(engine::Vector3::zero());
}

void Sign::StartScale(engine::Vector3 to) {
    // Two sequences would fight over the same scale, so the running one is stopped and the new one
    // starts from the panel's present scale.
    if (m_scaling) StopSequence(m_scaling);
    m_scaling = 0;
    engine::Transform* p = panel();
    if (!p) return;
    m_scaling = StartSequence(Scale(p->localScale(), to));
}

engine::Sequence Sign::Scale(engine::Vector3 from, engine::Vector3 to) {
    engine::Transform* p = panel();
    if (!p) co_return;
    // Each frame shows the scale as of the frames before it; the frame's own time is added before the wait.
    for (float t = 0; t < scaleDuration;) {
        // With a duration of 0.25 and frames of 0.1 s the fraction goes 0, 0.4, 0.8; then the loop
        // ends and the exact target is set.
        const engine::Vector3 scale = from + (to - from) * engine::Mathf::Clamp(t / scaleDuration, 0.f, 1.f);
        t += engine::Time::deltaTime();
        p->SetLocalScale(scale);
        co_await engine::NextFrame{};
        if (!(p = panel())) co_return;
    }
    p->SetLocalScale(to);
    m_scaling = 0;
}

void Sign::Describe(engine::Schema<Sign>& s) {
    s.Field("text", &Sign::text);
    s.Field("viewAngle", &Sign::viewAngle);
    s.Field("canvas", &Sign::canvas);
    s.Field("uiText", &Sign::uiText);
    s.Field("scaleDuration", &Sign::scaleDuration);
    s.Event("onShow", &Sign::onShow);
    s.Event("onHide", &Sign::onHide);
    s.Operation("Show", &Sign::Show);
    s.Operation("Hide", &Sign::Hide);
}

}  // namespace KESTRELBAY::StrideKit
