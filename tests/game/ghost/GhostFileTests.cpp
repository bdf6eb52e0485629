// The ghost file: a recording comes back exactly as it was written (positions bit for bit), and every
// damaged, truncated, oversized or foreign file is refused with a reason instead of being played.

#include "GhostTestSupport.h"

#include "game/assist/AssistSettings.h"
#include "game/ghost/GhostFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>

namespace {

using ghost_test::MakeRecording;
using ghost_test::ScratchDir;

// The value's bits as an integer. Comparing floats with == takes -0 and 0 as equal, and the round
// trip below has to tell them apart. The copy through memcpy is the defined way to look at a
// float's bits; a cast pointer would break the aliasing rules.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// `bytes` with its last four bytes (the checksum) made right again, as a writer that lies would make them.
std::string Resigned(std::string bytes) {
    // Needs at least four bytes: size() is unsigned, so a shorter string would wrap to a huge
    // length and resize would throw. The checksum covers what is left, header and body alike.
    bytes.resize(bytes.size() - 4);
    const uint32_t crc = GhostFile::Crc32(bytes);
    // Lowest byte first: 0x11223344 is appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(crc >> (8 * i)));
    return bytes;
}

// Four shapes of recording go through Encode and Decode. The whole recording is compared first,
// then the positions by their bits, and last the decoded copy is encoded again.
TEST(GhostFile, ARecordingComesBackExactlyAsItWasWritten) {
    struct Case {
        const char* name;
        GhostRecording recording;
    };
    GhostRecording single = MakeRecording(1);
    GhostRecording bare = MakeRecording(50);
    // The names and parameters go and the frames are built anew, so no frame carries values for
    // parameters that are gone. That is also why AddFrame is given null for the values.
    bare.stateNames.clear();
    bare.parameters.clear();
    bare.ClearFrames();
    for (int i = 0; i < 50; ++i) {
        GhostPose p;
        p.position = {0, 1, static_cast<float>(i) * 0.1f};
        // Times in microseconds, a sixtieth of a second apart and not starting at zero: 16667,
        // 33334, 50001.
        bare.AddFrame(i * 16667 + 16667, p, nullptr);
    }
    // Far along the lane, crossing zero, and -0: float patterns that predict badly.
    GhostRecording wild = MakeRecording(0);
    for (int i = 0; i < 400; ++i) {
        GhostPose p;
        const float t = static_cast<float>(i);
        // Every seventh x, the first included, is -0; the others stay within a thousandth of zero
        // and change sign. Around z = 990000 neighbouring floats are 1/16 apart, so the steady
        // step of 13.37 comes out rounded unevenly.
        p.position = {i % 7 == 0 ? -0.f : std::sin(t) * 1e-3f, std::cos(t * 0.3f) * 3.f - 1.f, 9.9e5f - t * 13.37f};
        p.rotation = engine::Quaternion::Euler(t * 3.f, t * 17.f, -t);
        p.skinPosition = {0.01f * t, -0.5f, 0.25f};
        p.skinRotation = engine::Quaternion::Euler(0, 0, std::sin(t) * 15.f);
        // Runs through -1, 0, 1, 2, so an index below zero has to survive the file as well.
        p.state = i % 4 - 1;
        // One value for each parameter, in the recording's order and held as int32_t: a float has
        // to pass through StoredFloat first, while the integers (-8 to 8, and 0 to 13) and the
        // bool go in as they are.
        const int32_t values[] = {GhostRecording::StoredFloat(std::sin(t) * 40.f), i % 17 - 8, i % 3 == 0, i / 30};
        wild.AddFrame(int64_t(i) * 8000 + (i % 3) * 1000 + 5, p, values);  // uneven frame times
    }
    // A checkpoint and its time in microseconds. Both times lie before the last frame, at 3192005,
    // since a split after the end is refused; the checkpoint numbers may leave gaps.
    wild.splits = {{0, 4005}, {3, 200005}};
    const Case cases[] = {{"one frame", single}, {"a run", MakeRecording(600)}, {"no states, no parameters", bare}, {"wild", wild}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = GhostFile::Encode(c.recording);
        std::string error;
        const std::optional<GhostRecording> back = GhostFile::Decode(bytes, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, c.recording);
        for (size_t i = 0; i < back->frameCount(); ++i) {
            const engine::Vector3 a = back->frame(i).position, b = c.recording.frame(i).position;
            ASSERT_EQ(Bits(a.x), Bits(b.x)) << "frame " << i << ": positions are kept bit for bit, -0 included";
            ASSERT_EQ(Bits(a.y), Bits(b.y)) << i;
            ASSERT_EQ(Bits(a.z), Bits(b.z)) << i;
        }
        EXPECT_EQ(GhostFile::Encode(*back), bytes) << "the same recording writes the same bytes";
    }
}

// The pose is read straight after AddFrame with no file between, so this measures what storing a
// frame costs. The file adds no loss of its own: the test above asks for exact equality after
// decoding.
TEST(GhostFile, QuantisedPartsStayCloseToWhatWasRecorded) {
    GhostRecording r = MakeRecording(0);
    GhostPose p;
    p.rotation = engine::Quaternion::Euler(10, 200, 30);
    p.skinPosition = {0.123f, -0.456f, 0.789f};
    p.skinRotation = engine::Quaternion::Euler(0, 0, 12.5f);
    const int32_t values[] = {GhostRecording::StoredFloat(7.4567f), 3, 1, 2};
    r.AddFrame(0, p, values);
    const GhostPose back = r.pose(0);
    EXPECT_LT(engine::Quaternion::Angle(back.rotation, p.rotation), 0.01f);
    EXPECT_LT(engine::Quaternion::Angle(back.skinRotation, p.skinRotation), 0.01f);
    // A tolerance of about 0.00024 for the skin's position, and of about 0.001 for a float
    // parameter below. Integers and bools are not rounded, so those are compared exactly.
    EXPECT_NEAR(back.skinPosition.x, 0.123f, 1.f / 4096);
    EXPECT_NEAR(back.skinPosition.y, -0.456f, 1.f / 4096);
    EXPECT_NEAR(r.value(0, 0), 7.4567f, 1.f / 1024);
    EXPECT_EQ(r.value(0, 1), 3.f);
    EXPECT_EQ(r.value(0, 2), 1.f);
    EXPECT_EQ(r.value(0, 3), 2.f);
}

// Cuts run from the empty file to one byte short of the whole. The error is emptied before each
// try, so that a message left by the last refusal cannot pass for a new one.
TEST(GhostFile, EveryTruncationAndEveryFlippedByteIsRefused) {
    const std::string bytes = GhostFile::Encode(MakeRecording(40));
    std::string error;
    for (size_t n = 0; n < bytes.size(); ++n) {
        error.clear();
        EXPECT_FALSE(GhostFile::Decode(std::string_view(bytes).substr(0, n), error)) << "cut at " << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string flipped = bytes;
        // XOR with 0x10 turns over exactly one bit, so the byte is certain to differ, and a CRC
        // catches every single-bit change. The last four bytes are flipped too, which damages the
        // checksum and leaves the content whole.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
        error.clear();
        EXPECT_FALSE(GhostFile::Decode(flipped, error)) << "byte " << i;
        EXPECT_FALSE(error.empty()) << i;
    }
}

// Two ways to build a lie that carries a right checksum: `patched` changes a byte of a good file
// and signs it again, `with` spoils a recording and encodes it. Decode must therefore check the
// values themselves.
TEST(GhostFile, AHeaderOrBodyThatLiesIsRefusedWhateverItsChecksum) {
    const GhostRecording good = MakeRecording(20);
    const std::string bytes = GhostFile::Encode(good);
    // Offsets in the header: magic 0-3, version 4-5, mode 6, level 7, assists 8, speed 9, time 10-13.
    auto patched = [&bytes](size_t at, char value) {
        std::string b = bytes;
        b[at] = value;
        return Resigned(b);
    };
    auto with = [](auto change) {
        GhostRecording r = MakeRecording(20);
        change(r);
        return GhostFile::Encode(r);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string longer = bytes;
    // The extra byte goes in before the old checksum, because Resigned drops the last four bytes.
    // Added at the very end, it would be dropped itself and leave a piece of the old checksum
    // behind.
    longer.insert(longer.size() - 4, "x");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // `says` is a piece of the expected message, so a case refused for some other reason fails as
    // well. The foreign bytes are not signed: they have to be recognised as no ghost before the
    // checksum is blamed.
    const Case cases[] = {
        {"foreign", "PNG\x0d whatever it is", "not a ghost file"},
        {"newer", patched(4, 2), "newer"},
        {"mode 7", patched(6, 7), "not a game mode"},
        {"unknown assist", patched(8, 0x40), "assist"},
        {"slower game without its speed", patched(8, AssistSettings::SlowerGame), "game speed"},
        {"speed of 55%", with([](GhostRecording& r) { r.gameSpeed = 55; r.assists = AssistSettings::SlowerGame; }), "game speed"},
        {"run time not a number", with([nan](GhostRecording& r) { r.time = nan; }), "run time"},
        {"level out of range", with([](GhostRecording& r) { r.level = 123456; }), "level"},
        {"state beyond the names", with([](GhostRecording& r) { r.stateNames.resize(1); }), "state"},
        {"a bool of 5", with([](GhostRecording& r) {
             r.ClearFrames();
             // The third parameter is the bool, which may be 0 or 1. The earlier frames are
             // cleared so that this value is the one thing wrong.
             const int32_t values[] = {0, 0, 5, 0};
             r.AddFrame(100, GhostPose{}, values);
         }), "parameter"},
        {"time standing still", with([](GhostRecording& r) {
             r.ClearFrames();
             const int32_t values[] = {0, 0, 0, 0};
             r.AddFrame(100, GhostPose{}, values);
             // The same time as the frame before: frame times have to rise, and standing still is
             // already refused.
             r.AddFrame(100, GhostPose{}, values);
         }), "time"},
        {"position not finite", with([nan](GhostRecording& r) {
             r.ClearFrames();
             GhostPose p;
             p.position = {0, nan, 0};
             const int32_t values[] = {0, 0, 0, 0};
             r.AddFrame(100, p, values);
         }), "position"},
        {"split after the end", with([](GhostRecording& r) { r.splits = {{0, r.frameTime(r.frameCount() - 1) + 1}}; }), "split"},
        {"no frames", with([](GhostRecording& r) { r.ClearFrames(); }), "no frames"},
        {"a byte after the body", Resigned(longer), "length"},
        {"more frames than bytes", [&good] {
             // The frame count is the varint right after the time: 20 frames claimed as 2000.
             GhostRecording r = good;
             std::string b = GhostFile::Encode(r);
             // 20 fits in one byte, which gives way to two. A varint holds seven bits a byte,
             // lowest first: 0xD0 gives 80 and 0x0F gives 15 * 128 = 1920, together 2000. The
             // count has to be weighed against the bytes that are really there.
             b.replace(14, 1, std::string("\xD0\x0F", 2));
             return Resigned(b);
         }(), "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(GhostFile::Decode(c.bytes, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(GhostFile, DamageBehindAValidChecksumNeverCrashesTheReader) {
    // Re-signed, so the damage reaches the body's decoder rather than stopping at the checksum (the
    // sanitizer run checks every read stays in bounds).
    const std::string bytes = GhostFile::Encode(MakeRecording(120));
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(20);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string b = bytes;
        const int changes = 1 + static_cast<int>(random() % 6);
        // One to six bytes, chosen before the checksum, since Resigned replaces the last four
        // anyway. A byte may be hit twice or be given the value it had, so a round can leave a
        // file that is still good.
        for (int c = 0; c < changes; ++c) b[random() % (b.size() - 4)] = static_cast<char>(random());
        b = Resigned(b);
        std::string error;
        const std::optional<GhostRecording> r = GhostFile::Decode(b, error);
        // A refusal is a fine outcome here as long as it gives a reason.
        if (!r) {
            ASSERT_FALSE(error.empty());
            continue;
        }
        ++accepted;
        // What is accepted is a whole recording: it writes and reads back as itself.
        const std::optional<GhostRecording> again = GhostFile::Decode(GhostFile::Encode(*r), error);
        ASSERT_TRUE(again) << error;
        ASSERT_EQ(*again, *r);
    }
    // Only rules out a reader that takes everything. The number accepted is left open, because a
    // changed byte can still hold a valid value.
    EXPECT_LT(accepted, 3000);
}

TEST(GhostFile, ReadsOnlyRegularFilesOfAGhostsSize) {
    const ScratchDir dir("ghost-file-read");
    const std::filesystem::path good = dir.path / "good.ghost";
    ASSERT_TRUE(GhostFile::Write(good, MakeRecording(30)));
    std::string error;
    EXPECT_TRUE(GhostFile::Read(good, error)) << error;

    // Opening a FIFO that has no writer normally waits for one, so a reader that opened first and
    // asked later would hang here rather than fail.
    const std::filesystem::path fifo = dir.path / "fifo.ghost";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path huge = dir.path / "huge.ghost";
    // resize_file needs a file that exists, so an empty one is made and closed first. One byte
    // over the limit is the smallest size that must be refused.
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, GhostFile::k_maxFileBytes + 1);  // sparse: nothing is written
    std::filesystem::create_directory(dir.path / "folder.ghost");
    struct Case {
        std::filesystem::path path;
        const char* says;
        bool unreadable;
    };
    const Case cases[] = {{dir.path / "missing.ghost", "no such file", false},
                          {fifo, "not a regular file", false},
                          {dir.path / "folder.ghost", "not a regular file", false},
                          {huge, "more than any ghost", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Starts as true while the cases expect false, so Read has to set it even when it fails
        // early.
        bool unreadable = true;
        EXPECT_FALSE(GhostFile::Read(c.path, error, &unreadable));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(unreadable, c.unreadable);
    }
}

}  // namespace
