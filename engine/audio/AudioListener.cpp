/*
 * Holds the global volumes and pause flag, which AudioDevice reads as it renders, and the list of
 * enabled listeners. The front of that list is the current listener; when it is disabled the next
 * one takes over, and enabling it again puts it at the back.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
float g_volume = 1.f;
float g_musicVolume = 1.f;
float g_effectsVolume = 1.f;
bool g_pause = false;
std::vector<AudioListener*>& Enabled() {
    static std::vector<AudioListener*> v;
    return v;
}
}  // namespace

AudioListener* AudioListener::current() { return Enabled().empty() ? nullptr : Enabled().front(); }
// Erasing here as well as in OnDisable keeps a destroyed listener from staying in the list as a
// dangling pointer.
AudioListener::~AudioListener() { std::erase(Enabled(), this); }
void AudioListener::OnEnable() {
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void AudioListener::OnDisable() { std::erase(Enabled(), this); }

float AudioListener::volume() { return g_volume; }
void AudioListener::SetVolume(float v) { g_volume = std::clamp(v, 0.f, 1.f); }
float AudioListener::musicVolume() { return g_musicVolume; }
void AudioListener::SetMusicVolume(float v) { g_musicVolume = std::clamp(v, 0.f, 1.f); }
float AudioListener::effectsVolume() { return g_effectsVolume; }
void AudioListener::SetEffectsVolume(float v) { g_effectsVolume = std::clamp(v, 0.f, 1.f); }
bool AudioListener::pause() { return g_pause; }
void AudioListener::SetPause(bool paused) { g_pause = paused; }

}  // namespace engine
