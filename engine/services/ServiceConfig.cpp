/*
 * Turns a JSON settings file into a ServiceConfig by laying its fields over the values already
 * there. LoadServiceConfigFor picks the file, LoadServiceConfig reads it within bounds, and
 * ParseServiceConfig walks the sections with Reader objects that check type and range before
 * assigning. Problems are appended to one shared error list instead of stopping the walk, so a
 * single pass reports as many as it finds. Only a file that cannot be read makes the chooser move
 * on to its next source.
 */
#include "engine/services/ServiceConfig.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/services/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace engine {

namespace {

constexpr JsonBounds k_bounds{256 * 1024, 12};
constexpr std::size_t k_maxPlacements = 64;
constexpr std::size_t k_maxIdLength = 128;
constexpr double k_maxSeconds = 3600;

// Walks one JSON object, reporting unknown and badly typed fields against file and path.
class Reader {
public:
    // Keeps references to the JSON value and the error list, so both must outlive the reader. The
    // list is a reference member, which is why const methods can append to it.
    Reader(const nlohmann::json& j, std::string file, std::string path, std::vector<AssetError>& errors)
        : m_j(j), m_file(std::move(file)), m_path(std::move(path)), m_errors(errors) {}

    bool ok() const { return m_j.is_object(); }
    // An empty key reports the object itself. Otherwise the key is joined to the path: path
    // "/pulsar/banner" with key "fillRate" gives "/pulsar/banner/fillRate".
    void Error(const std::string& key, const std::string& message) const {
        m_errors.push_back({m_file, m_path + (key.empty() ? "" : "/" + key), message});
    }
    // Catches misspelt names, which the typed reads would pass over as absent. A field added to a
    // section must be listed in its Known call as well as read, or it is reported as unknown.
    void Known(std::initializer_list<const char*> keys) const {
        if (!m_j.is_object()) return;
        for (auto it = m_j.begin(); it != m_j.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Error(it.key(), "unknown field \"" + it.key() + "\"");
        }
    }
    // Null means the key is absent. A key present with a JSON null returns a pointer to that null,
    // so the typed reads report it as a wrong type.
    const nlohmann::json* Find(const char* key) const {
        if (!m_j.is_object()) return nullptr;
        auto it = m_j.find(key);
        return it == m_j.end() ? nullptr : &*it;
    }
    void Bool(const char* key, bool& out) const {
        if (auto* v = Find(key)) {
            if (v->is_boolean()) out = v->get<bool>();
            else Error(key, "expected true or false");
        }
    }
    // Bounds are inclusive, and out is written only after every check, so a rejected value leaves
    // the previous one in place.
    void Number(const char* key, double& out, double lo, double hi) const {
        if (auto* v = Find(key)) {
            if (!v->is_number()) return Error(key, "expected a number");
            double x = v->get<double>();
            // NaN compares false with both bounds, so the range test alone would let it through.
            if (!std::isfinite(x) || x < lo || x > hi)
                return Error(key, "expected a number from " + Text(lo) + " to " + Text(hi));
            out = x;
        }
    }
    void Int(const char* key, int& out, int lo, int hi) const {
        if (auto* v = Find(key)) {
            // A number written with a fraction, such as 20.0, is stored as floating point and
            // rejected here.
            if (!v->is_number_integer()) return Error(key, "expected an integer");
            // The range is checked at full width before narrowing: 4294967297 cast straight to a
            // 32-bit int would become 1 and look valid.
            long long x = v->get<long long>();
            if (x < lo || x > hi) return Error(key, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
            out = static_cast<int>(x);
        }
    }
    void String(const char* key, std::string& out, std::size_t maxLength = k_maxIdLength) const {
        if (auto* v = Find(key)) {
            if (!v->is_string()) return Error(key, "expected a string");
            std::string s = v->get<std::string>();
            // The length is counted in bytes, so a non-ASCII character in UTF-8 uses up more than
            // one.
            if (s.size() > maxLength) return Error(key, "longer than " + std::to_string(maxLength) + " characters");
            out = std::move(s);
        }
    }
    // Accepts a single number or a pair: 0.5 becomes {0.5, 0.5}, a fixed delay, and [0.5, 1.5]
    // becomes a range.
    void Span(const char* key, Latency& out) const {
        auto* v = Find(key);
        if (!v) return;
        if (v->is_number()) {
            double x = v->get<double>();
            if (!std::isfinite(x) || x < 0 || x > k_maxSeconds) return Error(key, "expected seconds from 0 to 3600");
            out = {x, x};
            return;
        }
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
            return Error(key, "expected seconds or [min, max] seconds");
        double a = (*v)[0].get<double>(), b = (*v)[1].get<double>();
        // These tests cover both ends: a >= 0 with b >= a keeps b non-negative, and b <= 3600
        // keeps a within the limit.
        if (!std::isfinite(a) || !std::isfinite(b) || a < 0 || b < a || b > k_maxSeconds)
            return Error(key, "expected 0 <= min <= max <= 3600");
        out = {a, b};
    }
    // A missing section yields a reader over a JSON null, on which Known and the typed reads do
    // nothing, so callers need no check and defaults survive. A section of the wrong type behaves
    // the same after one error.
    Reader Child(const char* key) const {
        // Static because the returned reader keeps a reference to it; a local value would be gone
        // by the time the caller reads.
        static const nlohmann::json k_none;
        auto* v = Find(key);
        if (v && !v->is_object()) Error(key, "expected an object");
        return Reader(v && v->is_object() ? *v : k_none, m_file, m_path + "/" + key, m_errors);
    }
    const nlohmann::json& json() const { return m_j; }
    const std::string& path() const { return m_path; }
    const std::string& file() const { return m_file; }
    std::vector<AssetError>& errors() const { return m_errors; }

private:
    // Shortens a bound for error messages. std::to_string gives six decimals, so 3600 starts as
    // "3600.000000", loses its trailing zeros up to the point, then the point itself; 0.01 ends as
    // "0.01".
    static std::string Text(double x) {
        std::string s = std::to_string(x);
        while (s.size() > 1 && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const nlohmann::json& m_j;
    std::string m_file, m_path;
    std::vector<AssetError>& m_errors;
};

// Fields absent from the file keep what f holds on entry, which lets interstitial and rewarded ads
// have different defaults behind the same reader.
void ReadFormat(const Reader& r, AdFormatConfig& f) {
    r.Known({"fillRate", "latency", "failure", "showFailRate", "duration", "closeAfter"});
    r.Number("fillRate", f.fillRate, 0, 1);
    r.Span("latency", f.latency);
    r.String("failure", f.failure);
    r.Number("showFailRate", f.showFailRate, 0, 1);
    r.Number("duration", f.duration, 0, k_maxSeconds);
    r.Number("closeAfter", f.closeAfter, 0, k_maxSeconds);
}

void ReadPulsar(const Reader& r, PulsarConfig& p) {
    r.Known({"initLatency", "initFails", "testAdUnits", "banner", "interstitial", "rewarded"});
    r.Span("initLatency", p.initLatency);
    r.Bool("initFails", p.initFails);
    Reader ids = r.Child("testAdUnits");
    ids.Known({"banner", "interstitial", "rewarded"});
    ids.String("banner", p.testBannerId);
    ids.String("interstitial", p.testInterstitialId);
    ids.String("rewarded", p.testRewardedId);
    Reader b = r.Child("banner");
    // Banners have a refresh interval in place of the show and duration fields, so they are read
    // here with their own key list instead of through ReadFormat.
    b.Known({"fillRate", "latency", "failure", "refreshSeconds"});
    b.Number("fillRate", p.banner.fillRate, 0, 1);
    b.Span("latency", p.banner.latency);
    b.String("failure", p.banner.failure);
    b.Number("refreshSeconds", p.banner.refreshSeconds, 0, k_maxSeconds);
    if (r.Find("interstitial")) ReadFormat(r.Child("interstitial"), p.interstitial);
    if (r.Find("rewarded")) ReadFormat(r.Child("rewarded"), p.rewarded);
}

void ReadNimbo(const Reader& r, NimboConfig& n) {
    r.Known({"initLatency", "initFails", "placements"});
    r.Span("initLatency", n.initLatency);
    r.Bool("initFails", n.initFails);
    const nlohmann::json* placements = r.Find("placements");
    if (!placements) return;
    if (!placements->is_object()) return r.Error("placements", "expected an object of placement ids");
    if (placements->size() > k_maxPlacements)
        return r.Error("placements", "more than " + std::to_string(k_maxPlacements) + " placements");
    // The file's placements replace the earlier set instead of merging with it. Clearing comes
    // after the type and count checks, so a rejected value leaves the earlier set alone, while an
    // empty object removes every placement.
    n.placements.clear();
    Reader all = r.Child("placements");
    for (auto it = placements->begin(); it != placements->end(); ++it) {
        if (it.key().empty() || it.key().size() > k_maxIdLength) {
            all.Error(it.key(), "a placement id is 1 to 128 characters");
            // A bad entry is skipped by itself; the remaining placements are still read.
            continue;
        }
        Reader one(it.value(), r.file(), all.path() + "/" + it.key(), r.errors());
        if (!one.ok()) {
            all.Error(it.key(), "expected an object");
            continue;
        }
        // Fresh for each entry, so nothing carries over from the placement before. A bad field
        // inside keeps its default and the placement is still added.
        NimboPlacementConfig pc;
        // The rewarded flag sits beside the format fields in the same object. ReadFormat would
        // report it as unknown, so the fields are read one by one.
        one.Known({"rewarded", "fillRate", "latency", "failure", "showFailRate", "duration", "closeAfter"});
        one.Bool("rewarded", pc.rewarded);
        one.Number("fillRate", pc.format.fillRate, 0, 1);
        one.Span("latency", pc.format.latency);
        one.String("failure", pc.format.failure);
        one.Number("showFailRate", pc.format.showFailRate, 0, 1);
        one.Number("duration", pc.format.duration, 0, k_maxSeconds);
        one.Number("closeAfter", pc.format.closeAfter, 0, k_maxSeconds);
        n.placements[it.key()] = pc;
    }
}

}  // namespace

void ParseServiceConfig(const nlohmann::json& j, const std::string& file, ServiceConfig& c,
                        std::vector<AssetError>& errors) {
    Reader r(j, file, "", errors);
    // Without an object there are no fields to apply, so c stays exactly as passed in.
    if (!r.ok()) {
        errors.push_back({file, "", "expected a JSON object"});
        return;
    }
    r.Known({"type", "seed", "reachability", "pulsar", "nimbo", "consent", "analytics", "simulatedUser"});
    // The type may be left out; only a present but different one is reported, and reading
    // continues either way.
    if (auto* t = r.Find("type"); t && (!t->is_string() || t->get<std::string>() != "Services"))
        r.Error("type", "expected \"Services\"");
    // Absent and null differ: an absent seed keeps the one in c, null clears it. A non-negative
    // integer is parsed as unsigned and can use all 64 bits, while -1 or 1.5 is an error.
    if (auto* s = r.Find("seed")) {
        if (s->is_number_unsigned()) c.seed = s->get<uint64_t>();
        else if (s->is_null()) c.seed.reset();
        else r.Error("seed", "expected a non-negative integer or null");
    }
    if (auto* m = r.Find("reachability")) {
        // A value that is not a string ends in the same error branch as an unrecognised word.
        const std::string v = m->is_string() ? m->get<std::string>() : "";
        if (v == "device") c.reachability = ReachabilityMode::Device;
        else if (v == "online") c.reachability = ReachabilityMode::Online;
        else if (v == "offline") c.reachability = ReachabilityMode::Offline;
        else r.Error("reachability", "expected \"device\", \"online\" or \"offline\"");
    }
    ReadPulsar(r.Child("pulsar"), c.pulsar);
    ReadNimbo(r.Child("nimbo"), c.nimbo);

    Reader consent = r.Child("consent");
    consent.Known({"required", "formAvailable", "latency", "updateFails", "loadFails", "showFails"});
    consent.Bool("required", c.consent.required);
    consent.Bool("formAvailable", c.consent.formAvailable);
    consent.Span("latency", c.consent.latency);
    consent.Bool("updateFails", c.consent.updateFails);
    consent.Bool("loadFails", c.consent.loadFails);
    consent.Bool("showFails", c.consent.showFails);

    Reader analytics = r.Child("analytics");
    analytics.Known({"dependencyStatus", "checkLatency", "collector"});
    analytics.String("dependencyStatus", c.analytics.dependencyStatus, 64);
    analytics.Span("checkLatency", c.analytics.checkLatency);
    Reader col = analytics.Child("collector");
    col.Known({"url", "batchSize", "flushSeconds", "retryInitial", "retryMax", "timeoutSeconds", "maxQueued"});
    col.String("url", c.analytics.collector.url, 2048);
    col.Int("batchSize", c.analytics.collector.batchSize, 1, 1000);
    col.Number("flushSeconds", c.analytics.collector.flushSeconds, 0, k_maxSeconds);
    // The lower limit is above zero because this delay grows by doubling, and doubling zero never
    // grows.
    col.Number("retryInitial", c.analytics.collector.retryInitial, 0.01, k_maxSeconds);
    // The ceiling is 24 * 3600 = 86400 seconds, a full day, unlike the one-hour cap on the other
    // waits.
    col.Number("retryMax", c.analytics.collector.retryMax, 0.01, 24 * k_maxSeconds);
    col.Number("timeoutSeconds", c.analytics.collector.timeoutSeconds, 0.1, 600);
    col.Int("maxQueued", c.analytics.collector.maxQueued, 1, 1000000);
    // Checked after both reads because it compares the values now in force, wherever they came
    // from. Setting only retryInitial to 90 clashes with the default retryMax of 60 and is
    // reported.
    if (c.analytics.collector.retryMax < c.analytics.collector.retryInitial)
        col.Error("retryMax", "must not be below retryInitial");

    Reader user = r.Child("simulatedUser");
    user.Known({"enabled", "reactionSeconds", "watchToEnd", "consents"});
    user.Bool("enabled", c.simulatedUser.enabled);
    user.Number("reactionSeconds", c.simulatedUser.reactionSeconds, 0, k_maxSeconds);
    user.Bool("watchToEnd", c.simulatedUser.watchToEnd);
    user.Bool("consents", c.simulatedUser.consents);
}

// True means the file was read, not that it was free of errors: field errors, and even a root that
// is not an object, still return true. On false, config has not been touched.
bool LoadServiceConfig(const std::filesystem::path& path, const std::string& file, ServiceConfig& config,
                       std::vector<AssetError>& errors) {
    nlohmann::json j;
    std::string error;
    if (!ReadJsonBounded(path, k_bounds, j, error)) {
        errors.push_back({file, "", error});
        return false;
    }
    ParseServiceConfig(j, file, config, errors);
    return true;
}

// The first source that can be read wins outright; settings from the two files are never combined.
// Errors from a file that was passed over stay in the list, so the caller learns why the fallback
// happened.
ServiceConfig LoadServiceConfigFor(const std::filesystem::path& dataFolder, const std::filesystem::path& assetRoot,
                                   std::vector<AssetError>& errors, std::string* source) {
    ServiceConfig config;
    std::error_code ec;
    const std::filesystem::path own = dataFolder / k_serviceConfigFileName;
    // symlink_status does not follow links, so a dangling link counts as present and its read
    // failure is reported instead of being silently ignored. An empty folder is skipped because
    // the path would then resolve against the working directory.
    if (!dataFolder.empty() && std::filesystem::exists(std::filesystem::symlink_status(own, ec))) {
        // A data-folder file that cannot be read at all falls back to the shipped settings.
        if (LoadServiceConfig(own, own.string(), config, errors)) {
            if (source) *source = own.string();
            return config;
        }
        // Starts the next source from plain defaults, whatever the failed attempt left behind.
        config = ServiceConfig{};
    }
    const std::filesystem::path shipped = assetRoot / k_serviceConfigAsset;
    if (!assetRoot.empty() && std::filesystem::exists(shipped, ec)) {
        // Errors name the shipped file by its asset-relative name, while the data-folder file
        // above is named by its path.
        if (LoadServiceConfig(shipped, k_serviceConfigAsset, config, errors)) {
            if (source) *source = k_serviceConfigAsset;
            return config;
        }
        config = ServiceConfig{};
    }
    if (source) *source = "built-in defaults";
    return config;
}

namespace {

// `stride validate` checks the shipped settings through the same reader.
class ServiceSettingsAsset final : public Asset {};

}  // namespace

// The parsed settings are discarded: the returned asset carries no data and only shows that the
// file could be read. Callers must look at errors for bad fields, since null covers only an
// unreadable file.
std::unique_ptr<Asset> detail::LoadServicesFile(const std::filesystem::path& file, const std::string& rel,
                                                std::vector<AssetError>& errors) {
    ServiceConfig config;
    if (!LoadServiceConfig(file, rel, config, errors)) return nullptr;
    return std::make_unique<ServiceSettingsAsset>();
}

}  // namespace engine
