/*
 * Turns a slot record into compact JSON text and back. Writing builds an ordered object key by key
 * and dumps it. Reading parses the whole text, then passes each known key to a Reader method that
 * checks type and range before storing the value. The first failure stops the reading and its
 * message becomes the result's error; a record is returned only when every known key that is
 * present was accepted.
 */
#include "game/flow/GameDataJson.h"

#include "engine/core/FloatChars.h"
#include "game/flow/Utf8Text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace KESTRELBAY::StrideKit {

namespace {

using Json = nlohmann::ordered_json;

// Compares bits because == calls 0.0 and -0.0 equal, and a lost sign would go unnoticed.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The shortest decimal that reads back as this float; the exact double when that one would not.
// JSON has no NaN or infinities: a time that is not finite is written as 0 (no time recorded).
Json FloatToJson(float value) {
    if (!std::isfinite(value)) return 0.0;
    char buffer[64];
    auto written = engine::FloatToChars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    // Read back as a double, since that is what the JSON value holds: 0.1f gives the text 0.1 and
    // is stored as the double 0.1, not as 0.10000000149011612.
    auto read = engine::FloatFromChars(buffer, written.ptr, shortest);
    if (written.ec == std::errc() && read.ec == std::errc() && SameBits(static_cast<float>(shortest), value))
        return shortest;
    return static_cast<double>(value);
}

const char* TypeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::number_float: return "a fractional number";
        default: return "an integer";
    }
}

struct Reader {
    std::string error;

    bool Fail(const std::string& where, const nlohmann::json& v, const char* expected) {
        error = "JSON save: " + where + " is " + TypeName(v) + ", expected " + expected;
        return false;
    }

    bool Int(const nlohmann::json& v, const std::string& where, int& out) {
        // The parser keeps non-negative integers as unsigned and negative ones as signed, and
        // is_number_integer is true for both, so the unsigned test comes first. 2147483647 passes,
        // 2147483648 falls through to the range error, and 3.0 is refused as a fractional number.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                out = static_cast<int>(u);
                return true;
            }
        } else if (v.is_number_integer()) {
            auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
                out = static_cast<int>(i);
                return true;
            }
        } else {
            return Fail(where, v, "an integer");
        }
        error = "JSON save: " + where + " " + v.dump() + " is outside the 32-bit range";
        return false;
    }

    bool Float(const nlohmann::json& v, const std::string& where, float& out) {
        if (!v.is_number()) return Fail(where, v, "a number");
        // Decimals a little above the largest float still round to it; half a step past it they
        // would be infinite.
        constexpr double k_limit = 0x1p128 - 0x1p103;
        double d = v.get<double>();
        // The largest float is 2^128 - 2^104 and one more step would be 2^128; the midpoint 2^128
        // - 2^103 itself rounds up to infinity, hence >= and not >.
        if (!std::isfinite(d) || std::fabs(d) >= k_limit) {
            error = "JSON save: " + where + " " + v.dump() + " is outside the float range";
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool Bool(const nlohmann::json& v, const std::string& where, bool& out) {
        if (!v.is_boolean()) return Fail(where, v, "true or false");
        out = v.get<bool>();
        return true;
    }

    bool String(const nlohmann::json& v, const std::string& where, std::string& out) {
        if (!v.is_string()) return Fail(where, v, "a string");
        out = v.get<std::string>();
        return true;
    }

    bool Level(const nlohmann::json& v, const std::string& where, LevelData& out) {
        if (!v.is_object()) return Fail(where, v, "an object");
        // A missing key keeps the default in out, but a key that is present with null has the
        // wrong type and fails.
        if (auto it = v.find("locked"); it != v.end() && !Bool(*it, where + ".locked", out.locked)) return false;
        if (auto it = v.find("coins"); it != v.end() && !Int(*it, where + ".coins", out.coins)) return false;
        if (auto it = v.find("time"); it != v.end() && !Float(*it, where + ".time", out.time)) return false;
        if (auto it = v.find("stars"); it != v.end()) {
            if (!it->is_array()) return Fail(where + ".stars", *it, "an array");
            // Always three flags: a shorter list counts the rest as not collected, a longer one's
            // extra entries mean nothing.
            for (std::size_t i = 0; i < it->size(); ++i) {
                bool flag = false;
                // Entries past the third are still checked, so [true, false, true, 1] makes the
                // whole slot unreadable.
                if (!Bool((*it)[i], where + ".stars[" + std::to_string(i) + "]", flag)) return false;
                if (i < out.stars->size()) (*out.stars)[i] = flag;
            }
        }
        return true;
    }
};

}  // namespace

std::string WriteGameDataJson(const GameData& data) {
    // The ordered object keeps keys as they are inserted, so the order of these assignments is the
    // stored order.
    Json j = Json::object();
    j["retries"] = data.retries;
    // A reference into j: adding a key can move the object's members, so it must not be used once
    // the next key is added below.
    Json& levels = j["levels"] = Json::array();
    for (const LevelData& level : data.levels) {
        Json l = Json::object();
        l["locked"] = level.locked;
        l["coins"] = level.coins;
        l["time"] = FloatToJson(level.time);
        Json& stars = l["stars"] = Json::array();
        // A level without flags is written with an empty array, which reads back as three flags
        // not collected.
        if (level.stars)
            for (bool s : *level.stars) stars.push_back(s);
        levels.push_back(std::move(l));
    }
    j["ModeName"] = data.ModeName;
    j["createdAt"] = data.createdAt;
    j["updatedAt"] = data.updatedAt;
    j["collectedCoins"] = data.collectedCoins;
    j["isThisModeLocked"] = data.isThisModeLocked;
    // Ill-formed UTF-8 in the texts is replaced by U+FFFD; the default handler would throw and no
    // text would be produced.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

GameDataRead ReadGameDataJson(std::string_view text) {
    GameDataRead result;
    // The parser rejects ill-formed UTF-8 inside strings, and takes no exception path with this overload.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        // The UTF-8 check only chooses the message; the text is refused either way.
        result.error = IsValidUtf8(text) ? "JSON save: not valid JSON" : "JSON save: not valid UTF-8";
        return result;
    }
    if (!doc.is_object()) {
        result.error = std::string("JSON save: the text is ") + TypeName(doc) + ", expected an object";
        return result;
    }
    GameData data;
    Reader r;
    // Once ok is false the remaining keys are skipped, so the error names the first failure in the
    // order tested here, not in the order of the text.
    bool ok = true;
    if (auto it = doc.find("retries"); ok && it != doc.end()) ok = r.Int(*it, "retries", data.retries);
    if (auto it = doc.find("levels"); ok && it != doc.end()) {
        if (!it->is_array()) {
            ok = r.Fail("levels", *it, "an array");
        } else {
            data.levels.resize(it->size());
            for (std::size_t i = 0; ok && i < it->size(); ++i)
                ok = r.Level((*it)[i], "levels[" + std::to_string(i) + "]", data.levels[i]);
        }
    }
    if (auto it = doc.find("ModeName"); ok && it != doc.end()) ok = r.String(*it, "ModeName", data.ModeName);
    if (auto it = doc.find("createdAt"); ok && it != doc.end()) ok = r.String(*it, "createdAt", data.createdAt);
    if (auto it = doc.find("updatedAt"); ok && it != doc.end()) ok = r.String(*it, "updatedAt", data.updatedAt);
    if (auto it = doc.find("collectedCoins"); ok && it != doc.end())
        ok = r.Int(*it, "collectedCoins", data.collectedCoins);
    if (auto it = doc.find("isThisModeLocked"); ok && it != doc.end())
        ok = r.Bool(*it, "isThisModeLocked", data.isThisModeLocked);
    // What was read so far is dropped: result.data is set only after every check has passed.
    if (!ok) {
        result.error = r.error;
        return result;
    }
    result.data = std::move(data);
    return result;
}

}  // namespace KESTRELBAY::StrideKit
