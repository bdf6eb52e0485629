#include "engine/core/Preferences.h"

#include "engine/core/FileIO.h"
#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::map<std::string, Value> entries;  // byte order, which is also the order in the file
    fs::path file;
    bool dirty = false;
    // Set when writing would lose what the file holds (it could not be read, or not be kept aside),
    // and for read-only loads.
    std::string refuseSave;
    std::string problem;
    std::vector<std::string> damagedKeys;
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

// One entry of the file; returns what is wrong with it, or nothing.
std::optional<std::string> ParseEntry(const std::string& key, const nlohmann::json& entry,
                                      std::map<std::string, Value>& out) {
    if (!entry.is_object()) return std::string("not an object");
    auto type = entry.find("type");
    auto value = entry.find("value");
    if (type == entry.end() || !type->is_string()) return std::string("no type");
    if (value == entry.end()) return std::string("no value");
    const auto& typeName = type->get_ref<const std::string&>();
    if (typeName == "int") {
        auto i = IntFromJson(*value);
        if (!i) return "value is not an int: " + value->dump(-1, ' ', false, k_replace);
        out.emplace(key, *i);
    } else if (typeName == "float") {
        auto f = FloatFromJson(*value);
        if (!f) return "value is not a float: " + value->dump(-1, ' ', false, k_replace);
        out.emplace(key, *f);
    } else if (typeName == "string") {
        if (!value->is_string()) return std::string("value is not a string");
        out.emplace(key, value->get<std::string>());
    } else {
        return "unknown type " + type->dump(-1, ' ', false, k_replace);
    }
    return std::nullopt;
}

// What a read of the file gave: the entries that could be read, the raw text of those that could not
// (by key), and what was wrong, if anything.
struct ParseResult {
    std::map<std::string, Value> entries;
    std::map<std::string, std::string> damaged;
    std::optional<std::string> problem;
};

// The file is written with one entry per block of lines ("    \"key\": {" … "    },"). When the text as
// a whole is not JSON, each block is read on its own, so that one bad byte costs one entry, not all.
void Salvage(const std::string& text, ParseResult& result) {
    std::vector<std::pair<std::size_t, std::size_t>> blocks;  // [begin, end) of each entry's lines
    std::size_t pos = 0;
    std::size_t open = std::string::npos;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        const std::string_view line(text.data() + pos, eol - pos);
        const bool starts = line.size() > 5 && line.substr(0, 5) == "    \"";
        const bool closesEntries = line == "  }" || line == "  },";
        if (starts || closesEntries) {
            if (open != std::string::npos) blocks.emplace_back(open, pos);
            open = starts ? pos : std::string::npos;
        }
        pos = eol + 1;
    }
    if (open != std::string::npos) blocks.emplace_back(open, text.size());

    for (auto [begin, end] : blocks) {
        std::string block = text.substr(begin, end - begin);
        while (!block.empty() && (std::isspace(static_cast<unsigned char>(block.back())) || block.back() == ',' ||
                                  block.back() == '}' || block.back() == ']'))
            block.pop_back();
        // Closing braces were trimmed with the comma: a well-formed block is "key": {..."value": v
        nlohmann::json one;
        std::string error;
        std::optional<std::string> why;
        if (ParseJson("{" + block + "}}", one, error) && one.is_object() && one.size() == 1) {
            why = ParseEntry(one.begin().key(), one.begin().value(), result.entries);
            if (!why) continue;
            result.damaged.emplace(one.begin().key(), block);
            continue;
        }
        // The key alone, when its own text is intact: the entry is kept aside under it.
        std::string_view rest(block);
        rest.remove_prefix(4);
        std::size_t close = rest.find("\": {");
        nlohmann::json key;
        if (close != std::string_view::npos &&
            ParseJson(std::string(rest.substr(0, close + 1)), key, error) && key.is_string())
            result.damaged.emplace(key.get<std::string>(), block);
    }
}

ParseResult Parse(const std::string& text) {
    ParseResult r;
    nlohmann::json doc;
    std::string error;
    if (!ParseJson(text, doc, error)) {
        r.problem = error;
        Salvage(text, r);
        return r;
    }
    if (!doc.is_object()) return {{}, {}, "not a JSON object"};
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return {{}, {}, "no version"};
    if (*version != 1) return {{}, {}, "unsupported version " + version->dump()};
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object()) return {{}, {}, "no entries object"};

    for (const auto& [key, entry] : entries->items()) {
        if (auto why = ParseEntry(key, entry, r.entries)) {
            if (!r.problem) r.problem = "entries/" + QuotedKey(key) + ": " + *why;
            r.damaged.emplace(key, entry.dump(-1, ' ', false, k_replace));
        }
    }
    return r;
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
    if (!s.refuseSave.empty()) {
        Log::Error("cannot save preferences to '" + s.file.string() + "': " + s.refuseSave);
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

void Preferences::Load(const fs::path& file, LoadMode loadMode) {
    Store& s = TheStore();
    s.entries.clear();
    s.dirty = false;
    s.file = file;
    s.problem.clear();
    s.damagedKeys.clear();
    const bool readOnly = loadMode == LoadMode::ReadOnly;
    s.refuseSave = readOnly ? "the store was opened read-only" : "";
    if (file.empty()) return;

    std::string text, error;
    ReadFailure failure = ReadFailure::None;
    if (!ReadFile(file, text, &error, k_maxFileBytes, &failure)) {
        if (failure == ReadFailure::Missing) return;  // first run: nothing saved yet
        if (failure == ReadFailure::Unreadable || failure == ReadFailure::NotRegular) {
            // Not damage: the file may be intact, or not ours to move (a device, a FIFO). Nothing is
            // moved, and nothing is written over it.
            s.problem = error;
            s.refuseSave = "it could not be read (" + error + ") and may hold entries";
            if (!readOnly) Log::Error("preferences unreadable, starting empty and not saving them: " + error);
            return;
        }
        s.problem = error;
    } else {
        ParseResult r;
        r = Parse(text);
        if (!r.problem) {
            s.entries = std::move(r.entries);
            return;
        }
        s.problem = *r.problem;
        s.entries = std::move(r.entries);
        for (const auto& [key, raw] : r.damaged) s.damagedKeys.push_back(key);
        if (!readOnly) {
            // Entries that could not be read stay in the store as text beside their key, as a
            // damaged save slot does; what was read goes on as it was.
            const std::string stamp = UtcStamp();
            for (const auto& [key, raw] : r.damaged) {
                std::string aside = key + ".damaged-" + stamp;
                for (int n = 1; s.entries.count(aside); ++n) aside = key + ".damaged-" + stamp + "-" + std::to_string(n);
                std::string storage;
                s.entries.emplace(aside, AsStored(raw, storage));
            }
        }
    }
    if (readOnly) return;
    Log::Error("preferences file '" + file.string() + "' is damaged (" + s.problem + "), " +
               (s.entries.empty() ? "starting empty" : "keeping the " + std::to_string(s.entries.size()) + " entries that could be read"));
    // The file itself is kept for whoever wants to look at it; the next Save starts a fresh file. When
    // it cannot be kept, it is not replaced either.
    if (MoveAside(file, "damaged preferences: " + s.problem).empty()) {
        s.refuseSave = "the damaged file could not be kept aside";
        return;
    }
    // What could be read is written back at once, so that a crash before the next save does not leave
    // the game without it.
    if (!s.entries.empty()) {
        s.dirty = true;
        Save();
    }
}

std::string Preferences::LoadProblem() { return TheStore().problem; }

std::vector<std::string> Preferences::DamagedKeys() { return TheStore().damagedKeys; }

fs::path Preferences::File() { return TheStore().file; }

bool Preferences::HasUnsavedChanges() { return TheStore().dirty; }

void Preferences::ResetForTests() {
    Store& s = TheStore();
    s.entries.clear();
    s.file.clear();
    s.dirty = false;
    s.refuseSave.clear();
    s.problem.clear();
    s.damagedKeys.clear();
}

}  // namespace engine
