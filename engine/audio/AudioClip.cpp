/*
 * Turns the bytes of a WAV file into an AudioClip without decoding samples. LoadWavFile reads the
 * file and hands its bytes to FromWav, which walks the RIFF chunks just far enough to learn the
 * format and the size of the sound. The clip then takes over the whole byte buffer, which
 * AudioDevice decodes later. A failure at either step gives null, and LoadWavFile records the
 * message under the asset's relative path.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/AssetLoaders.h"

#include "engine/core/FileIO.h"

#include <cstring>

namespace engine {

namespace {
// WAV numbers are little-endian. The top byte is widened to unsigned first, since shifting a value
// of 128 or more by 24 would not fit a signed int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(std::vector<uint8_t> bytes, std::string& error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return nullptr;
    }
    uint32_t rate = 0, byteRate = 0;
    uint16_t channels = 0;
    bool haveFormat = false, haveData = false;
    uint64_t dataBytes = 0;
    size_t at = 12;
    // Chunk sizes are checked against what is left, so a damaged file cannot read past its end.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        uint64_t size = Le32(chunk + 4);
        size_t body = at + 8;
        uint64_t left = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > left) break;
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            byteRate = Le32(chunk + 16);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data size larger than the file is cut to the bytes present, so a truncated file
            // still loads with a shorter length.
            dataBytes = size > left ? left : size;
            haveData = true;
            // The walk ends here, so a format chunk placed after the data is not seen and the file
            // is rejected below.
            break;
        }
        if (size > left) break;
        // Chunks are padded to an even size: a body of 5 bytes moves on by 6.
        at = body + size + (size & 1);
    }
    if (!haveFormat || channels == 0 || rate == 0 || byteRate == 0) {
        error = "WAV file without a valid format chunk";
        return nullptr;
    }
    if (!haveData) {
        error = "WAV file without a data chunk";
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->m_frequency = static_cast<int>(rate);
    clip->m_channels = channels;
    // For example, 176400 data bytes at 88200 bytes per second last 2 seconds; the check above
    // rules out a zero divisor.
    clip->m_length = static_cast<float>(static_cast<double>(dataBytes) / byteRate);
    clip->m_data = std::move(bytes);
    return clip;
}

std::unique_ptr<Asset> detail::LoadWavFile(const std::filesystem::path& file, const std::string& rel,
                                           std::vector<AssetError>& errors) {
    std::string bytes, error;
    if (!ReadFile(file, bytes, &error)) {
        errors.push_back({rel, "", error});
        return nullptr;
    }
    auto clip = AudioClip::FromWav(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
    if (!clip) errors.push_back({rel, "", error});
    return clip;
}

}  // namespace engine
