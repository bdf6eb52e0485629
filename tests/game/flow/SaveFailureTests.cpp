// Saves that cannot reach storage: a slot that cannot be kept aside or read is never written over, a
// failed save is reported through lastSaveError and retried, and authored names stay in the data folder.

#include "SaveTestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Preferences.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace save_test;
using storage_test::Listing;
using storage_test::LogCapture;
using storage_test::Slurp;
using storage_test::Spit;
using Mode = GameSaver::Mode;
namespace fs = std::filesystem;

// A folder inside `base` whose path is so long that "save_0.data" and the saver's temporary name still
// fit within the system's path limit, but "save_0.data.damaged-YYYYMMDD-HHMMSS" does not.
fs::path FolderNearThePathLimit(const fs::path& base, std::size_t slotNameLength) {
    const std::size_t target = 4095 - slotNameLength - 1 - 21;  // the aside suffix is 24 bytes, the temporary's about 18
    fs::path p = base;
    while (p.string().size() + 1 < target) {
        const std::size_t room = target - p.string().size() - 1;
        p /= std::string(std::min<std::size_t>(room, 200), 'd');
    }
    fs::create_directories(p);
    return p;
}

class DataFolder {
public:
    explicit DataFolder(const fs::path& folder) : m_old(engine::Application::persistentDataPath()) {
        engine::Application::SetPersistentDataPath(folder);
    }
    ~DataFolder() { engine::Application::SetPersistentDataPath(m_old); }

private:
    fs::path m_old;
};

TEST(SaveFailure, DamagedSlotThatCannotBeKeptAsideIsNeverWrittenOver) {
    for (Mode mode : {Mode::Binary, Mode::JSON}) {
        SCOPED_TRACE(mode == Mode::Binary ? "binary" : "JSON");
        SaveWorld w(mode);
        LogCapture log;
        const fs::path folder = FolderNearThePathLimit(w.data(), w.saver().GetFilePath(0).filename().string().size());
        DataFolder data(folder);
        const std::string damaged = "\x01\x02 not a slot";
        Spit(w.saver().GetFilePath(0), damaged);

        EXPECT_FALSE(w.saver().Load(0));
        EXPECT_TRUE(log.Has(engine::LogLevel::Error, "cannot move")) << log.All();
        // What a level start or the mode screen does next: save a fresh record to the slot.
        w.saver().Save(Sample(1), 0);
        EXPECT_TRUE(Slurp(w.saver().GetFilePath(0)) == damaged);
        EXPECT_NE(w.saver().lastSaveError().find("cannot be kept aside"), std::string::npos) << w.saver().lastSaveError();
        EXPECT_EQ(Listing(folder), std::set<std::string>{w.saver().GetFilePath(0).filename().string()});

        // Other slots save as usual, and a success clears the error.
        w.saver().Save(Sample(1), 1);
        EXPECT_TRUE(w.saver().lastSaveError().empty()) << w.saver().lastSaveError();
        EXPECT_TRUE(w.saver().Load(1));
    }
}

TEST(SaveFailure, SlotThatCannotBeReadIsNotDamageAndNotWrittenOver) {
    SaveWorld w(Mode::Binary);
    LogCapture log;
    const fs::path slot = w.saver().GetFilePath(2);
    fs::create_symlink(slot.filename(), slot);  // opening it fails (a loop), whatever the user's rights
    EXPECT_EQ(w.saver().Inspect(2).state, GameSaver::Slot::State::Unreadable);
    EXPECT_FALSE(w.saver().Load(2));
    w.saver().Save(Sample(1), 2);
    EXPECT_NE(w.saver().lastSaveError().find("not written over"), std::string::npos) << w.saver().lastSaveError();
    EXPECT_TRUE(fs::is_symlink(slot));
    for (const auto& name : Listing(w.data())) EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
}

TEST(SaveFailure, FailedSaveIsReportedAndTheNextFinishRetriesIt) {
    SaveWorld w(Mode::JSON);
    LogCapture log;
    w.game().LoadState(0, Sample(1));  // the tutorial's slot, as the mode screen loads it
    Spit(w.data() / "file", "a file where the data folder should be");
    {
        DataFolder blocked(w.data() / "file" / "data");
        w.game().RequestUnlockMode(1);  // the tutorial's end opens the next mode
        EXPECT_FALSE(w.saver().lastSaveError().empty());
        w.game().RequestSaving();  // the level's own save fails as well
        EXPECT_NE(GameSaver::LastSaveErrorOfRun().find("cannot write"), std::string::npos) << GameSaver::LastSaveErrorOfRun();
        EXPECT_TRUE(log.Has(engine::LogLevel::Error, "cannot write save slot 0")) << log.All();
    }
    // Storage is back: the next finish writes the level's slot and the unlock that was lost.
    w.game().RequestSaving();
    EXPECT_TRUE(w.saver().lastSaveError().empty()) << w.saver().lastSaveError();
    EXPECT_TRUE(w.saver().Load(0));
    ASSERT_TRUE(w.saver().Load(1));
    EXPECT_FALSE(w.saver().Load(1)->isThisModeLocked);
}

TEST(SaveFailure, AuthoredNamesStayOnePlainFileInTheDataFolder) {
    const std::pair<std::string, bool> names[] = {
        {"save", true},      {"my progress", true},   {"../../escaped", false}, {"a/b", false},
        {"..", false},       {".", false},            {"", false},              {std::string(226, 'n'), false},
        {std::string(200, 'n'), true}, {std::string("nul\0byte", 8), false},
    };
    for (const auto& [name, ok] : names) {
        SCOPED_TRACE("fileName \"" + name + "\"");
        std::string why;
        EXPECT_EQ(GameSaver::CheckFileName(name, why), ok) << why;
        SaveWorld w(Mode::Binary);
        LogCapture log;
        w.saver().fileName = name;
        w.saver().Save(Sample(1), 0);
        EXPECT_EQ(w.saver().lastSaveError().empty(), ok) << w.saver().lastSaveError();
        EXPECT_EQ(w.saver().GetFilePath(0).empty(), !ok);
        if (ok) {
            EXPECT_EQ(w.saver().GetFilePath(0).parent_path(), w.data());
        } else {
            EXPECT_TRUE(Listing(w.data()).count(engine::Preferences::k_defaultFileName) || Listing(w.data()).empty());
            EXPECT_FALSE(fs::exists(w.data().parent_path().parent_path() / "escaped_0.data"));
        }
    }
    std::string why;
    EXPECT_FALSE(GameSaver::CheckExtension("../data", why));
    EXPECT_TRUE(GameSaver::CheckExtension("sav", why));
}

}  // namespace
