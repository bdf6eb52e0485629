#include "engine/audio/AudioListener.h"

#include <algorithm>

namespace engine {

namespace {
float g_volume = 1.f;
bool g_pause = false;
}  // namespace

float AudioListener::volume() { return g_volume; }
void AudioListener::SetVolume(float v) { g_volume = std::clamp(v, 0.f, 1.f); }
bool AudioListener::pause() { return g_pause; }
void AudioListener::SetPause(bool paused) { g_pause = paused; }

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::AudioListener, "AudioListener")
