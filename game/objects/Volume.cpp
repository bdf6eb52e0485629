/*
 * Turns trigger contacts into a clip and an event, after a bounds test that drops contacts which
 * are not real crossings. Start() sets up the collider and the audio source; without a collider
 * both handlers do nothing.
 */
#include "game/objects/Volume.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace KESTRELBAY::StrideKit {

void Volume::Describe(engine::Schema<Volume>& s) {
    s.Event("onEnter", &Volume::onEnter);
    s.Event("onExit", &Volume::onExit);
    s.Field("enterClip", &Volume::enterClip);
    s.Field("exitClip", &Volume::exitClip);
}

void Volume::InitializeCollider() {
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
}

void Volume::InitializeAudioSource() {
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    if (!audio) audio = &sceneObject().AddComponent<engine::AudioSource>();
    // This also replaces the blend of a source that was already on the object.
    audio->spatialBlend = 0.5f;
    m_audio.Reset(audio);
}

void Volume::Start() {
    InitializeCollider();
    InitializeAudioSource();
}

void Volume::OnTriggerEnter(engine::Collider& other) {
    if (!m_collider) return;
    const engine::Bounds mine = m_collider->bounds();
    const engine::Bounds theirs = other.bounds();
    // Both corners inside means the whole box is inside: along one axis from 0 to 10, a box from 4
    // to 5 is ignored, while one from -1 to 1 counts as entering.
    if (mine.Contains(theirs.min()) && mine.Contains(theirs.max())) return;
    if (m_audio && enterClip) m_audio->PlayOneShot(enterClip.get());
    onEnter.Invoke();
}

void Volume::OnTriggerExit(engine::Collider& other) {
    if (!m_collider) return;
    if (m_collider->bounds().Contains(other.transform().position())) return;
    if (m_audio && exitClip) m_audio->PlayOneShot(exitClip.get());
    onExit.Invoke();
}

}  // namespace KESTRELBAY::StrideKit
