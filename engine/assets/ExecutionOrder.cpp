// The execution order table: {"type": "ExecutionOrder", "order": {"ClassName": -100, ...}}.
// Lower numbers create, start and update first; classes not listed are 0.

#include "engine/assets/Asset.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/Schema.h"
#include "engine/core/FileIO.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Carries no data, because the order goes straight into the registry. The object only gives the
// database something to remember, so that the table is applied once.
class ExecutionOrderAsset final : public Asset {};

}  // namespace

// Applies entries one by one: a bad entry is reported and skipped while the others still take
// effect, and the asset is returned all the same.
std::unique_ptr<Asset> detail::LoadExecutionOrderFile(const std::filesystem::path& file, const std::string& rel,
                                                      std::vector<AssetError>& errors) {
    std::string text, err;
    if (!ReadFile(file, text, &err)) { errors.push_back({rel, "", err}); return nullptr; }
    nlohmann::json j;
    if (!ParseJson(text, j, err)) { errors.push_back({rel, "", err}); return nullptr; }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "order")
            errors.push_back({rel, "/" + it.key(), "unknown field \"" + it.key() + "\" of ExecutionOrder"});
    if (!j.contains("order") || !j["order"].is_object()) {
        errors.push_back({rel, "/order", "expected \"order\": {\"ClassName\": number}"});
        return nullptr;
    }
    for (auto it = j["order"].begin(); it != j["order"].end(); ++it) {
        const std::string at = "/order/" + it.key();
        // The unsigned test is needed because a value above the long long range wraps in the
        // signed conversion: 18446744073709551615 would become -1 and pass as in range.
        if (!it.value().is_number_integer() || it.value().get<long long>() < -1000000 || it.value().get<long long>() > 1000000 ||
            (it.value().is_number_unsigned() && it.value().get<unsigned long long>() > 1000000)) {
            errors.push_back({rel, at, "expected an integer from -1000000 to 1000000"});
            continue;
        }
        const ClassInfo* info = Registry::Get().FindLoose(it.key());
        if (!info || info->kind != ClassKind::Component) { errors.push_back({rel, at, "unknown component class \"" + it.key() + "\""}); continue; }
        // Uses the name the class is registered under, not the key as written.
        Registry::Get().SetExecutionOrder(info->name, it.value().get<int>());
    }
    return std::make_unique<ExecutionOrderAsset>();
}

}  // namespace engine
