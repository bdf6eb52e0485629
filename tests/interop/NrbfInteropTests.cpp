// The binary save form against an independent implementation of the same record format: the
// runtime's own binary formatter, run through Mono (Debian package mono-devel). NrbfPeer.cs declares
// the two record classes under the names and the library our writer records. Skipped, with a
// message, on a machine without mono unless STRIDE_REQUIRE_MONO is set (CI sets it).

#include "tests/game/flow/SaveTestSupport.h"

#include "game/flow/NrbfFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using namespace save_test;

namespace {

// The shell's own "command -v" exits with 0 only when it finds the tool, and its output is thrown
// away. The name is pasted in unquoted, so it has to be a plain word.
bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Returns the command's exit code, or -1 when the pipe cannot be opened or the command did not
// exit normally, for example when a signal ended it. Standard output is appended to out if given;
// error output is dropped in both cases.
int Shell(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen((cmd + (out ? " 2>/dev/null" : " >/dev/null 2>&1")).c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    // Reads to the end before pclose(), so the command can never stall on a full pipe or lose its
    // reader. The bytes are appended by length, so a nul in them survives.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        if (out) out->append(buf.data(), n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two lower-case digits per byte, so "a" and a newline give 610a and no text can break the
// line-based dump. An empty string becomes a pair of quotes, which keeps a visible token after the
// field name.
std::string Hex(const std::string& s) {
    if (s.empty()) return "\"\"";
    static const char k[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += k[c >> 4];
        out += k[c & 15];
    }
    return out;
}

// The peer's line dump of a record (see NrbfPeer.cs).
std::string PeerDump(const GameData& d) {
    std::string s = "retries " + std::to_string(d.retries) + "\nModeName " + Hex(d.ModeName) + "\ncreatedAt " +
                    Hex(d.createdAt) + "\nupdatedAt " + Hex(d.updatedAt) + "\ncollectedCoins " +
                    std::to_string(d.collectedCoins) + "\nisThisModeLocked " + (d.isThisModeLocked ? "1" : "0") + "\n";
    for (const LevelData& l : d.levels) {
        // The time is written as its bit pattern, so that NaN and the smallest denormal compare
        // exactly, which decimal text or == would not allow. 1.0f gives 3f800000 and denorm_min()
        // gives 00000001.
        std::uint32_t bits;
        std::memcpy(&bits, &l.time, 4);
        char time[16];
        std::snprintf(time, sizeof time, "%08x", bits);
        s += std::string("level ") + (l.locked ? "1" : "0") + " " + std::to_string(l.coins) + " " + time + " ";
        for (bool b : *l.stars) s += b ? '1' : '0';
        s += "\n";
    }
    return s;
}

std::vector<GameData> Records() {
    std::vector<GameData> out{Sample(0), Sample(4)};
    GameData extreme = Sample(2);
    extreme.retries = std::numeric_limits<int>::min();
    extreme.collectedCoins = std::numeric_limits<int>::max();
    extreme.levels[0].time = std::numeric_limits<float>::denorm_min();
    extreme.levels[1].time = std::numeric_limits<float>::quiet_NaN();
    // The format stores a string's length in groups of seven bits: one byte reaches 127 and two
    // reach 16383. The lengths 300 and 20000 thus need two and three bytes.
    extreme.createdAt = std::string(300, 'x');
    extreme.updatedAt = std::string(20000, 'y');
    out.push_back(extreme);
    GameData text = Sample(1);
    // The escapes are a three-byte and a four-byte UTF-8 sequence. The second becomes a surrogate
    // pair in the peer's UTF-16 strings, so both conversions are exercised.
    text.ModeName = "Ünïcødé \xE2\x9C\x93 \xF0\x9F\x8E\xAE";
    // The nul is added as a std::string of length 1, because a nul inside the literal would end
    // the text there.
    text.createdAt = "nul " + std::string(1, '\0') + " and newline \n";
    out.push_back(text);
    GameData blank = Sample(1);  // the peer shares one empty string object between the two fields
    blank.ModeName = "";
    blank.updatedAt = "";
    out.push_back(blank);
    return out;
}

class NrbfInterop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Have("mcs") || !Have("mono")) {
            // FAIL() and GTEST_SKIP() both return from SetUp(), and after either one GoogleTest
            // does not run the test body. Nothing below needs to check for the tools again.
            if (std::getenv("STRIDE_REQUIRE_MONO")) FAIL() << "mcs and mono are required (Debian package mono-devel)";
            GTEST_SKIP() << "mono is not installed (Debian package mono-devel): the interop test with the reference "
                            "binary formatter is skipped";
        }
        // The compiler names the assembly after its output file, and that is the library name
        // stored in the records. Under another file name the types in our files would no longer
        // match the peer's.
        peer = dir / "StrideKit.exe";
        const std::string source = STRIDE_FIXTURE_DIR "/../interop/NrbfPeer.cs";
        ASSERT_EQ(Shell("mcs -nologo -out:" + peer.string() + " " + source), 0) << "cannot compile " << source;
    }

    std::string Peer(const std::string& args, int* code = nullptr) {
        std::string out;
        int rc = Shell("mono " + peer.string() + " " + args, &out);
        if (code) *code = rc;
        return out;
    }

    // Each test gets a new fixture object and with it a new directory, so the peer is compiled
    // once per test.
    storage_test::TempDir dir;
    fs::path peer;
};

// Equality is judged on the two text dumps, so the NaN record can match too.
TEST_F(NrbfInterop, FilesWeWriteReadThereAsEqualValues) {
    int i = 0;
    for (const GameData& d : Records()) {
        const fs::path file = dir / ("ours-" + std::to_string(i++) + ".data");
        storage_test::Spit(file, WriteGameDataNrbf(d));
        int code = -1;
        const std::string dump = Peer("read " + file.string(), &code);
        EXPECT_EQ(code, 0) << file;
        EXPECT_EQ(dump, PeerDump(d)) << Dump(d);
    }
}

// The same dump text serves here as the peer's input. The index is raised only at the second file
// name, so that the dump and the data file of a record share a number.
TEST_F(NrbfInterop, FilesWrittenThereLoadHere) {
    int i = 0;
    for (const GameData& d : Records()) {
        const fs::path in = dir / ("dump-" + std::to_string(i) + ".txt");
        const fs::path file = dir / ("peer-" + std::to_string(i++) + ".data");
        storage_test::Spit(in, PeerDump(d));
        int code = -1;
        Peer("write " + in.string() + " " + file.string(), &code);
        ASSERT_EQ(code, 0) << in;
        const std::string bytes = storage_test::Slurp(file);
        GameDataRead read = ReadGameDataNrbf(bytes);
        ASSERT_TRUE(read.data) << read.error;
        EXPECT_SAME_DATA(*read.data, d);
        // Where the peer has no shared string to refer back to, its bytes are ours.
        if (!d.ModeName.empty() && !d.updatedAt.empty()) {
            EXPECT_EQ(bytes, WriteGameDataNrbf(d)) << Dump(d);
        }
    }
}

}  // namespace
