#pragma once
// A generic enter/exit volume for authored reactions: plays a clip and raises onEnter when something
// comes in from outside, and likewise onExit when it goes out. A collider already wholly inside (spawned
// there) raises no enter; one whose position is still inside the bounds when it leaves raises no exit.
// Any collider counts, whatever its tag.
//
//   {"type": "Volume", "enterClip": "audio/Splash.wav", "exitClip": "audio/Splash.wav",
//    "onEnter": [{"target": "#door", "call": "SetActive", "arg": true}]}

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class Volume : public engine::Component {
public:
    engine::Event<> onEnter;
    engine::Event<> onExit;
    engine::Ref<engine::AudioClip> enterClip;
    engine::Ref<engine::AudioClip> exitClip;

    static void Describe(engine::Schema<Volume>& s);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::AudioSource* audioSource() const { return m_audio.get(); }

protected:
    virtual void InitializeCollider();
    virtual void InitializeAudioSource();
    void Start() override;

private:
    engine::Ref<engine::AudioSource> m_audio;
    engine::Ref<engine::Collider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
