/*
 * Packs a GhostRecording into a compact byte string, unpacks it, and moves it to and from disk.
 * Encode writes a header, the tables of names, parameters and splits, then the frames, and closes
 * with a checksum over all of it. Decode checks the magic, version and checksum before it parses
 * the rest, and bounds each count before using it. EncodeBody and DecodeBody carry the same
 * running state from frame to frame, so a change to field order, mask bits or prediction has to be
 * made in both.
 */
#include "game/ghost/GhostFile.h"

#include "game/assist/AssistSettings.h"

#include "engine/core/FileIO.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using Frame = GhostRecording::Frame;

// Bit of the frame mask per field.
enum : uint8_t { k_time = 1, k_x = 2, k_y = 4, k_z = 8, k_rotation = 16, k_skin = 32, k_state = 64, k_values = 128 };

// Larger differences than any frame can hold; bounding them keeps the decoder's sums inside 64 bits.
constexpr int64_t k_maxDifference = int64_t(1) << 40;
constexpr int64_t k_maxTime = int64_t(1) << 40;   // microseconds: about 12 days
// 30 days in seconds, the unit of the recording's run time; frame and split times are in
// microseconds.
constexpr float k_maxRunTime = 30.f * 24 * 3600;

// Float bit patterns as integers in the floats' own order (-0 just below +0), so that the difference of
// two nearby floats is a small number of steps.
int64_t Ordered(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    // The extra -1 keeps the two zeros apart, so every bit pattern survives the round trip: +0
    // gives 0, -0 gives -1, and 1.0 (0x3f800000) gives 1065353216.
    return (b & 0x80000000u) ? -static_cast<int64_t>(b & 0x7fffffffu) - 1 : static_cast<int64_t>(b);
}

// Undoes Ordered, and returns false when the number lies outside the 32-bit range. For -1 the
// magnitude is 0 and the sign bit is put back, which gives -0. Infinities and NaNs do pass here,
// so the caller has to test for them.
bool FromOrdered(int64_t o, float& out) {
    if (o < -(int64_t(1) << 31) || o > int64_t(0x7fffffff)) return false;
    const uint32_t b = o < 0 ? (static_cast<uint32_t>(-(o + 1)) | 0x80000000u) : static_cast<uint32_t>(o);
    std::memcpy(&out, &b, sizeof out);
    return true;
}

// Extends the line through the last two values: after 100 and 103 it expects 106, so steady motion
// leaves no residual to store. The second frame has one value to go by and expects it again, and
// the first expects 0.
int64_t Predict(const int64_t* history, size_t i) {
    if (i == 0) return 0;
    if (i == 1) return history[1];
    return 2 * history[1] - history[0];  // history: [i-2], [i-1]
}

// Appends numbers to `out`, fixed widths with the low byte first. Reader has a counterpart for
// each format, and the two must stay in step.
class Writer {
public:
    std::string out;
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits to a byte, lowest group first, the top bit set while more follow: 300 becomes AC
    // 02.
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1,
    // -2 become 0, 1, 2, 3. Without it, -1 would take ten bytes.
    void Signed(int64_t v) { Varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void Text(std::string_view s) {
        Varint(s.size());
        out.append(s);
    }
};

// Reads what Writer wrote, with an error that sticks: after the first failure each read returns
// zero or an empty view and the position stays put. Callers can read several fields and test
// failed() once, but must do so before they rely on the values. The bytes are only viewed, so they
// must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view data) : m_data(data) {}
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    size_t at() const { return m_at; }
    bool done() const { return m_at == m_data.size(); }

    // Keeps the first message, since later ones only follow from it. An empty message would not
    // count as a failure. The false it returns lets callers fail and return in one statement.
    bool Fail(std::string message) {
        if (m_error.empty()) m_error = std::move(message);
        return false;
    }
    uint8_t U8(const char* what) {
        if (failed()) return 0;
        if (m_at >= m_data.size()) return Fail(std::string("the file ends inside ") + what), 0;
        return static_cast<uint8_t>(m_data[m_at++]);
    }
    uint16_t U16(const char* what) {
        // Read in a statement of its own, because the two operands of | may be evaluated in either
        // order.
        const uint16_t lo = U8(what);
        return static_cast<uint16_t>(lo | (U8(what) << 8));
    }
    uint32_t U32(const char* what) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8(what)) << (8 * i);
        return v;
    }
    uint64_t Varint(const char* what) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = U8(what);
            if (failed()) return 0;
            // The tenth byte has room for bit 63 alone; a larger value would lose bits or announce
            // an eleventh byte.
            if (shift == 63 && b > 1) return Fail(std::string(what) + " is too large"), 0;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return Fail(std::string(what) + " is too large"), 0;
    }
    // A count or number no larger than `max`.
    uint64_t Bounded(const char* what, uint64_t max) {
        const uint64_t v = Varint(what);
        if (!failed() && v > max) return Fail(std::string(what) + " " + std::to_string(v) + " is more than " + std::to_string(max)), 0;
        return v;
    }
    int64_t Difference(const char* what) {
        const uint64_t z = Varint(what);
        // Undoes the folding in Writer::Signed: 3 gives 1 ^ -1, which is -2.
        const int64_t v = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
        if (!failed() && (v > k_maxDifference || v < -k_maxDifference)) return Fail(std::string(what) + " changes by too much"), 0;
        return v;
    }
    std::string_view Bytes(size_t n, const char* what) {
        if (failed()) return {};
        // Compared with the bytes left rather than as m_at + n, which could wrap around for a huge
        // n.
        if (n > m_data.size() - m_at) return Fail(std::string("the file ends inside ") + what), std::string_view();
        const std::string_view s = m_data.substr(m_at, n);
        m_at += n;
        return s;
    }

private:
    std::string_view m_data;
    size_t m_at = 0;
    std::string m_error;
};

// Writes a mask byte for each frame, then only the fields whose bit is set, each as a difference.
// The state starts from zeros and a default Frame, as in DecodeBody, so other defaults in Frame
// would change what existing files mean. There may be at most k_maxParameters parameters, the size
// of lastValues, and at most 64, the bits of `changed`.
void EncodeBody(const GhostRecording& r, Writer& w) {
    const size_t params = r.parameters.size();
    int64_t position[3][2] = {};  // per axis: ordered value of frames i-2 and i-1
    int64_t lastTime = 0, lastStep = 0;
    Frame last;
    std::array<int32_t, GhostRecording::k_maxParameters> lastValues{};
    for (size_t i = 0; i < r.frameCount(); ++i) {
        const Frame& f = r.frame(i);
        const int32_t* values = r.quantisedValues(i);
        const int64_t step = f.time - lastTime;
        // Stores the change of the step, not the step, so an even frame rate costs nothing: times
        // 0, 16667 and 33334 have steps 0, 16667 and 16667, and residuals 0, 16667 and 0.
        const int64_t timeResidual = step - lastStep;
        int64_t residual[3];
        const float axes[3] = {f.position.x, f.position.y, f.position.z};
        // Taken between integers, so nothing is rounded and the decoder gets back the very same
        // float bits.
        for (int a = 0; a < 3; ++a) residual[a] = Ordered(axes[a]) - Predict(position[a], i);
        uint64_t changed = 0;
        for (size_t p = 0; p < params; ++p)
            if (values[p] != lastValues[p]) changed |= uint64_t(1) << p;
        const bool skin = f.skinPosition != last.skinPosition || f.skinRotation != last.skinRotation;

        uint8_t mask = 0;
        if (timeResidual) mask |= k_time;
        if (residual[0]) mask |= k_x;
        if (residual[1]) mask |= k_y;
        if (residual[2]) mask |= k_z;
        if (f.rotation != last.rotation) mask |= k_rotation;
        if (skin) mask |= k_skin;
        if (f.state != last.state) mask |= k_state;
        if (changed) mask |= k_values;
        w.U8(mask);
        if (mask & k_time) w.Signed(timeResidual);
        for (int a = 0; a < 3; ++a)
            if (residual[a]) w.Signed(residual[a]);
        if (mask & k_rotation)
            for (int c = 0; c < 4; ++c) w.Signed(f.rotation[c] - last.rotation[c]);
        if (mask & k_skin) {
            // Widened before the subtraction: offsets of 2^30 and -2^30, both accepted by the
            // decoder, differ by 2^31, one more than a signed 32-bit integer holds.
            for (int c = 0; c < 3; ++c) w.Signed(int64_t(f.skinPosition[c]) - last.skinPosition[c]);
            for (int c = 0; c < 4; ++c) w.Signed(f.skinRotation[c] - last.skinRotation[c]);
        }
        if (mask & k_state) w.Signed(f.state - last.state);
        if (mask & k_values) {
            w.Varint(changed);
            for (size_t p = 0; p < params; ++p)
                if (changed & (uint64_t(1) << p)) w.Signed(int64_t(values[p]) - lastValues[p]);
        }

        for (int a = 0; a < 3; ++a) {
            position[a][0] = position[a][1];
            position[a][1] = Ordered(axes[a]);
        }
        lastTime = f.time;
        lastStep = step;
        last = f;
        for (size_t p = 0; p < params; ++p) lastValues[p] = values[p];
    }
}

// Adds in 64 bits and stores the sum only if it lies in min..max, leaving v as it was otherwise.
// The limits must fit T for the cast to keep the value.
template <class T>
bool AddTo(T& v, int64_t d, int64_t min, int64_t max) {
    const int64_t n = static_cast<int64_t>(v) + d;
    if (n < min || n > max) return false;
    v = static_cast<T>(n);
    return true;
}

// Rebuilds the frames and appends each to r once it has passed its checks. `f` and `values` live
// across the loop, so a field whose bit is clear keeps its value from the frame before. On false,
// the reason is in the reader and r may already hold earlier frames.
bool DecodeBody(Reader& in, size_t frames, GhostRecording& r) {
    const size_t params = r.parameters.size();
    const int64_t states = static_cast<int64_t>(r.stateNames.size());
    int64_t position[3][2] = {};
    int64_t lastTime = 0, lastStep = 0;
    Frame f;
    std::array<int32_t, GhostRecording::k_maxParameters> values{};
    r.Reserve(frames);
    for (size_t i = 0; i < frames; ++i) {
        auto at = [i] { return "frame " + std::to_string(i); };
        const uint8_t mask = in.U8("a frame");
        // A clear bit means the last step is repeated, not that the time stands still.
        const int64_t step = lastStep + ((mask & k_time) ? in.Difference("the frame time") : 0);
        f.time = lastTime + step;
        if (in.failed()) return false;
        // The first frame may lie at 0, but each later one must move forward. With the upper limit
        // this also keeps lastTime and lastStep small enough for the next sums.
        if (f.time > k_maxTime || (i == 0 ? f.time < 0 : step <= 0))
            return in.Fail(at() + ": its time does not follow the frame before");
        float axes[3];
        for (int a = 0; a < 3; ++a) {
            // The position bits are neighbours, so the shift picks 2, 4 or 8 for x, y or z.
            const int64_t residual = (mask & (k_x << a)) ? in.Difference("a position") : 0;
            const int64_t ordered = Predict(position[a], i) + residual;
            if (in.failed()) return false;
            // FromOrdered goes first, as it leaves the float unset when it fails. A NaN needs the
            // isfinite test, since its comparison with the limit would be false.
            if (!FromOrdered(ordered, axes[a]) || !std::isfinite(axes[a]) || std::abs(axes[a]) > GhostRecording::k_maxCoordinate)
                return in.Fail(at() + ": the position is not a place in a level");
            position[a][0] = position[a][1];
            position[a][1] = ordered;
        }
        f.position = {axes[0], axes[1], axes[2]};
        // The 16-bit range is symmetric, so -32768 is refused although the type could hold it.
        constexpr int64_t k16 = std::numeric_limits<int16_t>::max(), k32 = int64_t(1) << 30;
        if (mask & k_rotation)
            for (auto& c : f.rotation)
                if (!AddTo(c, in.Difference("the rotation"), -k16, k16)) return in.Fail(at() + ": the rotation is out of range");
        if (mask & k_skin) {
            for (auto& c : f.skinPosition)
                if (!AddTo(c, in.Difference("the model's offset"), -k32, k32)) return in.Fail(at() + ": the model's offset is out of range");
            for (auto& c : f.skinRotation)
                if (!AddTo(c, in.Difference("the model's rotation"), -k16, k16)) return in.Fail(at() + ": the model's rotation is out of range");
        }
        // Besides an index into stateNames, -1 is accepted, and it is the only state possible when
        // there are no names.
        if ((mask & k_state) && !AddTo(f.state, in.Difference("the state"), -1, states - 1))
            return in.Fail(at() + ": the state is none of the " + std::to_string(states) + " named");
        if (mask & k_values) {
            const uint64_t changed = in.Varint("the parameter mask");
            // With 64 parameters each mask bit has an owner, and shifting by 64 would be
            // undefined, so the test is left out then.
            if (params < 64 && (changed >> params) != 0) return in.Fail(at() + ": a changed parameter does not exist");
            for (size_t p = 0; p < params; ++p) {
                if (!(changed & (uint64_t(1) << p))) continue;
                if (!AddTo(values[p], in.Difference("a parameter"), -k32, k32)) return in.Fail(at() + ": a parameter is out of range");
                const auto type = r.parameters[p].type;
                // Testing changed values is enough: they start at 0, which both types allow, and
                // were checked at each earlier change.
                if ((type == engine::AnimatorParameterType::Bool && values[p] != 0 && values[p] != 1) ||
                    (type == engine::AnimatorParameterType::Trigger && values[p] < 0))
                    return in.Fail(at() + ": a parameter holds no value of its type");
            }
        }
        if (in.failed()) return false;
        // Tested on every frame, even when neither rotation bit is set, so the defaults the first
        // frame starts from are covered as well.
        const bool rotationsOk = f.rotation != std::array<int16_t, 4>{} && f.skinRotation != std::array<int16_t, 4>{};
        if (!rotationsOk) return in.Fail(at() + ": a rotation is zero");
        r.AddStoredFrame(f, values.data());
        lastTime = f.time;
        lastStep = step;
    }
    return true;
}

// Entry i is the checksum step for one byte, worked out bit by bit in reflected order, so that
// Crc32 needs one lookup per byte. Being constexpr, the table is built at compile time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> k_crcTable = MakeCrcTable();

// Speed and flag must agree: SlowerGame is set exactly when the speed is below the maximum. A slow
// run without the flag is refused, and so is a full-speed run with it.
bool ValidGameSpeed(int speed, uint8_t assists) {
    return speed >= AssistSettings::k_minGameSpeed && speed <= AssistSettings::k_maxGameSpeed &&
           speed % AssistSettings::k_gameSpeedStep == 0 &&
           (speed < AssistSettings::k_maxGameSpeed) == ((assists & AssistSettings::SlowerGame) != 0);
}

}  // namespace

// The common CRC-32 as used by zip and PNG: "123456789" gives CBF43926, and empty input gives 0.
uint32_t GhostFile::Crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = k_crcTable[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Checks nothing itself: a recording outside the limits that Decode tests is still written, and
// then refused on reading. The order of the fields is the format, so Decode must read them in the
// same order.
std::string GhostFile::Encode(const GhostRecording& r) {
    Writer w;
    w.out.append(k_magic);
    w.U16(k_version);
    w.U8(static_cast<uint8_t>(r.mode));
    w.Varint(static_cast<uint64_t>(r.level));
    w.U8(r.assists);
    w.U8(static_cast<uint8_t>(r.gameSpeed));
    uint32_t timeBits;
    // Copied as bits, so the run time comes back exactly.
    std::memcpy(&timeBits, &r.time, sizeof timeBits);
    w.U32(timeBits);
    w.Varint(r.frameCount());
    w.Varint(r.stateNames.size());
    for (const auto& name : r.stateNames) w.Text(name);
    w.Varint(r.parameters.size());
    for (const auto& p : r.parameters) {
        w.U32(static_cast<uint32_t>(p.hash));
        w.U8(static_cast<uint8_t>(p.type));
    }
    w.Varint(r.splits.size());
    for (const auto& s : r.splits) {
        w.Varint(static_cast<uint64_t>(s.checkpoint));
        w.Varint(static_cast<uint64_t>(s.time));
    }
    // Built apart, because the body's length is written before it and has a variable width itself.
    Writer body;
    body.out.reserve(r.frameCount() * 8);
    EncodeBody(r, body);
    w.Varint(body.out.size());
    w.out += body.out;
    w.U32(Crc32(w.out));
    // A member is not moved out of its object by a plain return; the move saves a copy of the
    // whole file.
    return std::move(w.out);
}

// Returns a recording only when each check has passed and all bytes are used up; otherwise `error`
// gets the reason. On success `error` is left untouched.
std::optional<GhostRecording> GhostFile::Decode(std::string_view bytes, std::string& error) {
    auto fail = [&error](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    if (bytes.size() < k_magic.size() || bytes.substr(0, k_magic.size()) != k_magic) return fail("not a ghost file");
    if (bytes.size() < k_magic.size() + 2 + 4) return fail("the file ends inside its header");
    const std::string_view content = bytes.substr(0, bytes.size() - 4);
    Reader crc(bytes.substr(bytes.size() - 4));
    Reader in(content);
    in.Bytes(k_magic.size(), "the header");
    const uint16_t version = in.U16("the header");
    // Comes before the checksum, so a file from a newer game is reported as such even if its
    // layout differs.
    if (version != k_version)
        return fail("version " + std::to_string(version) + " is not " + std::to_string(k_version) +
                    (version > k_version ? " (made by a newer game)" : ""));
    if (crc.U32("the checksum") != Crc32(content)) return fail("the checksum does not match: the file is damaged");

    GhostRecording r;
    const uint8_t mode = in.U8("the header");
    // Modes numbered above INFINITE_RUNNER are refused, so adding one means raising this limit.
    if (!in.failed() && mode > INFINITE_RUNNER) return fail("mode " + std::to_string(mode) + " is not a game mode");
    r.mode = static_cast<Modes>(mode);
    r.level = static_cast<int>(in.Bounded("the level", GhostRecording::k_maxLevel));
    r.assists = in.U8("the header");
    r.gameSpeed = in.U8("the header");
    const uint32_t timeBits = in.U32("the header");
    std::memcpy(&r.time, &timeBits, sizeof r.time);
    if (in.failed()) return fail(in.error());
    if (r.assists & ~AssistSettings::k_allFlags) return fail("unknown assist flags " + std::to_string(r.assists));
    if (!ValidGameSpeed(r.gameSpeed, r.assists)) return fail("game speed " + std::to_string(r.gameSpeed) + "% does not match its assist flag");
    // isfinite is needed because a NaN would slip through both comparisons.
    if (!std::isfinite(r.time) || r.time < 0 || r.time > k_maxRunTime) return fail("the run time is not a time");

    const size_t frames = in.Bounded("the frame count", GhostRecording::k_maxFrames);
    const size_t states = in.Bounded("the state count", GhostRecording::k_maxStates);
    for (size_t i = 0; i < states && !in.failed(); ++i) {
        const size_t length = in.Bounded("a state name's length", GhostRecording::k_maxNameLength);
        const std::string_view name = in.Bytes(length, "a state name");
        // Works whether char is signed or not: bytes from 0x80 up are then either negative or
        // above 0x7e, and refused both ways.
        for (char c : name)
            if (c < 0x20 || c > 0x7e) return fail("state name " + std::to_string(i) + " holds other than printable characters");
        r.stateNames.emplace_back(name);
    }
    const size_t params = in.Bounded("the parameter count", GhostRecording::k_maxParameters);
    for (size_t i = 0; i < params && !in.failed(); ++i) {
        GhostRecording::Parameter p;
        p.hash = static_cast<int>(in.U32("a parameter"));
        const uint8_t type = in.U8("a parameter");
        if (!in.failed() && type > static_cast<uint8_t>(engine::AnimatorParameterType::Trigger))
            return fail("parameter " + std::to_string(i) + " has no type " + std::to_string(type));
        p.type = static_cast<engine::AnimatorParameterType>(type);
        r.parameters.push_back(p);
    }
    const size_t splits = in.Bounded("the split count", GhostRecording::k_maxSplits);
    for (size_t i = 0; i < splits && !in.failed(); ++i) {
        GhostRecording::Split s;
        s.checkpoint = static_cast<int>(in.Bounded("a split's checkpoint", 0xFFFF));
        s.time = static_cast<int64_t>(in.Bounded("a split's time", k_maxTime));
        r.splits.push_back(s);
    }
    const uint64_t bodyLength = in.Varint("the body length");
    if (in.failed()) return fail(in.error());
    // An exact match, so neither a cut body nor extra bytes before the checksum get through.
    if (bodyLength != content.size() - in.at()) return fail("the body's length does not match the file");
    if (frames == 0) return fail("the ghost has no frames");
    // Every frame takes a byte at least: a count the body cannot hold reserves nothing.
    if (frames > bodyLength) return fail("the body is too short for " + std::to_string(frames) + " frames");
    if (!DecodeBody(in, frames, r)) return fail(in.error());
    if (!in.done()) return fail("the body holds more than its frames");
    // There is at least one frame by now, so the index of the last one cannot wrap below zero.
    for (const auto& s : r.splits)
        if (s.time > r.frameTime(r.frameCount() - 1)) return fail("a split lies after the last frame");
    return r;
}

// Sets `unreadable` only when the file system fails, so a caller can tell a file it could not get
// at from one that is absent, too large or refused by Decode.
std::optional<GhostRecording> GhostFile::Read(const fs::path& path, std::string& error, bool* unreadable) {
    bool ioFailure = false;
    // With a local to point at, the lines below can write the flag without testing for null.
    if (!unreadable) unreadable = &ioFailure;
    *unreadable = false;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before ec, which may also be set for a missing path and would make it look
    // unreadable.
    if (status.type() == fs::file_type::not_found) {
        error = "no such file";
        return std::nullopt;
    }
    if (ec) {
        error = "cannot look at it: " + ec.message();
        *unreadable = true;
        return std::nullopt;
    }
    if (status.type() != fs::file_type::regular) {
        error = "not a regular file";
        return std::nullopt;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read its size: " + ec.message();
        *unreadable = true;
        return std::nullopt;
    }
    // Refused before reading, so that a huge file is never loaded into memory.
    if (size > k_maxFileBytes) {
        error = "the file has " + std::to_string(size) + " bytes, more than any ghost";
        return std::nullopt;
    }
    std::string bytes;
    if (!engine::ReadFile(path, bytes, &error)) {
        *unreadable = true;
        return std::nullopt;
    }
    if (bytes.size() > k_maxFileBytes) {
        error = "the file grew past " + std::to_string(k_maxFileBytes) + " bytes while it was read";
        return std::nullopt;
    }
    return Decode(bytes, error);
}

// Stores what Encode makes, without trying to decode it first; the result is that of
// WriteFileAtomic.
bool GhostFile::Write(const fs::path& path, const GhostRecording& recording, std::string* error) {
    return engine::WriteFileAtomic(path, Encode(recording), error);
}
