// The engine readers' fuzz corpus (tests/fixtures/readers/corpus) replayed in the regular build: every
// input ends in a result that agrees with its errors, and a store written after any load reads back.

#include "fuzz/ReaderFuzzChecks.h"

#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

void Replay(const char* folder, std::string (*check)(std::string_view)) {
    const fs::path dir = fs::path(STRIDE_FIXTURE_DIR) / "readers" / "corpus" / folder;
    storage_test::LogCapture quiet;
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++inputs;
        EXPECT_EQ(check(storage_test::Slurp(entry.path())), "") << entry.path();
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << dir;
    reader_fuzz::ReleaseSceneRuntime();
    engine::Preferences::ResetForTests();
}

TEST(ReaderFuzzCorpus, PreferenceStore) { Replay("preferences", reader_fuzz::CheckPreferences); }
TEST(ReaderFuzzCorpus, SceneLoader) { Replay("scene", reader_fuzz::CheckScene); }
TEST(ReaderFuzzCorpus, PrefabLoader) { Replay("prefab", reader_fuzz::CheckPrefab); }
TEST(ReaderFuzzCorpus, InputActionAsset) { Replay("input", reader_fuzz::CheckInputAsset); }
TEST(ReaderFuzzCorpus, ReplayReader) { Replay("replay", reader_fuzz::CheckReplay); }

}  // namespace
