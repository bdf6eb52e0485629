// Save and load of one slot with 100 levels in each storage form, through GameSaver (files are
// replaced atomically, with their flushes), and the encoding and decoding alone. Times in µs.

#include "game/GameClasses.h"
#include "game/flow/GameDataJson.h"
#include "game/flow/GameSaver.h"
#include "game/flow/NrbfFormat.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace KESTRELBAY::StrideKit;
namespace fs = std::filesystem;

// Gives the same content on every call, so the storage forms are compared on equal data. With 100
// levels, 0 to 50 are open and the other 49 locked, and the second star is set on even levels
// only.
GameData Slot(int levels) {
    GameData d;
    d.retries = 3;
    d.ModeName = "ADVANCE";
    d.createdAt = "12/23/2026 04:05:06";
    d.updatedAt = "12/23/2026 05:06:07";
    d.collectedCoins = 250;
    for (int i = 0; i < levels; ++i) {
        LevelData l;
        l.locked = i > 50;
        l.coins = i * 3;
        l.time = 30.25f + static_cast<float>(i) * 1.7f;
        (*l.stars)[0] = true;
        (*l.stars)[1] = i % 2 == 0;
        d.levels.push_back(l);
    }
    return d;
}

// Gives one benchmark call its own folder and preference file. Declare it before the GameSaver, as
// below: locals are destroyed in reverse order, so the folder outlives the saver.
class DataFolder {
public:
    DataFolder() {
        // mkdtemp replaces the X characters in this buffer in place, so it needs a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "stride-save-bench-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) m_path = made;
        engine::Application::SetPersistentDataPath(m_path);
        engine::Preferences::ResetForTests();
        engine::Preferences::Load(m_path / engine::Preferences::k_defaultFileName);
    }
    ~DataFolder() {
        // The store is reset before its folder goes. The error code matters here, since an
        // exception leaving a destructor would end the program.
        engine::Preferences::ResetForTests();
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }

private:
    fs::path m_path;
};

void BM_Save(benchmark::State& state) {
    DataFolder folder;
    GameSaver saver;
    saver.mode = static_cast<GameSaver::Mode>(state.range(0));
    GameData slot = Slot(100);
    // A changed value every time: the preference store skips writes that change nothing.
    for (auto _ : state) {
        // The slot lives outside the loop, so retries runs 4, 5, 6 and so on, and no two saves in
        // a row are equal.
        ++slot.retries;
        saver.Save(slot, 1);
    }
}

void BM_Load(benchmark::State& state) {
    DataFolder folder;
    GameSaver saver;
    saver.mode = static_cast<GameSaver::Mode>(state.range(0));
    // One save before the timed loop gives each load the same slot to read.
    saver.Save(Slot(100), 1);
    for (auto _ : state) benchmark::DoNotOptimize(saver.Load(1));
}

void BM_Encode(benchmark::State& state) {
    const GameData slot = Slot(100);
    const bool binary = state.range(0) == 0;
    for (auto _ : state) benchmark::DoNotOptimize(binary ? WriteGameDataNrbf(slot) : WriteGameDataJson(slot));
}

void BM_Decode(benchmark::State& state) {
    const bool binary = state.range(0) == 0;
    const std::string bytes = binary ? WriteGameDataNrbf(Slot(100)) : WriteGameDataJson(Slot(100));
    // Reports the encoded size beside the time, so the forms can be compared on both.
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) benchmark::DoNotOptimize(binary ? ReadGameDataNrbf(bytes) : ReadGameDataJson(bytes));
}

void Forms(benchmark::internal::Benchmark* b) {
    // Each Arg is a case of its own, and the benchmark function starts anew for it with a fresh
    // folder and saver.
    b->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}

// form: 0 binary, 1 JSON, 2 preference store.
BENCHMARK(BM_Save)->Apply(Forms);
BENCHMARK(BM_Load)->Apply(Forms);
// form: 0 binary, 1 JSON.
BENCHMARK(BM_Encode)->ArgName("form")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->ArgName("form")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RegisterGameClasses();
    engine::Log::SetMinLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    // Initialize takes the library's own flags out of argv, so whatever is left is unknown and
    // stops the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
