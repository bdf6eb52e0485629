/*
 * Feeds good and broken JSON to the service configuration loader and checks the resulting values
 * together with the reported errors. Parsing is tested on JSON in memory, while size, nesting and
 * file type limits are tested on files in a temporary data folder. The last test follows the
 * choice between the user's file and the shipped one. A bad field costs only itself: it is
 * reported by path, and its neighbours still apply.
 */
#include "engine/services/BoundedJson.h"
#include "engine/services/ServiceConfig.h"

#include "tests/engine/services/ServiceTestSupport.h"

#include <nlohmann/json.hpp>

namespace services_test {
namespace {

// Joins the errors into one text, so a wrong error count shows what was reported.
std::string Errors(const std::vector<engine::AssetError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.ToString() + "\n";
    return out;
}

TEST(ServiceConfig, BadFieldsAreReportedWithFileAndPathAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each row holds exactly one mistake, since the loop expects exactly one error. The extra n in
    // "bannner" is deliberate: it is the unknown field.
    const Case cases[] = {
        {R"({"pulsar": {"banner": {"fillRate": 1.5}}})", "cfg.json: /pulsar/banner/fillRate: expected a number from 0 to 1"},
        {R"({"consent": {"required": "yes"}})", "cfg.json: /consent/required: expected true or false"},
        {R"({"nimbo": {"placements": {"v": {"latency": [2, 1]}}}})", "cfg.json: /nimbo/placements/v/latency: expected 0 <= min <= max"},
        {R"({"analytics": {"collector": {"batchSize": 0}}})", "cfg.json: /analytics/collector/batchSize: expected an integer from 1 to 1000"},
        {R"({"reachability": "sometimes"})", "cfg.json: /reachability: expected \"device\""},
        {R"({"pulsar": {"bannner": {}}})", "cfg.json: /pulsar/bannner: unknown field"},
        {R"({"type": "Other"})", "cfg.json: /type: expected \"Services\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::ServiceConfig config;
        std::vector<engine::AssetError> errors;
        engine::ParseServiceConfig(nlohmann::json::parse(c.json), "cfg.json", config, errors);
        ASSERT_EQ(errors.size(), 1u) << Errors(errors);
        EXPECT_NE(errors[0].ToString().find(c.error), std::string::npos) << errors[0].ToString();
        // Defaults stay where the file was wrong.
        EXPECT_EQ(config.pulsar.banner.fillRate, 1);
        EXPECT_FALSE(config.consent.required);
        EXPECT_EQ(config.analytics.collector.batchSize, 20);
    }
}

TEST(ServiceConfig, GoodFieldsApplyAlongsideBadOnes) {
    engine::ServiceConfig config;
    std::vector<engine::AssetError> errors;
    // The fill rate of -1 is out of range and keeps its default of 1, while the duration beside it
    // in the same object becomes 12. The latency is given as the single number 2 instead of a
    // pair, and its min becomes 2.
    engine::ParseServiceConfig(nlohmann::json::parse(R"({"seed": 9, "consent": {"required": true, "latency": 2},
        "pulsar": {"rewarded": {"fillRate": -1, "duration": 12}}})"), "cfg.json", config, errors);
    EXPECT_EQ(errors.size(), 1u) << Errors(errors);
    EXPECT_EQ(config.seed, 9u);
    EXPECT_TRUE(config.consent.required);
    EXPECT_EQ(config.consent.latency.min, 2);
    EXPECT_EQ(config.pulsar.rewarded.duration, 12);
    EXPECT_EQ(config.pulsar.rewarded.fillRate, 1);
}

TEST(ServiceConfig, FilesAreReadWithinBounds) {
    DataFolder data;
    struct Case {
        const char* name;
        std::string content;
        const char* error;
    };
    // The 20 nested arrays are valid JSON, so that row can fail by depth alone. The texts are
    // fragments because the messages are searched, not compared whole.
    const Case cases[] = {
        {"too large", std::string(300 * 1024, ' '), "larger than"},
        {"too deep", std::string(20, '[') + std::string(20, ']'), "nested deeper than"},
        {"not JSON", "{nope", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = data.path / "services.json";
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the load.
        std::ofstream(file, std::ios::trunc) << c.content;
        engine::ServiceConfig config;
        std::vector<engine::AssetError> errors;
        EXPECT_FALSE(engine::LoadServiceConfig(file, "services.json", config, errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find(c.error), std::string::npos) << errors[0].message;
    }
    // The file has to go first, as a directory cannot be created under a name already in use.
    fs::remove(data.path / "services.json");
    fs::create_directory(data.path / "services.json");
    engine::ServiceConfig config;
    std::vector<engine::AssetError> errors;
    EXPECT_FALSE(engine::LoadServiceConfig(data.path / "services.json", "services.json", config, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "not a regular file");
}

TEST(ServiceConfig, TheDataFolderFileWinsOverTheShippedOneAndAnUnreadableOneFallsBack) {
    DataFolder data;
    const fs::path assets = STRIDE_DEFAULT_ASSET_DIR;
    std::vector<engine::AssetError> errors;
    std::string source;
    // The folder is still empty, so the shipped file is used. It requires consent, which lets that
    // flag tell below which file was read.
    engine::ServiceConfig shipped = engine::LoadServiceConfigFor(data.path, assets, errors, &source);
    EXPECT_EQ(source, "settings/Services.json");
    EXPECT_TRUE(errors.empty()) << Errors(errors);
    EXPECT_TRUE(shipped.consent.required);
    EXPECT_FALSE(shipped.pulsar.testBannerId.empty());

    std::ofstream(data.path / "services.json") << R"({"consent": {"required": false}})";
    engine::ServiceConfig own = engine::LoadServiceConfigFor(data.path, assets, errors, &source);
    EXPECT_EQ(source, (data.path / "services.json").string());
    EXPECT_FALSE(own.consent.required);

    std::ofstream(data.path / "services.json", std::ios::trunc) << "{";
    engine::ServiceConfig fallback = engine::LoadServiceConfigFor(data.path, assets, errors, &source);
    EXPECT_EQ(source, "settings/Services.json");
    EXPECT_TRUE(fallback.consent.required);
    // The same list went through all three calls, so one error in total means the valid file added
    // none and the broken one was reported despite the fallback.
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace services_test
