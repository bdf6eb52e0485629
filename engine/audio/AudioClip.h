#pragma once
// A sound loaded from a WAV file under the asset folder; sources refer to it by path. The samples are
// decoded once, to the device's format, when the audio device first plays the clip.

#include "engine/assets/Asset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip : public Asset {
public:
    // Seconds of sound; 0 when the file held no samples.
    float length() const { return m_length; }
    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    // The file's bytes as read, for the device to decode.
    const std::vector<uint8_t>& data() const { return m_data; }

    // Null with a message in `error` when the bytes are not a readable WAV file.
    static std::unique_ptr<AudioClip> FromWav(std::vector<uint8_t> bytes, std::string& error);

    // Opaque slot for the audio device's decoded copy.
    std::shared_ptr<void> deviceData;

private:
    float m_length = 0.f;
    int m_frequency = 0;
    int m_channels = 0;
    std::vector<uint8_t> m_data;
};

}  // namespace engine
