// stride save list / show: what a user sees of the save slots, in each storage form, without the
// tool changing any slot.

#include "game/flow/GameData.h"
#include "game/flow/NrbfFormat.h"

#include "tests/engine/storage/StorageTestSupport.h"

#include "engine/core/Preferences.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace KESTRELBAY::StrideKit;
using storage_test::Listing;
using storage_test::Slurp;
using storage_test::Spit;

namespace {

// Runs the built command-line program on save folders made on the spot and checks its exit codes,
// its printed text and, where a slot is damaged, that the files stay as they were. Slot builds a
// save with known totals, a test writes it in binary, JSON or preference form, and RunStride
// starts the program and hands back a Result. The program is a separate process, so only its
// arguments and the files on disk reach it; everything must be written before RunStride is called.
struct Result {
    int code = -1;
    std::string out;  // stdout
    std::string all;  // stdout and stderr
};

// Runs the command twice, first for stdout alone and then for both streams together, so it suits
// only commands that can be repeated without changing the outcome. The arguments go to the shell
// unquoted, so paths in them must hold no spaces or shell characters.
Result RunStride(const std::string& args) {
    Result r;
    const std::string cmd = std::string(STRIDE_BINARY) + " " + args;
    for (bool withErr : {false, true}) {
        FILE* p = popen((cmd + (withErr ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf;
        std::string text;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
        int status = pclose(p);
        // The second run overwrites the code of the first. A program ended by a signal has no exit
        // status and is reported as -1.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        (withErr ? r.all : r.out) = text;
    }
    return r;
}

// The totals the tests expect come from here: coins 10 + 20 + 30 = 60, and stars 1 + 2 + 1 = 4,
// since every level has the first star and only level 1 has the third as well.
GameData Slot(const std::string& mode, int retries) {
    GameData d;
    d.retries = retries;
    d.ModeName = mode;
    d.createdAt = "12/23/2026 04:05:06";
    d.updatedAt = "12/24/2026 10:00:00";
    d.collectedCoins = 2;
    for (int i = 0; i < 3; ++i) {
        LevelData l;
        // One locked level, and below one level with a time, give the detailed view both variants
        // of each to print.
        l.locked = i == 2;
        l.coins = 10 * (i + 1);
        l.time = i == 0 ? 65.7f : 0.0f;
        (*l.stars)[0] = true;
        (*l.stars)[2] = i == 1;
        d.levels.push_back(l);
    }
    return d;
}

class SaveTool : public ::testing::Test {
protected:
    std::string Data() const { return "--data-dir " + dir.path().string(); }
    storage_test::TempDir dir;
};

TEST_F(SaveTool, ListsTheFourSlotsOfTheBinaryForm) {
    Spit(dir / "save_0.data", WriteGameDataNrbf(Slot("TUTORIAL", 3)));
    GameData locked = Slot("STARTER", 0);
    locked.isThisModeLocked = true;
    Spit(dir / "save_1.data", WriteGameDataNrbf(locked));
    // Cutting at 40 bytes leaves the file ending inside a library name: at byte 23 there are 40 -
    // 23 = 17 bytes left, fewer than the 64 announced. The expected message depends on this exact
    // cut.
    const std::string damaged = WriteGameDataNrbf(Slot("ADVANCE", 1)).substr(0, 40);
    Spit(dir / "save_3.data", damaged);

    Result r = RunStride("save list " + Data());
    ASSERT_EQ(r.code, 0) << r.all;
    EXPECT_NE(r.out.find("save slots (binary form, " + dir.path().string() + ")\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 0: TUTORIAL, retries 3, coins 60, stars 4, created 12/23/2026 04:05:06, "
                         "updated 12/24/2026 10:00:00\n"),
              std::string::npos)
        << r.out;
    // The text stops at the comma because only the locked mark and the retries matter here; slot 0
    // has already pinned the full line.
    EXPECT_NE(r.out.find("slot 1: STARTER (locked), retries 0,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 2: empty\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 3: damaged: binary save: byte 23: the length 64 of a library name exceeds the 17 bytes left\n"), std::string::npos) << r.out;
    // Looking changes nothing: the damaged slot stays where it is.
    EXPECT_EQ(Slurp(dir / "save_3.data"), damaged);
    // Also rules out a copy or a renamed file with "damaged" in its name next to the slot.
    for (const std::string& entry : Listing(dir.path())) EXPECT_EQ(entry.find("damaged"), std::string::npos) << entry;
}

TEST_F(SaveTool, ShowsOneSlotInDetailOrAsItsJsonText) {
    const GameData slot = Slot("ADVANCE", 5);
    Spit(dir / "save_2.data", WriteGameDataNrbf(slot));
    Result r = RunStride("save show 2 " + Data());
    ASSERT_EQ(r.code, 0) << r.all;
    // The whole output is compared, so any change of wording or spacing fails here. The 65.7
    // seconds show as 1:05 with the fraction dropped, a time of 0 shows as none, and the 2
    // collected coins stay out of the sum of 60.
    EXPECT_EQ(r.out,
              "slot 2 (save_2.data)\n"
              "  mode: ADVANCE\n"
              "  retries: 5\n"
              "  coins: 60 (collected coins 2)\n"
              "  stars: 4\n"
              "  created: 12/23/2026 04:05:06\n"
              "  updated: 12/24/2026 10:00:00\n"
              "  levels: 3\n"
              "    0: open, coins 10, time 1:05, stars *--\n"
              "    1: open, coins 20, time none, stars *-*\n"
              "    2: locked, coins 30, time none, stars *--\n");

    Result json = RunStride("save show 2 --json " + Data());
    ASSERT_EQ(json.code, 0) << json.all;
    EXPECT_EQ(json.out, slot.ToJson() + "\n");

    Result empty = RunStride("save show 1 " + Data());
    // Exit code 1 means the slot holds nothing to show, while 2 below is for a slot number outside
    // 0 to 3.
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.all.find("slot 1: empty (save_1.data)"), std::string::npos) << empty.all;
    EXPECT_EQ(RunStride("save show 4 " + Data()).code, 2);
}

TEST_F(SaveTool, ReadsTheFormTheScenesAuthor) {
    // The fixture's menu scene authors a GameSaver in the JSON form with the file name "slot".
    const std::string assets = "--assets " STRIDE_FIXTURE_DIR "/saves/assets ";
    Spit(dir / "slot_1.json", Slot("STARTER", 9).ToJson());
    // Valid JSON with a wrong type, so the message must name the field rather than call the text
    // unreadable.
    Spit(dir / "slot_2.json", "{\"retries\":\"many\"}");
    Spit(dir / "save_0.data", WriteGameDataNrbf(Slot("TUTORIAL", 3)));  // another form's file: not read
    Result r = RunStride("save list " + assets + Data());
    ASSERT_EQ(r.code, 0) << r.all;
    EXPECT_NE(r.out.find("(JSON form, "), std::string::npos) << r.out;
    // A good binary save lies in save_0.data, so "empty" proves that the form set in the scene
    // decides which files are read.
    EXPECT_NE(r.out.find("slot 0: empty"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 1: STARTER, retries 9,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 2: damaged: JSON save: retries is a string, expected an integer"), std::string::npos)
        << r.out;
}

TEST_F(SaveTool, ReadsThePreferenceForm) {
    // A scene folder of its own whose GameSaver uses the preference store.
    fs::create_directories(dir / "assets" / "scenes");
    Spit(dir / "assets" / "scenes" / "build.json", R"({"scenes": ["menu"]})");
    Spit(dir / "assets" / "scenes" / "menu.json",
         R"({"type": "Scene", "objects": [{"components": [{"type": "GameSaver", "mode": "PlayerPrefs"}]}]})");
    fs::create_directories(dir / "data");
    // Preferences are shared by the whole test process. Resetting before and after keeps entries
    // from leaking between tests, and Load has to come before Save, which takes no path of its
    // own.
    engine::Preferences::ResetForTests();
    engine::Preferences::Load(dir / "data" / engine::Preferences::k_defaultFileName);
    engine::Preferences::SetString("3", Slot("INFINITE_RUNNER", 2).ToJson());
    // The store itself stays valid here; only the text under key 0 is no save. Damage to the store
    // file is a different case with a different message.
    engine::Preferences::SetString("0", "not json");
    ASSERT_TRUE(engine::Preferences::Save());
    engine::Preferences::ResetForTests();

    Result r = RunStride("save list --assets " + (dir / "assets").string() + " --data-dir " + (dir / "data").string());
    ASSERT_EQ(r.code, 0) << r.all;
    EXPECT_NE(r.out.find("(preference form, keys 0-3 of "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 0: damaged: JSON save: not valid JSON"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 3: INFINITE_RUNNER, retries 2,"), std::string::npos) << r.out;
    Result show = RunStride("save show 3 --json --assets " + (dir / "assets").string() + " --data-dir " +
                      (dir / "data").string());
    EXPECT_EQ(show.out, Slot("INFINITE_RUNNER", 2).ToJson() + "\n");
}

TEST_F(SaveTool, DamagedPreferenceStoreIsShownAndLeftAsItIs) {
    fs::create_directories(dir / "assets" / "scenes");
    Spit(dir / "assets" / "scenes" / "build.json", R"({"scenes": ["menu"]})");
    Spit(dir / "assets" / "scenes" / "menu.json",
         R"({"type": "Scene", "objects": [{"components": [{"type": "GameSaver", "mode": "PlayerPrefs"}]}]})");
    fs::create_directories(dir / "data");
    const fs::path store = dir / "data" / engine::Preferences::k_defaultFileName;
    engine::Preferences::ResetForTests();
    engine::Preferences::Load(store);
    // Retries equal the slot number, so each line that is still readable later can be told apart
    // from the others.
    for (int slot = 0; slot < 4; ++slot) engine::Preferences::SetString(std::to_string(slot), Slot("TUTORIAL", slot).ToJson());
    ASSERT_TRUE(engine::Preferences::Save());
    engine::Preferences::ResetForTests();
    // One bad byte inside slot 1's entry: the file is no longer JSON.
    std::string text = Slurp(store);
    // The search text is 6 characters long, so offset 8 falls just inside the entry's braces. It
    // relies on Save writing the entry as an object in this spacing. A raw control character is
    // invalid in JSON both inside and outside a string.
    text[text.find("\"1\": {") + 8] = '\x01';
    Spit(store, text);
    // Taken after the damage and before the first run, so any difference later comes from the
    // program.
    const auto before = Listing(dir / "data");

    const std::string args = " --assets " + (dir / "assets").string() + " --data-dir " + (dir / "data").string();
    Result r = RunStride("save list" + args);
    // Listing succeeds even with a damaged slot, whereas showing that slot below exits with 1.
    ASSERT_EQ(r.code, 0) << r.all;
    EXPECT_NE(r.out.find("slot 0: TUTORIAL, retries 0,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 1: damaged: preference 1 cannot be read: not valid JSON"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("slot 3: TUTORIAL, retries 3,"), std::string::npos) << r.out;
    Result show = RunStride("save show 1" + args);
    EXPECT_EQ(show.code, 1);
    EXPECT_NE(show.all.find("slot 1: damaged"), std::string::npos) << show.all;
    // Nothing moved aside, no log file, the store byte for byte as it was.
    EXPECT_EQ(Listing(dir / "data"), before);
    // Compared as a plain condition, so a failure does not print both whole stores.
    EXPECT_TRUE(Slurp(store) == text);
}

}  // namespace
