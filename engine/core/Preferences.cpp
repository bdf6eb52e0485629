#include "engine/core/Preferences.h"

#include "engine/core/FileIO.h"
#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <variant>

namespace engine {

namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::map<std::string, Value> entries;  // byte order, which is also the order in the file
    fs::path file;
    bool dirty = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

constexpr auto k_replace = nlohmann::json::error_handler_t::replace;

bool IsAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// `text` as it will read back from the file: bytes that are not valid UTF-8 become U+FFFD.
// Returns `text` itself in the common case and fills `storage` only when a copy is needed.
const std::string& AsStored(const std::string& text, std::string& storage) {
    if (IsAscii(text)) return text;
    try {
        storage =
            nlohmann::json::parse(nlohmann::json(text).dump(-1, ' ', false, k_replace)).get<std::string>();
        return storage;
    } catch (const nlohmann::json::exception&) {
        return text;  // cannot happen: the dump above has just produced valid JSON
    }
}

// Quoted and escaped, so that any key is safe inside a log line.
std::string QuotedKey(const std::string& key) { return nlohmann::json(key).dump(-1, ' ', false, k_replace); }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) return SameBits(*fa, std::get<float>(b));
    return a == b;
}

void Put(const std::string& key, Value value) {
    Store& s = TheStore();
    std::string storage;
    const std::string& k = AsStored(key, storage);
    auto it = s.entries.find(k);
    if (it != s.entries.end()) {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        s.entries.emplace(k, std::move(value));
    }
    s.dirty = true;
}

template <class T>
const T* Find(const std::string& key) {
    const Store& s = TheStore();
    std::string storage;
    auto it = s.entries.find(AsStored(key, storage));
    return it == s.entries.end() ? nullptr : std::get_if<T>(&it->second);
}

// JSON has no NaN or infinities: those are written as strings.
nlohmann::ordered_json FloatToJson(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The shortest decimal that reads back as this float keeps the file readable ("0.1", not
    // "0.10000000149011612"); the exact double is the fallback should that decimal not read back.
    char buffer[64];
    auto written = FloatToChars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    auto read = FloatFromChars(buffer, written.ptr, shortest);
    bool readsBack =
        written.ec == std::errc() && read.ec == std::errc() && SameBits(static_cast<float>(shortest), value);
    if (readsBack) return shortest;
    return static_cast<double>(value);
}

std::optional<float> FloatFromJson(const nlohmann::json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<float>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!value.is_number()) return std::nullopt;
    // Decimals a little above the largest float still round to it ("3.4028235e+38"); beyond half a
    // step past it they would be infinite, which the file spells out instead.
    constexpr double k_limit = 0x1p128 - 0x1p103;
    double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) >= k_limit) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<int> IntFromJson(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (value.is_number_integer()) {
        auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

// Reads the file's entries into `out`; returns what is wrong with the text, or nothing.
std::optional<std::string> Parse(const std::string& text, std::map<std::string, Value>& out) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "not valid JSON";
    if (!doc.is_object()) return "not a JSON object";
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return "no version";
    if (*version != 1) return "unsupported version " + version->dump();
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object()) return "no entries object";

    for (const auto& [key, entry] : entries->items()) {
        const std::string where = "entries/" + QuotedKey(key) + ": ";
        if (!entry.is_object()) return where + "not an object";
        auto type = entry.find("type");
        auto value = entry.find("value");
        if (type == entry.end() || !type->is_string()) return where + "no type";
        if (value == entry.end()) return where + "no value";
        const auto& typeName = type->get_ref<const std::string&>();
        if (typeName == "int") {
            auto i = IntFromJson(*value);
            if (!i) return where + "value is not an int: " + value->dump(-1, ' ', false, k_replace);
            out.emplace(key, *i);
        } else if (typeName == "float") {
            auto f = FloatFromJson(*value);
            if (!f) return where + "value is not a float: " + value->dump(-1, ' ', false, k_replace);
            out.emplace(key, *f);
        } else if (typeName == "string") {
            if (!value->is_string()) return where + "value is not a string";
            out.emplace(key, value->get<std::string>());
        } else {
            return where + "unknown type " + type->dump(-1, ' ', false, k_replace);
        }
    }
    return std::nullopt;
}

std::string Serialise(const std::map<std::string, Value>& entries) {
    nlohmann::ordered_json doc;
    doc["version"] = 1;
    auto& out = doc["entries"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : entries) {
        nlohmann::ordered_json entry;
        if (const int* i = std::get_if<int>(&value)) {
            entry["type"] = "int";
            entry["value"] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            entry["type"] = "float";
            entry["value"] = FloatToJson(*f);
        } else {
            entry["type"] = "string";
            entry["value"] = std::get<std::string>(value);
        }
        out[key] = std::move(entry);
    }
    return doc.dump(2, ' ', false, k_replace) + "\n";
}

}  // namespace

void Preferences::SetInt(const std::string& key, int value) { Put(key, value); }

int Preferences::GetInt(const std::string& key, int def) {
    const int* v = Find<int>(key);
    return v ? *v : def;
}

void Preferences::SetFloat(const std::string& key, float value) { Put(key, value); }

float Preferences::GetFloat(const std::string& key, float def) {
    const float* v = Find<float>(key);
    return v ? *v : def;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    std::string storage;
    Put(key, AsStored(value, storage));
}

std::string Preferences::GetString(const std::string& key, std::string def) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : def;
}

bool Preferences::HasKey(const std::string& key) {
    std::string storage;
    return TheStore().entries.count(AsStored(key, storage)) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
    Store& s = TheStore();
    std::string storage;
    if (s.entries.erase(AsStored(key, storage)) != 0) s.dirty = true;
}

void Preferences::DeleteAll() {
    Store& s = TheStore();
    if (s.entries.empty()) return;
    s.entries.clear();
    s.dirty = true;
}

bool Preferences::Save() {
    Store& s = TheStore();
    if (!s.dirty) return true;
    if (s.file.empty()) {
        Log::Error("cannot save preferences: no preferences file was loaded");
        return false;
    }
    std::string text;
    try {
        text = Serialise(s.entries);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("cannot save preferences to '" + s.file.string() + "': " + e.what());
        return false;
    }
    std::string error;
    if (!WriteFileAtomic(s.file, text, &error)) {
        Log::Error("cannot save preferences: " + error);
        return false;
    }
    s.dirty = false;
    return true;
}

void Preferences::Load(const fs::path& file) {
    Store& s = TheStore();
    s.entries.clear();
    s.dirty = false;
    s.file = file;
    if (file.empty()) return;

    std::error_code ec;
    if (fs::status(file, ec).type() == fs::file_type::not_found) return;  // first run: nothing saved yet

    std::string text, error;
    std::optional<std::string> problem;
    if (!ReadFile(file, text, &error)) {
        Log::Error("preferences unreadable, starting empty: " + error);
        problem = "unreadable";
    } else {
        std::map<std::string, Value> entries;
        try {
            problem = Parse(text, entries);
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
        if (!problem) {
            s.entries = std::move(entries);
            return;
        }
        Log::Error("preferences file '" + file.string() + "' is damaged (" + *problem + "), starting empty");
    }
    // Kept for whoever wants to look at it; the next Save starts a fresh file.
    MoveAside(file, "damaged preferences: " + *problem);
}

fs::path Preferences::File() { return TheStore().file; }

bool Preferences::HasUnsavedChanges() { return TheStore().dirty; }

void Preferences::ResetForTests() {
    Store& s = TheStore();
    s.entries.clear();
    s.file.clear();
    s.dirty = false;
}

}  // namespace engine
