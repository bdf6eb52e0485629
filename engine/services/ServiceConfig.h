#pragma once
// How the local stand-ins of the ad, consent and analytics services behave: fill rates, latencies,
// failures, whether consent is required, the placements and test identifiers the networks know,
// and where analytics batches are posted.
//
// Read from services.json in the data folder when there is one, else from the shipped
// settings/Services.json, else the defaults below. A bad field is reported (file and field) and
// keeps its default; the rest of the file still applies.

#include "engine/assets/LoadContext.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Seconds between a request and its answer, drawn uniformly from [min, max].
struct Latency {
    double min = 0;
    double max = 0;
};

// One kind of ad a network serves.
struct AdFormatConfig {
    double fillRate = 1;          // chance that a load finds an ad
    Latency latency{0.2, 0.6};
    std::string failure = "No fill";  // what a load without fill reports
    double showFailRate = 0;      // chance that showing a loaded ad fails
    double duration = 0;          // video length in seconds; 0 for a still interstitial
    double closeAfter = 3;        // seconds until the viewer may close or skip
};

struct BannerConfig {
    double fillRate = 1;
    Latency latency{0.2, 0.6};
    std::string failure = "No fill";
    double refreshSeconds = 0;    // 0: no refresh
};

struct PulsarConfig {
    Latency initLatency{0.3, 0.3};
    bool initFails = false;
    // The network's published test ad units, used by games in test mode.
    std::string testBannerId;
    std::string testInterstitialId;
    std::string testRewardedId;
    BannerConfig banner;
    AdFormatConfig interstitial{1, {0.5, 1.5}, "No fill", 0, 0, 3};
    AdFormatConfig rewarded{1, {0.5, 2.0}, "No fill", 0, 10, 5};
};

struct NimboPlacementConfig {
    bool rewarded = false;
    AdFormatConfig format{1, {0.5, 1.5}, "No fill", 0, 8, 3};
};

struct NimboConfig {
    Latency initLatency{0.5, 0.5};
    bool initFails = false;
    std::map<std::string, NimboPlacementConfig> placements;  // by placement id
};

struct ConsentConfig {
    bool required = false;
    bool formAvailable = true;
    Latency latency{0.3, 0.3};
    bool updateFails = false;
    bool loadFails = false;
    bool showFails = false;
};

struct CollectorConfig {
    std::string url;              // empty: events are only logged; https, or http to a loopback address
    int batchSize = 20;
    double flushSeconds = 10;     // a partial batch waits at most this long
    double retryInitial = 1;      // back-off after a failed post, doubled up to retryMax
    double retryMax = 60;
    double timeoutSeconds = 10;
    int maxQueued = 10000;        // events kept while offline; beyond that the oldest are dropped
};

struct AnalyticsConfig {
    std::string dependencyStatus = "Available";
    Latency checkLatency{0.2, 0.2};
    CollectorConfig collector;
};

// Stands in for the person in front of the screen in unattended runs: closes ads, answers the form.
struct SimulatedUserConfig {
    bool enabled = false;
    double reactionSeconds = 0.5;  // after the close button appears (or the video ends)
    bool watchToEnd = true;        // false: closes videos as soon as allowed
    bool consents = true;
};

enum class ReachabilityMode { Device, Online, Offline };

struct ServiceConfig {
    std::optional<uint64_t> seed;  // the game's --seed wins over this
    ReachabilityMode reachability = ReachabilityMode::Device;
    PulsarConfig pulsar;
    NimboConfig nimbo;
    ConsentConfig consent;
    AnalyticsConfig analytics;
    SimulatedUserConfig simulatedUser;
};

inline constexpr const char* k_serviceConfigFileName = "services.json";
inline constexpr const char* k_serviceConfigAsset = "settings/Services.json";

// Fields of `j` over `config`; errors name `file` and the JSON path of the field.
void ParseServiceConfig(const nlohmann::json& j, const std::string& file, ServiceConfig& config,
                        std::vector<AssetError>& errors);
// Reads `path` within bounds and parses it. False when the file could not be read at all.
bool LoadServiceConfig(const std::filesystem::path& path, const std::string& file, ServiceConfig& config,
                       std::vector<AssetError>& errors);
// The data folder's file, else the shipped one under `assetRoot`, else defaults. `source` says which.
ServiceConfig LoadServiceConfigFor(const std::filesystem::path& dataFolder, const std::filesystem::path& assetRoot,
                                   std::vector<AssetError>& errors, std::string* source = nullptr);

}  // namespace engine
