// Save slots on disk and in the preference store: names, keys, the three forms, damaged slots kept
// aside, and nothing half-written left behind.

#include "SaveTestSupport.h"

#include "game/flow/NrbfFormat.h"

#include "engine/core/Preferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace save_test;
using storage_test::Listing;
using storage_test::LogCapture;
using storage_test::Slurp;
using storage_test::Spit;
using Mode = GameSaver::Mode;

// Each TEST_P of this suite runs once per storage form, with the form handed to SaveWorld.
class EveryForm : public ::testing::TestWithParam<Mode> {};

INSTANTIATE_TEST_SUITE_P(Forms, EveryForm, ::testing::Values(Mode::Binary, Mode::JSON, Mode::PlayerPrefs),
                         [](const auto& info) {
                             // Becomes the end of the test's name, where gtest accepts only
                             // letters, digits and underscores.
                             return std::string(info.param == Mode::Binary ? "Binary"
                                                : info.param == Mode::JSON ? "JSON"
                                                                           : "PlayerPrefs");
                         });

// Slots 0 and 2 are filled and 1 and 3 left empty, so a list that packed its saves together
// instead of keeping each at its own index would fail.
TEST_P(EveryForm, SavedSlotsLoadEqualAndListInPlace) {
    SaveWorld w(GetParam());
    LogCapture log;
    // Sample(0) has no levels, so an empty level list must survive the round trip too.
    const GameData zero = Sample(4), two = Sample(0);
    w.saver().Save(zero, 0);
    w.saver().Save(two, 2);
    auto loaded = w.saver().Load(0);
    ASSERT_TRUE(loaded);
    EXPECT_SAME_DATA(*loaded, zero);

    auto list = w.saver().LoadList();
    ASSERT_TRUE(list[0] && list[2]);
    EXPECT_FALSE(list[1]);
    EXPECT_FALSE(list[3]);
    EXPECT_SAME_DATA(*list[2], two);
    EXPECT_TRUE(list[2]->levels.empty());

    // Replacing a slot replaces all of it; deleting a missing one is silent.
    w.saver().Save(two, 0);
    // The slot held a save with levels and now gets one without, so anything left of the old save
    // would show.
    EXPECT_SAME_DATA(*w.saver().Load(0), two);
    w.saver().Delete(1);
    w.saver().Delete(0);
    EXPECT_FALSE(w.saver().Load(0));
    EXPECT_TRUE(w.saver().Load(2));
    EXPECT_TRUE(log.messages.empty()) << log.All();
}

TEST_P(EveryForm, DamagedSlotIsLoggedKeptAsideAndReadAsNone) {
    SaveWorld w(GetParam());
    LogCapture log;
    // Opens like a JSON save and then breaks off into control bytes, so none of the three forms
    // can read it.
    const std::string garbage = "{\"retries\":\x01\x02 not a slot";
    if (GetParam() == Mode::PlayerPrefs) {
        engine::Preferences::SetString("1", garbage);
    } else {
        Spit(w.saver().GetFilePath(1), garbage);
    }
    // Inspect only reports the damage. It is Load that logs the error and moves the slot aside,
    // which is why the log is still empty here.
    auto inspected = w.saver().Inspect(1);
    EXPECT_EQ(inspected.state, GameSaver::Slot::State::Damaged);
    EXPECT_FALSE(inspected.reason.empty());
    EXPECT_TRUE(log.messages.empty()) << "inspecting changes nothing";

    EXPECT_FALSE(w.saver().Load(1));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "save slot 1")) << log.All();
    EXPECT_FALSE(w.saver().Load(1)) << "the damaged slot is out of the way now";

    // The next save starts afresh and leaves the damaged copy alone.
    w.saver().Save(Sample(1), 1);
    EXPECT_TRUE(w.saver().Load(1));
    if (GetParam() == Mode::PlayerPrefs) {
        // The damaged value sits under a key of its own, in the file on disk.
        const std::string file = Slurp(w.data() / engine::Preferences::k_defaultFileName);
        // The search includes the opening quote, so it matches only where a quoted text begins
        // with the slot's key.
        EXPECT_NE(file.find("\"1.damaged-"), std::string::npos) << file;
    } else {
        // What follows ".damaged-" is not fixed, so kept copies are found by the start of their
        // names; rfind with position 0 is a starts-with test.
        const std::string name = w.saver().GetFilePath(1).filename().string();
        int kept = 0;
        for (const std::string& entry : Listing(w.data()))
            if (entry.rfind(name + ".damaged-", 0) == 0) {
                ++kept;
                EXPECT_EQ(Slurp(w.data() / entry), garbage);
            }
        // Two loads and a save have passed since the damage, and together they may leave only one
        // copy.
        EXPECT_EQ(kept, 1);
    }
}

// A save replaces a slot only after looking at what is there now, even where the saver read or wrote
// that slot a moment before: something else may have damaged the file in between.
TEST(GameSaver, ASlotDamagedSinceTheSaverLastSawItIsKeptAsideBeforeAReplace) {
    // Only the two file forms take part, because the damage is written straight into the slot's
    // own file.
    for (Mode mode : {Mode::Binary, Mode::JSON}) {
        SCOPED_TRACE(mode == Mode::Binary ? "Binary" : "JSON");
        SaveWorld w(mode);
        LogCapture log;
        w.saver().Save(Sample(1), 1);
        ASSERT_TRUE(w.saver().Load(1));
        // Keeps the first nine bytes of the real save, so the file still begins like a good one
        // and the damage shows only on reading further.
        const std::string garbage = Slurp(w.saver().GetFilePath(1)).substr(0, 9) + "\x01 not a slot";
        Spit(w.saver().GetFilePath(1), garbage);

        w.saver().Save(Sample(2), 1);
        // Finding a damaged slot in the way does not make the save itself fail.
        EXPECT_TRUE(w.saver().lastSaveError().empty()) << w.saver().lastSaveError();
        auto loaded = w.saver().Load(1);
        ASSERT_TRUE(loaded);
        EXPECT_SAME_DATA(*loaded, Sample(2));
        const std::string name = w.saver().GetFilePath(1).filename().string();
        int kept = 0;
        for (const std::string& entry : Listing(w.data()))
            if (entry.rfind(name + ".damaged-", 0) == 0 && Slurp(w.data() / entry) == garbage) ++kept;
        EXPECT_EQ(kept, 1) << "the damaged file is kept, not written over";
    }
}

TEST_P(EveryForm, WritesLeaveNoTemporaryFiles) {
    SaveWorld w(GetParam());
    // Fills every slot, so the check covers first writes to separate files as well as, in the
    // preference form, repeated writes to one store.
    for (int i = 0; i < GameSaver::TotalSlots; ++i) w.saver().Save(Sample(i), i);
    for (const std::string& entry : Listing(w.data()))
        EXPECT_EQ(entry.find(".tmp-"), std::string::npos) << entry;
}

// Four stray files are laid beside the slot, and the frame may remove just one: the temporary file
// whose writing process has ended.
TEST_P(EveryForm, StartingRemovesWhatSavesKilledMidWriteLeftAndNothingElse) {
    SaveWorld w(GetParam());
    w.saver().Save(Sample(1), 2);
    // The file a slot lives in: its own in the file forms, the preference store in the other.
    const std::filesystem::path slot =
        GetParam() == Mode::PlayerPrefs ? engine::Preferences::File() : w.saver().GetFilePath(2);
    const std::string name = slot.filename().string();
    // A child that exits at once and has been waited for yields a process id that no longer
    // belongs to a running process.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    // The name is a dot, the slot's file name, ".tmp-", the writer's process id, a dash and a
    // number, such as ".save_2.json.tmp-4711-0" for process 4711.
    const std::string left = "." + name + ".tmp-" + std::to_string(ended) + "-0";
    // Carries this test's own process id, so it looks like a write still in progress and has to
    // stay.
    const std::string running = "." + name + ".tmp-" + std::to_string(::getpid()) + "-9";
    // The last two must stay as well: one has nothing to do with saves, the other has no process
    // id after ".tmp-".
    for (const std::string& f : {left, running, std::string("notes.txt"), "." + name + ".tmp-old"}) Spit(w.data() / f, "x");
    const std::set<std::string> before = Listing(w.data());

    LogCapture log;
    w.runtime().Frame(1.0 / 60.0);
    // Comparing whole listings also catches a file that was added or removed by mistake.
    std::set<std::string> expected = before;
    expected.erase(left);
    EXPECT_EQ(Listing(w.data()), expected);
    EXPECT_TRUE(w.saver().Load(2)) << "the slot itself is untouched";
}

TEST(GameSaver, FileNamesFollowTheAuthoredFields) {
    SaveWorld w(Mode::JSON);
    w.saver().Save(Sample(1), 0);
    EXPECT_TRUE(std::filesystem::exists(w.data() / "save_0.json"));
    EXPECT_TRUE(GameData::FromJson(Slurp(w.data() / "save_0.json")));

    // The saver reads these fields at each call, so changing them takes effect with the next save
    // or path, without a new saver.
    w.saver().mode = Mode::Binary;
    w.saver().Save(Sample(1), 2);
    EXPECT_TRUE(ReadGameDataNrbf(Slurp(w.data() / "save_2.data")).data);

    w.saver().fileName = "progress";
    // Given without its dot, and used by the binary form only: the JSON path below still ends in
    // ".json".
    w.saver().binaryFileExtension = "sav";
    EXPECT_EQ(w.saver().GetFilePath(3), w.data() / "progress_3.sav");
    w.saver().mode = Mode::JSON;
    EXPECT_EQ(w.saver().GetFilePath(3), w.data() / "progress_3.json");
}

TEST(GameSaver, PreferenceFormUsesTheSlotNumberAsKeyAndWritesTheStoreAtOnce) {
    SaveWorld w(Mode::PlayerPrefs);
    // Another setting in the same store, which saving and deleting a slot must leave alone.
    engine::Preferences::SetInt("Music", 1);
    w.saver().Save(Sample(2), 3);
    EXPECT_EQ(engine::Preferences::GetString("3"), Sample(2).ToJson());
    EXPECT_FALSE(engine::Preferences::HasUnsavedChanges());

    // What is on disk is what a restart sees.
    engine::Preferences::Load(w.data() / engine::Preferences::k_defaultFileName);
    ASSERT_TRUE(w.saver().Load(3));
    EXPECT_SAME_DATA(*w.saver().Load(3), Sample(2));

    w.saver().Delete(3);
    EXPECT_FALSE(engine::Preferences::HasKey("3"));
    EXPECT_EQ(engine::Preferences::GetInt("Music"), 1);
    // Reading the file back shows that the deletion reached the disk too, not just the values in
    // memory.
    engine::Preferences::Load(w.data() / engine::Preferences::k_defaultFileName);
    EXPECT_FALSE(engine::Preferences::HasKey("3"));
}

TEST(GameSaver, SlotsOutsideTheFourAreRefused) {
    SaveWorld w(Mode::Binary);
    LogCapture log;
    // 4 and -1 are the nearest numbers outside the range on either side; both saves must be
    // refused before any file is made.
    w.saver().Save(Sample(1), 4);
    w.saver().Save(Sample(1), -1);
    EXPECT_FALSE(w.saver().Load(4));
    EXPECT_TRUE(log.Has(engine::LogLevel::Error, "slots are 0 to 3")) << log.All();
    EXPECT_FALSE(std::filesystem::exists(w.data() / "save_4.data"));
    EXPECT_FALSE(std::filesystem::exists(w.data() / "save_-1.data"));
}

TEST(GameSaver, OversizedOrFolderSlotIsDamaged) {
    SaveWorld w(Mode::Binary);
    LogCapture log;
    // Puts a folder where the slot's file belongs.
    std::filesystem::create_directories(w.saver().GetFilePath(0));
    EXPECT_EQ(w.saver().Inspect(0).reason, "not a regular file");
    // One byte over the limit. The content is no save either, so the reason text is what shows
    // that the size decided it.
    std::string big(GameSaver::k_maxSlotBytes + 1, '\0');
    Spit(w.saver().GetFilePath(1), big);
    EXPECT_NE(w.saver().Inspect(1).reason.find("more than any save"), std::string::npos);
    EXPECT_FALSE(w.saver().Load(1));
}

}  // namespace
