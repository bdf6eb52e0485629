// A process killed while it saves never leaves a slot behind that does not load: a child saves in a
// loop and is killed at random moments; each time, the slot loads and is one of the records written,
// and a saver starting afterwards clears the temporary the killed save was writing.

#include "SaveTestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace save_test;
using Mode = GameSaver::Mode;

// Record number i: its size changes with i, so a torn write would not pass for another record.
GameData Written(int i) {
    GameData d = Sample(1 + i % 7);
    d.retries = i;
    d.updatedAt = "write " + std::string(static_cast<std::size_t>(i % 13) * 17, 'u');
    return d;
}

class SaveCrash : public ::testing::TestWithParam<Mode> {};

INSTANTIATE_TEST_SUITE_P(Forms, SaveCrash, ::testing::Values(Mode::Binary, Mode::JSON, Mode::PlayerPrefs),
                         [](const auto& info) {
                             return std::string(info.param == Mode::Binary ? "Binary"
                                                : info.param == Mode::JSON ? "JSON"
                                                                           : "PlayerPrefs");
                         });

TEST_P(SaveCrash, KilledWhileSavingLeavesARecordThatWasWritten) {
    storage_test::TempDir dir;
    const auto prefs = dir.path() / engine::Preferences::k_defaultFileName;
    // STRIDE_TEST_SEED replays a run whose seed a failure printed.
    const char* fixed = std::getenv("STRIDE_TEST_SEED");
    const unsigned seed = fixed && *fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(1000, 25000);  // microseconds
    for (int round = 0; round < 12; ++round) {
        // The child says when its first save is down, so every kill falls among saves whatever the
        // machine's speed.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);  // never outlive a parent that could not kill us
            ::close(ready[0]);
            engine::Log::SetStderr(false);
            engine::Application::SetPersistentDataPath(dir.path());
            engine::Preferences::Load(prefs);
            GameSaver saver;
            saver.mode = GetParam();
            for (int i = round * 1000000;; ++i) {
                saver.Save(Written(i), 0);
                if (ready[1] >= 0) {
                    const char one = 1;
                    (void)!::write(ready[1], &one, 1);
                    ::close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        ::close(ready[1]);
        char one = 0;
        const bool saved = ::read(ready[0], &one, 1) == 1;
        ::close(ready[0]);
        if (saved) ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(saved) << "the child never completed a save";

        engine::Application::SetPersistentDataPath(dir.path());
        engine::Preferences::ResetForTests();
        engine::Preferences::Load(prefs);
        GameSaver saver;
        saver.mode = GetParam();
        GameSaver::Slot slot = saver.Inspect(0);
        ASSERT_EQ(slot.state, GameSaver::Slot::State::Filled) << slot.reason << " (round " << round << ", seed " << seed << "; STRIDE_TEST_SEED=" << seed << " repeats it)";
        EXPECT_SAME_DATA(*slot.data, Written(slot.data->retries));
        // What the killed save was writing goes when a saver starts; the slot stays.
        saver.RemoveUnfinishedWrites();
        for (const std::string& entry : storage_test::Listing(dir.path())) {
            EXPECT_EQ(entry.find("damaged"), std::string::npos) << entry;
            EXPECT_EQ(entry.find(".tmp-"), std::string::npos) << entry << " (round " << round << ")";
        }
        EXPECT_EQ(saver.Inspect(0).state, GameSaver::Slot::State::Filled);
    }
    engine::Preferences::ResetForTests();
    engine::Application::SetPersistentDataPath({});
}

}  // namespace
