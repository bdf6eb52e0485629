// The fuzz targets' corpus (tests/fixtures/saves/corpus) replayed in the regular build: every input
// reads as a record that reads back the same, or as none with a reason.

#include "fuzz/SaveFuzzChecks.h"

#include "tests/engine/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

template <class Check>
void Replay(const char* folder, Check check) {
    const fs::path dir = fs::path(STRIDE_FIXTURE_DIR) / "saves" / "corpus" / folder;
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++inputs;
        EXPECT_EQ(check(storage_test::Slurp(entry.path())), "") << entry.path();
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << dir;
}

TEST(SaveFuzzCorpus, BinaryReader) { Replay("nrbf", save_fuzz::CheckNrbf); }

TEST(SaveFuzzCorpus, JsonReader) { Replay("json", save_fuzz::CheckJson); }

}  // namespace
