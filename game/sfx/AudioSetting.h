#pragma once
// Plays a notification whenever a tutorial trigger fires (OnTutorialTrigger is the trigger event's
// listener), restarting it when it still plays.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class AudioSetting : public engine::Component {
public:
    engine::Ref<engine::AudioClip> notificationClip;

    static void Describe(engine::Schema<AudioSetting>& s);

    void OnTutorialTrigger(int triggerType);
    void LoadFile(engine::AudioClip* clip);
    void UnloadFile(engine::AudioClip* clip);

protected:
    void Start() override;

    engine::Ref<engine::AudioSource> m_audio;
};

// A marker component without behaviour.
class Audio : public engine::Component {
public:
    static void Describe(engine::Schema<Audio>&) {}
};
