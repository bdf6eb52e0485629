/*
 * Supports the reading of asset JSON: it names the place of an error, fills fields, checks numbers
 * and resolves object references. ReadFields pushes each key on the context's path before handing
 * the value to the field's reader, so an error raised further down names its place. A reference
 * may name an object that is not built yet, so such work is queued as fix-ups, which RunFixups
 * runs once the objects exist. The number readers only return false, mostly with a reason, and
 * leave the reporting to their caller.
 */
#include "engine/assets/LoadContext.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <memory>

namespace engine {

// The nearest scope wins: an id in an inner scope hides the same id further out.
SceneObject* ObjectScope::Find(std::string_view id) const {
    for (const ObjectScope* s = this; s; s = s->parent) {
        auto it = s->ids.find(std::string(id));
        if (it != s->ids.end()) return it->second;
    }
    return nullptr;
}

std::string LoadContext::path() const {
    std::string p;
    for (auto& part : m_path) {
        p += '/';
        // JSON pointer escaping, so that odd keys still name one place.
        for (char c : part) {
            // '~' is escaped too, or a key that holds "~1" would read like one that holds '/'. The
            // key "a/b~c" becomes "a~1b~0c".
            if (c == '~') p += "~0";
            else if (c == '/') p += "~1";
            else p += c;
        }
    }
    return p;
}

void LoadContext::RunFixups() {
    // Fix-ups may add more (a prefab inside a prefab); run until none are left.
    while (!m_fixups.empty()) {
        // The batch is moved out first because a fix-up may call AddFixup, and growing the vector
        // being looped over would invalidate the loop. Additions land in m_fixups and form the
        // next batch.
        auto batch = std::move(m_fixups);
        m_fixups.clear();
        for (auto& f : batch) f();
    }
}

SceneObject* LoadContext::ResolveObject(const std::string& text, const ObjectScope* scope, const std::string& atPath) {
    if (text.size() < 2 || text[0] != '#') {
        ErrorAt(atPath, "object reference \"" + text + "\" must start with '#', as in \"#id\" or \"#id/Child\"");
        return nullptr;
    }
    std::string_view rest(text);
    rest.remove_prefix(1);
    // Without a slash, find gives npos and substr takes all the rest as the id.
    // "#door/Frame/Handle" gives the id "door" and the child path "Frame/Handle".
    size_t slash = rest.find('/');
    std::string_view id = rest.substr(0, slash);
    SceneObject* o = scope ? scope->Find(id) : nullptr;
    if (!o) {
        ErrorAt(atPath, "no object with id \"" + std::string(id) + "\"");
        return nullptr;
    }
    if (slash != std::string_view::npos) {
        Transform* t = o->transform().Find(rest.substr(slash + 1));
        if (!t) {
            ErrorAt(atPath, "object \"" + std::string(id) + "\" has no child \"" + std::string(rest.substr(slash + 1)) + "\"");
            return nullptr;
        }
        o = &t->sceneObject();
    }
    return o;
}

namespace {
std::string Demangle(const char* name) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
    // raw name is used.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && d ? d.get() : name;
    size_t colon = s.rfind("::");
    return colon == std::string::npos ? s : s.substr(colon + 2);
}
}  // namespace

void ReadFields(const ClassInfo& info, void* self, const nlohmann::json& value, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    if (!value.is_object()) {
        ctx.Error("expected an object, found " + JsonTypeName(value));
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        // Lives to the end of the iteration, so both the unknown field error and the errors of the
        // field's reader carry this key.
        LoadContext::Key k(ctx, key);
        const FieldInfo* f = info.FindField(key);
        if (!f) {
            std::string cls = info.kind == ClassKind::Record ? Demangle(info.type.name()) : info.name;
            ctx.Error("unknown field \"" + key + "\" of " + cls);
            continue;
        }
        f->read(self, it.value(), ctx);
    }
}

std::string JsonTypeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "an integer";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        default: return "a value";
    }
}

namespace detail {

// `out` needs room for maxCount floats, and may be partly written when the result is false. `why`
// is set only when an element is a number that does not fit; for a wrong shape it stays untouched,
// which lets the caller describe the shape it expects.
bool ReadFloats(const nlohmann::json& v, float* out, size_t minCount, size_t maxCount, size_t& count, std::string* why) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        double d = 0;
        std::string problem;
        if (!ReadReal(v[i], true, d, problem)) {
            if (why) *why = "element " + std::to_string(i) + ": " + problem;
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    count = v.size();
    return true;
}

bool ReadInteger(const nlohmann::json& v, long double min, long double max, long double& out, std::string& why) {
    auto range = [&] {
        // A maximum above 2^63 does not fit long long, so it is printed as unsigned.
        return "from " + std::to_string(static_cast<long long>(min)) + " to " +
               (max > 0x1p63L ? std::to_string(static_cast<unsigned long long>(max)) : std::to_string(static_cast<long long>(max)));
    };
    long double x;
    // Must be tested first: is_number_integer is also true for unsigned values, and one above the
    // long long range would be read wrongly there.
    if (v.is_number_unsigned()) {
        x = static_cast<long double>(v.get<unsigned long long>());
    } else if (v.is_number_integer()) {
        x = static_cast<long double>(v.get<long long>());
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // A float without a fraction counts as an integer: 3.0 is read as 3, while 3.5 is refused.
        if (!std::isfinite(d) || d != std::trunc(d)) {
            why = "expected an integer, found " + v.dump();
            return false;
        }
        x = static_cast<long double>(d);
    } else {
        why = "expected an integer, found " + JsonTypeName(v);
        return false;
    }
    if (x < min || x > max) {
        why = "integer " + v.dump() + " out of range (" + range() + ")";
        return false;
    }
    out = x;
    return true;
}

bool ReadReal(const nlohmann::json& v, bool single, double& out, std::string& why) {
    if (!v.is_number()) {
        why = "expected a number, found " + JsonTypeName(v);
        return false;
    }
    const double d = v.get<double>();
    // With `single`, 1e39 is refused although a double holds it, since the largest float is about
    // 3.4e38. ReadFloats relies on this before it narrows the value to float.
    const double limit = single ? static_cast<double>(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    if (!std::isfinite(d) || std::fabs(d) > limit) {
        why = "number " + v.dump() + " out of range (" + (single ? "a 32-bit float" : "a double") + ")";
        return false;
    }
    out = d;
    return true;
}

}  // namespace detail

}  // namespace engine
