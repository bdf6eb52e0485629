// Where ghosts are kept and which run is kept: the fastest, except that an assisted run never replaces
// an unassisted one; a damaged ghost is ignored with a message and kept aside, never overwritten.

#include "GhostTestSupport.h"

#include "game/assist/AssistSettings.h"
#include "game/ghost/GhostFile.h"
#include "game/ghost/GhostLibrary.h"

#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using ghost_test::MakeRecording;
using ghost_test::ScratchDir;

// GoogleTest builds a new fixture for each test, so each has its own scratch folder. SetUp points
// the application's data path there before the test body runs, and the library's files land in it.
class GhostLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Application::SetPersistentDataPath(dir.path); }
    // The path is a global setting: left in place, it would lead later tests into this test's
    // folder.
    void TearDown() override { engine::Application::SetPersistentDataPath({}); }

    // Level 3 is the one these tests look up unless they say otherwise. A single assist is enough
    // for a run to count as assisted.
    static GhostRecording Run(float time, bool assisted, int level = 3) {
        GhostRecording r = MakeRecording(30, time);
        r.level = level;
        if (assisted) r.assists = AssistSettings::NoDamage;
        return r;
    }
    // Bare file names in no set order. The iterator throws if the folder is missing, so call this
    // after something has been written.
    std::vector<std::filesystem::path> Files() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(GhostLibrary::Folder())) out.push_back(e.path().filename());
        return out;
    }

    ScratchDir dir{"ghost-library"};
};

TEST_F(GhostLibraryTest, EachModeAndLevelHasItsFileInTheGhostsFolderBesideTheSlots) {
    EXPECT_EQ(GhostLibrary::PathOf(TUTORIAL, 0), dir.path / "ghosts" / "TUTORIAL-0.ghost");
    EXPECT_EQ(GhostLibrary::PathOf(INFINITE_RUNNER, 12), dir.path / "ghosts" / "INFINITE_RUNNER-12.ghost");
    std::string message;
    ASSERT_EQ(GhostLibrary::Offer(Run(10, false), message), GhostLibrary::Outcome::Kept) << message;
    EXPECT_TRUE(std::filesystem::is_regular_file(GhostLibrary::PathOf(TUTORIAL, 3)));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "save_0.data")) << "slots are not touched";
}

// Between runs of the same kind the new one must be strictly faster: 10 against 10 keeps the old.
// Between kinds the time does not count: an unassisted 14 replaces an assisted 10, and an assisted
// 5 does not replace an unassisted 10.
TEST_F(GhostLibraryTest, TheFastestRunIsKeptButAnAssistedRunNeverReplacesAnUnassistedOne) {
    struct Case {
        const char* name;
        std::optional<GhostRecording> kept;
        GhostRecording run;
        GhostLibrary::Outcome outcome;
        float timeAfter;
        bool assistedAfter;
    };
    using O = GhostLibrary::Outcome;
    const Case cases[] = {
        {"first run", std::nullopt, Run(12, false), O::Kept, 12, false},
        {"first run, assisted", std::nullopt, Run(12, true), O::Kept, 12, true},
        {"faster", Run(10, false), Run(9, false), O::Kept, 9, false},
        {"slower", Run(10, false), Run(11, false), O::NotBetter, 10, false},
        {"as fast", Run(10, false), Run(10, false), O::NotBetter, 10, false},
        {"assisted and faster", Run(10, false), Run(5, true), O::NotBetter, 10, false},
        {"assisted, faster than assisted", Run(10, true), Run(9, true), O::Kept, 9, true},
        {"assisted, slower than assisted", Run(10, true), Run(11, true), O::NotBetter, 10, true},
        {"unassisted, slower than assisted", Run(10, true), Run(14, false), O::Kept, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the whole folder gone, so that nothing is left of the case before,
        // and both Write and Offer have to manage without it.
        std::filesystem::remove_all(GhostLibrary::Folder());
        if (c.kept) {
            // Written straight to its place, past the library's own choice of which run to keep.
            ASSERT_TRUE(GhostFile::Write(GhostLibrary::PathOf(TUTORIAL, 3), *c.kept));
        }
        std::string message;
        EXPECT_EQ(GhostLibrary::Offer(c.run, message), c.outcome) << message;
        EXPECT_FALSE(message.empty());
        const std::optional<GhostLibrary::Best> best = GhostLibrary::BestTime(TUTORIAL, 3);
        ASSERT_TRUE(best);
        // Compared without a tolerance, as the time comes back from the file unrounded.
        EXPECT_EQ(best->time, c.timeAfter);
        EXPECT_EQ(best->assisted, c.assistedAfter);
    }
}

TEST_F(GhostLibraryTest, ADamagedGhostIsIgnoredWithAMessageAndKeptAsideWhenANewRunTakesItsPlace) {
    const std::filesystem::path path = GhostLibrary::PathOf(TUTORIAL, 3);
    std::string damaged = GhostFile::Encode(Run(4, false));
    // The middle of the file is well past the magic bytes, so it still looks like a ghost and
    // fails by its checksum. Its time of 4 would beat the later run of 30 if the damaged file
    // still counted.
    damaged[damaged.size() / 2] ^= 0x55;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << damaged;

    std::vector<std::string> warnings;
    // Keeps warnings and anything graver; other messages pass by. The sink refers to the local
    // `warnings`, so it has to be removed before that goes away.
    const int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view m) {
        if (level >= engine::LogLevel::Warning) warnings.emplace_back(m);
    });
    EXPECT_FALSE(GhostLibrary::LoadBest(TUTORIAL, 3));
    // Removed before Offer is called, so the count of one is for LoadBest alone.
    engine::Log::RemoveSink(sink);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path.string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("checksum"), std::string::npos) << warnings[0];

    std::string message;
    EXPECT_EQ(GhostLibrary::Offer(Run(30, false), message), GhostLibrary::Outcome::Kept) << message;
    ASSERT_TRUE(GhostLibrary::LoadBest(TUTORIAL, 3));
    EXPECT_EQ(GhostLibrary::LoadBest(TUTORIAL, 3)->time, 30.f) << "a slow run beats a ghost no one can read";
    std::string aside;
    // The rest of the name is left open, so the file is found by how it begins: rfind with
    // position 0 looks at the start only. If none matches, `aside` stays empty and the comparison
    // fails.
    for (const auto& name : Files())
        if (name.string().rfind("TUTORIAL-3.ghost.damaged-", 0) == 0) {
            ASSERT_TRUE(engine::ReadFile(GhostLibrary::Folder() / name, aside));
        }
    EXPECT_EQ(aside, damaged) << "the damaged file is kept as it was";
}

TEST_F(GhostLibraryTest, AGhostOfAnotherLevelUnderALevelsNameIsIgnored) {
    // A sound file, but the recording inside says level 4 while its name says level 3. LoadBest
    // has to check the content and not trust the name.
    ASSERT_TRUE(GhostFile::Write(GhostLibrary::PathOf(TUTORIAL, 3), Run(5, false, 4)));
    EXPECT_FALSE(GhostLibrary::LoadBest(TUTORIAL, 3));
}

}  // namespace
