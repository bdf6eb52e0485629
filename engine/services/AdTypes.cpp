/*
 * Renders an ad error as one line of text and a response description as compact JSON, or as an
 * empty string when it has no id.
 */
#include "engine/services/AdTypes.h"

#include <nlohmann/json.hpp>

namespace engine {

std::string AdError::ToString() const {
    return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

std::string ResponseInfo::ToString() const {
    if (empty()) return "";
    nlohmann::ordered_json j;
    j["responseId"] = responseId;
    j["adUnitId"] = adUnitId;
    j["network"] = "stand-in";
    j["testAd"] = testAd;
    // Invalid UTF-8 in an id is replaced; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
