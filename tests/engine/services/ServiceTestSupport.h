/*
 * Gives service tests a fixed configuration, a private data folder, captured log lines and a
 * runtime stepped by hand. The fixture builds these in member order and Hub() installs the
 * services on demand, so a test can still alter the configuration before its first call. Frames
 * and Seconds then move engine time forward, which is how delayed answers become due. The path,
 * preferences, log output and time scale are process-wide, so they are put back after each test.
 */
#pragma once
// A runtime with the service stand-ins installed on a configuration that answers at fixed times
// (fill 1, no failures, online, no consent needed), in a fresh data folder. Frames are 1/60 s.

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/ConsentService.h"
#include "engine/services/ServiceHub.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace services_test {

namespace fs = std::filesystem;

constexpr double k_dt = 1.0 / 60.0;

inline engine::ServiceConfig FixedConfig() {
    engine::ServiceConfig c;
    c.seed = 7;
    c.reachability = engine::ReachabilityMode::Online;
    // Latencies are pairs of min and max; equal ends leave no random spread, so 0.1 s means 6
    // frames.
    c.pulsar.initLatency = {0.1, 0.1};
    c.pulsar.testBannerId = "test-banner";
    c.pulsar.testInterstitialId = "test-interstitial";
    c.pulsar.testRewardedId = "test-rewarded";
    c.pulsar.banner = {1, {0.2, 0.2}, "No fill", 0};
    c.pulsar.interstitial = {1, {0.3, 0.3}, "No fill", 0, 0, 2};
    c.pulsar.rewarded = {1, {0.4, 0.4}, "No fill", 0, 5, 2};
    c.nimbo.initLatency = {0.2, 0.2};
    c.nimbo.placements["video"] = {false, {1, {0.3, 0.3}, "No fill", 0, 4, 2}};
    c.nimbo.placements["rewardedVideo"] = {true, {1, {0.3, 0.3}, "No fill", 0, 6, 2}};
    c.consent.required = false;
    c.consent.latency = {0.1, 0.1};
    c.analytics.checkLatency = {0.1, 0.1};
    return c;
}

// Captured log lines ("[level] text").
class Captured {
public:
    Captured() {
        engine::Log::SetStderr(false);
        // The sink keeps a pointer to this object. That is why copying is disabled and the
        // destructor removes the sink before lines is destroyed.
        m_id = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
            lines.push_back("[" + std::string(engine::LogLevelName(level)) + "] " + std::string(text));
        });
    }
    ~Captured() {
        engine::Log::RemoveSink(m_id);
        engine::Log::SetStderr(true);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    // Counts matching lines, not matches: a line containing the text twice adds 1.
    int Count(std::string_view part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    int m_id = 0;
};

class DataFolder {
public:
    DataFolder() {
        std::string pattern = (fs::temp_directory_path() / "stride-services-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string. On
        // failure it returns null and path stays empty.
        if (char* made = ::mkdtemp(pattern.data())) path = made;
        engine::Application::SetPersistentDataPath(path);
        engine::Preferences::ResetForTests();
    }
    ~DataFolder() {
        engine::Application::SetPersistentDataPath({});
        engine::Preferences::ResetForTests();
        // The error code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    fs::path path;
};

// A missing file gives an empty list, so a test can expect no events without checking that the log
// exists.
inline std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

// A runtime per test, the hub installed with `config` (FixedConfig unless changed before Hub()).
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Time::SetTimeScale(1); }
    void TearDown() override {
        rt.reset();
        engine::Time::SetTimeScale(1);
        engine::ServiceHub::SetSeedOverride(std::nullopt);
    }
    // Tests call this repeatedly within one runtime and count on service state being kept between
    // calls.
    engine::ServiceHub& Hub() { return engine::ServiceHub::Install(config); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Frame(k_dt);
    }
    // Rounds because a quotient such as 0.2 / k_dt may land just below 12, and a plain cast would
    // then lose a frame.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / k_dt))); }

    // The member order matters: the folder and log capture exist before the runtime is built, and
    // they outlive it because members are destroyed in reverse.
    DataFolder data;
    Captured log;
    engine::ServiceConfig config = FixedConfig();
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
};

}  // namespace services_test
