#pragma once
// WAV files built in memory, whole or damaged on purpose.

#include <cstdint>
#include <string>
#include <vector>

namespace wavtest {

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// 16-bit PCM of `seconds` of a quiet square wave; `extra` is a chunk placed before "fmt ".
inline std::vector<uint8_t> Wav(float seconds, int rate = 22050, int channels = 1, std::vector<uint8_t> extra = {}) {
    const uint32_t frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    const uint32_t dataBytes = frames * 2u * static_cast<uint32_t>(channels);
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    for (uint8_t byte : extra) b.push_back(byte);  // insert() of an empty range trips GCC 12's -Wstringop-overflow at -O2
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * 2));
    Put16(b, static_cast<uint16_t>(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (uint32_t i = 0; i < frames * static_cast<uint32_t>(channels); ++i) Put16(b, (i / 20) % 2 ? 2000 : static_cast<uint16_t>(-2000));
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return b;
}

}  // namespace wavtest
