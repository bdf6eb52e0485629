#pragma once
// Where the game is heard from (usually on the camera). `volume` is the master volume of everything.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    static void Describe(Schema<AudioListener>&) {}

    // 0..1, applied to every source; global, like the device it controls.
    static float volume();
    static void SetVolume(float v);
    // 0..1 on top of the master volume: music sources (AudioSource.music) and every other source.
    static float musicVolume();
    static void SetMusicVolume(float v);
    static float effectsVolume();
    static void SetEffectsVolume(float v);
    static bool pause();
    static void SetPause(bool paused);

    // The listener sounds are heard from: the first enabled one (null when there is none).
    static AudioListener* current();

    ~AudioListener() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
