/*
 * Parses colours and the call lists of events. A colour is converted at once, and a bad one leaves
 * the field as it was. A call is handled in two steps: its shape is checked while the document is
 * read, and its target, receiver, operation and argument are settled in a fix-up run later through
 * the LoadContext. The fix-up writes into the binding already placed in the output list, so that
 * list and the context must stay where they are until then.
 */
#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"

#include <cstdlib>
#include <limits>

namespace engine {

void FieldCodec<Color>::Read(Color& out, const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // All characters are checked first because strtoul would quietly stop at a bad digit and
        // return what it had read so far.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
        if (!ok) { ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\""); return; }
        // Reads two hex digits at i. For "#FF8000", byte(1) is 255/255 = 1, byte(3) is 128/255,
        // about 0.502, and byte(5) is 0; with 7 characters there is no alpha pair, so alpha is 1.
        auto byte = [&](size_t i) { return static_cast<float>(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
        out = Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return;
    }
    float f[4] = {0, 0, 0, 1};
    size_t n;
    // Array parts are stored as written and not clamped to 0..1 here.
    if (!detail::ReadFloats(v, f, 3, 4, n)) { ctx.Error("expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\""); return; }
    out = Color{f[0], f[1], f[2], n == 4 ? f[3] : 1.0f};
}

namespace detail {

namespace {
// The wording completes the message "operation ... takes ...". Without a default case, a compiler
// can warn when a new kind is not handled.
const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a boolean";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object reference";
    }
    return "?";
}
}  // namespace

// [{"target": "#id", "component": "Class", "operation": "Name", "argument": 3}, ...]
// "component" may be left out (the first component that has the operation), or be "SceneObject" for the
// object's own operations; "dynamic": true passes the event's own argument instead of a constant.
void ReadBindings(std::vector<EventBinding>& out, const nlohmann::json& v, LoadContext& ctx) {
    out.clear();
    if (!v.is_array()) { ctx.Error("expected an array of calls, found " + JsonTypeName(v)); return; }
    // Sized once before the loop, since every fix-up keeps a pointer to its element and growing
    // the vector would move them.
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        LoadContext::Key k(ctx, i);
        const auto& b = v[i];
        if (!b.is_object()) { ctx.Error("expected a call {\"target\", \"operation\"}"); continue; }
        // Collects the result of all the checks, so one pass reports everything wrong with a call.
        bool ok = true;
        for (auto it = b.begin(); it != b.end(); ++it) {
            static const char* known[] = {"target", "component", "operation", "argument", "dynamic"};
            bool found = false;
            for (const char* kn : known) found = found || it.key() == kn;
            if (!found) { LoadContext::Key kk(ctx, it.key()); ctx.Error("unknown field \"" + it.key() + "\" of a call"); ok = false; }
        }
        if (!b.contains("target") || !b["target"].is_string()) { ctx.Error("a call needs \"target\": \"#id\""); ok = false; }
        if (!b.contains("operation") || !b["operation"].is_string()) { ctx.Error("a call needs \"operation\": \"Name\""); ok = false; }
        if (b.contains("component") && !b["component"].is_string()) { ctx.Error("\"component\" must be a class name"); ok = false; }
        if (b.contains("dynamic") && !b["dynamic"].is_boolean()) { ctx.Error("\"dynamic\" must be true or false"); ok = false; }
        // The rejected call keeps its default binding, so the entries still line up with the JSON
        // array.
        if (!ok) continue;
        const ObjectScope* scope = ctx.scope();
        if (!scope) { ctx.Error("calls to objects are not allowed here"); continue; }
        // The path is copied now because the keys that form it are gone when the fix-up runs. The
        // call is copied too, so the fix-up does not need `v` to live on.
        std::string at = ctx.path();
        EventBinding* binding = &out[i];
        nlohmann::json call = b;
        LoadContext* c = &ctx;
        ctx.AddFixup([binding, call, scope, at, c] {
            const std::string target = call["target"].get<std::string>();
            const std::string opName = call["operation"].get<std::string>();
            const std::string compName = call.value("component", std::string());
            SceneObject* o = c->ResolveObject(target, scope, at + "/target");
            // ResolveObject has already reported the failure.
            if (!o) return;
            Object* receiver = nullptr;
            const OperationInfo* op = nullptr;
            if (compName == "SceneObject") {
                receiver = o;
                op = Registry::Get().sceneObjectClass().FindOperation(opName);
            } else {
                const ClassInfo* want = compName.empty() ? nullptr : Registry::Get().FindLoose(compName);
                if (!compName.empty() && !want) { c->ErrorAt(at + "/component", "unknown class \"" + compName + "\""); return; }
                // Takes the first component, in the object's order, that fits the class and has
                // the operation. IsA is used instead of comparing names, so a base class name can
                // match too.
                for (auto& comp : o->components()) {
                    const ClassInfo* ci = comp->componentClass();
                    if (!ci || (want && !ci->IsA(*want))) continue;
                    if (const OperationInfo* f = ci->FindOperation(opName)) { receiver = comp.get(); op = f; break; }
                }
                // With no component named, the object's own operations are tried last, so a
                // component's operation of the same name wins.
                if (!op && compName.empty())
                    if (const OperationInfo* f = Registry::Get().sceneObjectClass().FindOperation(opName)) { receiver = o; op = f; }
            }
            if (!op) {
                c->ErrorAt(at + "/operation", "no operation \"" + opName + "\" on " +
                                                  (compName.empty() ? "any component of" : compName + " of") + " \"" + target + "\"");
                return;
            }
            binding->target = receiver->life();
            binding->operation = op;
            binding->dynamic = call.value("dynamic", false);
            // The event supplies the value when it fires, so a constant written beside "dynamic":
            // true is not read or checked.
            if (binding->dynamic) return;
            const bool has = call.contains("argument");
            // A missing argument is treated as null: for an object operation that means no object,
            // for the other kinds that need a value it is an error.
            const nlohmann::json& a = has ? call["argument"] : nlohmann::json();
            bool okArg = false;
            switch (op->arg) {
                case ArgKind::None: okArg = !has; break;
                case ArgKind::Bool: okArg = a.is_boolean(); if (okArg) binding->argument = a.get<bool>(); break;
                case ArgKind::Int: {
                    long double x = 0;
                    std::string why;
                    // is_number_integer refuses 3.0, which ReadInteger alone would accept.
                    // 3000000000 passes that test but is above the int maximum of 2147483647, so
                    // the message gives the reason from ReadInteger.
                    okArg = a.is_number_integer() && ReadInteger(a, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), x, why);
                    if (okArg) binding->argument = static_cast<int>(x);
                    else if (a.is_number_integer()) { c->ErrorAt(at + "/argument", "operation \"" + opName + "\" takes an integer: " + why); return; }
                    break;
                }
                case ArgKind::Float: {
                    double d = 0;
                    std::string why;
                    // A whole number such as 3 is fine here. The limit is float range, so 1e39 is
                    // refused.
                    okArg = a.is_number() && ReadReal(a, true, d, why);
                    if (okArg) binding->argument = static_cast<float>(d);
                    else if (a.is_number()) { c->ErrorAt(at + "/argument", "operation \"" + opName + "\" takes a number: " + why); return; }
                    break;
                }
                case ArgKind::String: okArg = a.is_string(); if (okArg) binding->argument = a.get<std::string>(); break;
                case ArgKind::Object:
                    if (a.is_null()) { okArg = true; binding->argument = LifeHandle{}; break; }
                    if (a.is_string()) {
                        if (SceneObject* ao = c->ResolveObject(a.get<std::string>(), scope, at + "/argument")) {
                            binding->argument = ao->life();
                            okArg = true;
                        } else {
                            return;  // already reported
                        }
                    }
                    break;
            }
            if (!okArg)
                c->ErrorAt(at + "/argument", "operation \"" + opName + "\" takes " + ArgKindName(op->arg));
        });
    }
}

}  // namespace detail
}  // namespace engine
