/*
 * Start caches the optional sibling components, and Break then shuts the object down in one pass
 * and raises OnBreak last, when the object is already hidden and without collision.
 */
#include "game/objects/Breakable.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void Breakable::Start() {
    m_audio.Reset(GetComponent<engine::AudioSource>());
    m_collider.Reset(GetComponent<engine::Collider>());
    m_rigidBody.Reset(GetComponent<engine::Rigidbody>());
}

void Breakable::Break() {
    if (m_broken) return;
    if (m_rigidBody) m_rigidBody->isKinematic = true;
    // Set before OnBreak is raised, so a listener that calls Break again returns at the top.
    m_broken = true;
    if (display) display->SetActive(false);
    if (m_collider) m_collider->SetEnabled(false);
    if (m_audio && clip) m_audio->PlayOneShot(clip.get());
    OnBreak.Invoke();
}

void Breakable::Describe(engine::Schema<Breakable>& s) {
    s.Field("display", &Breakable::display);
    s.Field("clip", &Breakable::clip);
    s.Event("OnBreak", &Breakable::OnBreak);
    s.Operation("Break", &Breakable::Break);
}

}  // namespace KESTRELBAY::StrideKit
