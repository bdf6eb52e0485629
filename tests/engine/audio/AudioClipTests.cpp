/*
 * Feeds WAV bytes, built in memory or read from files, to AudioClip and checks the format and
 * length it reports. Damaged input is made by cutting or overwriting a good file at fixed offsets,
 * so those cases rely on the layout Wav produces: a 12-byte RIFF header, then a format chunk of 8
 * header bytes and 16 body bytes, then the data. Clips loaded through the asset database must name
 * their file in the error.
 */
#include "WavBytes.h"

#include "engine/assets/Asset.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
using namespace wavtest;

namespace {

TEST(AudioClipWav, ReadsFormatAndLengthAndSkipsOtherChunks) {
    std::string error;
    auto mono = AudioClip::FromWav(Wav(0.25f), error);
    ASSERT_TRUE(mono) << error;
    EXPECT_EQ(mono->frequency(), 22050);
    EXPECT_EQ(mono->channels(), 1);
    EXPECT_NEAR(mono->length(), 0.25f, 1e-3f);

    // An odd-sized chunk ahead of the format is skipped with its pad byte.
    std::vector<uint8_t> list;
    PutTag(list, "LIST");
    // The size leaves out the pad byte: it says 3 although 4 bytes follow. RIFF chunks start at
    // even offsets, so a reader that moved on by 3 would look for the format chunk one byte too
    // early.
    Put32(list, 3);
    list.insert(list.end(), {'a', 'b', 'c', 0});
    auto stereo = AudioClip::FromWav(Wav(0.5f, 44100, 2, list), error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frequency(), 44100);
    EXPECT_NEAR(stereo->length(), 0.5f, 1e-3f);
}

TEST(AudioClipWav, DamagedFilesAreRefusedWithAReason) {
    auto truncatedFmt = Wav(0.1f);
    truncatedFmt.resize(12 + 8 + 10);  // the format chunk says 16 bytes, 10 are there
    auto noData = Wav(0.1f);
    // Ends at byte 36, right behind the format body, so the format is whole but no data chunk
    // follows.
    noData.resize(12 + 8 + 16);
    auto zeroChannels = Wav(0.1f);
    // Byte 22 is the low byte of the 16-bit channel count. A mono file holds 1 there, so clearing
    // it gives 0 channels.
    zeroChannels[12 + 8 + 2] = 0;
    auto hugeChunk = Wav(0.1f);
    for (int i = 0; i < 4; ++i) hugeChunk[12 + 4 + i] = 0xFF;  // "fmt " claims 4 GiB
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "no RIFF/WAVE header"},
        {"header only", {'R', 'I', 'F', 'F'}, "no RIFF/WAVE header"},
        {"not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "no RIFF/WAVE header"},
        {"truncated format", truncatedFmt, "valid format chunk"},
        {"no data chunk", noData, "without a data chunk"},
        {"zero channels", zeroChannels, "valid format chunk"},
        {"chunk larger than the file", hugeChunk, "valid format chunk"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::FromWav(c.bytes, error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(AudioClipWav, DataShorterThanDeclaredCountsWhatIsThere) {
    auto cut = Wav(0.2f);
    // 2205 samples of 2 bytes at 22050 Hz are 0.1 s. The sizes in the headers stay as they were,
    // so the data chunk claims more than the file holds.
    cut.resize(cut.size() - 2205 * 2);  // 0.1 s of samples missing from the end
    std::string error;
    auto clip = AudioClip::FromWav(cut, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->length(), 0.1f, 1e-3f);
}

TEST(AudioClipWav, LoaderReportsTheFileOfABrokenClip) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("stride-wav-" + std::to_string(::getpid()));
    fs::create_directories(dir / "audio");
    std::ofstream(dir / "audio" / "Broken.wav") << "RIFF....junk";
    Runtime rt(RuntimeOptions{dir});
    std::vector<AssetError> errors;
    EXPECT_EQ(rt.assets().Load<AudioClip>("audio/Broken.wav", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // The error gives the path as it was asked for, relative to the asset root, not the full path
    // on disk.
    EXPECT_EQ(errors[0].file, "audio/Broken.wav");
    fs::remove_all(dir);
}

// The generated effects are what the game ships: each loads, short, mono, 22050 Hz.
TEST(AudioClipWav, GeneratedEffectsAreShortMonoClips) {
    namespace fs = std::filesystem;
    Runtime rt;
    int count = 0;
    for (auto& f : fs::directory_iterator(rt.assetRoot() / "audio")) {
        if (f.path().extension() != ".wav") continue;
        ++count;
        std::vector<AssetError> errors;
        // Load takes paths relative to the asset root, while the iterator gives full ones.
        const std::string rel = "audio/" + f.path().filename().string();
        AudioClip* clip = rt.assets().Load<AudioClip>(rel, errors);
        ASSERT_TRUE(clip) << rel << (errors.empty() ? "" : ": " + errors[0].ToString());
        EXPECT_EQ(clip->frequency(), 22050) << rel;
        EXPECT_EQ(clip->channels(), 1) << rel;
        EXPECT_GT(clip->length(), 0.02f) << rel;
        EXPECT_LT(clip->length(), 0.5f) << rel;
    }
    // Without a minimum the loop would also pass on an empty or half-filled directory.
    EXPECT_GE(count, 26);
}

}  // namespace
