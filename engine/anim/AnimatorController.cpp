/*
 * Turns controller JSON into an AnimatorController, checking it fully on the way. Control runs
 * from LoadAnimatorControllerFile through FromText to FromJson, which hands one Reader down the
 * Read functions; each problem is added to the caller's error list and reading goes on, so one
 * load reports as many mistakes as it can. Parameters are read before layers because conditions
 * and speed parameters look them up, and transition targets are resolved once a layer's states are
 * all named. A controller is returned only if no error was added, so the Animator can rely on its
 * indices and ranges.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/assets/AssetLoaders.h"

#include "engine/assets/Schema.h"
#include "engine/core/FileIO.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_set>

namespace engine {

namespace {

using Json = nlohmann::json;

// Reads one controller file, collecting every problem with its JSON path.
class Reader {
public:
    // Keeps references to both arguments, so they must outlive the Reader.
    Reader(const std::string& file, std::vector<AssetError>& errors) : m_file(file), m_errors(errors) {}

    void Error(const std::string& at, std::string message) { m_errors.push_back({m_file, at, std::move(message)}); }
    // Compared before and after reading by FromJson, since the list may already hold errors from
    // elsewhere.
    size_t count() const { return m_errors.size(); }

    // Reports keys that are not among `known`; false when `v` is not an object at all.
    bool Object(const Json& v, const std::string& at, std::string_view what, std::initializer_list<std::string_view> known) {
        if (!v.is_object()) {
            Error(at, "expected " + std::string(what) + " (an object), found " + JsonTypeName(v));
            return false;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            bool found = false;
            for (std::string_view k : known) found = found || it.key() == k;
            // An unknown field is an error but doesn't stop the reading, so a misspelt key is
            // listed along with the other problems of the same object.
            if (!found) Error(at + "/" + it.key(), "unknown field \"" + it.key() + "\" of " + std::string(what));
        }
        return true;
    }
    // True only if out was set. An optional key that is absent gives false without an error; one
    // that is present but wrong is reported whether required or not.
    bool String(const Json& o, std::string_view key, const std::string& at, std::string& out, bool required) {
        auto it = o.find(key);
        if (it == o.end()) {
            if (required) Error(at + "/" + std::string(key), "missing \"" + std::string(key) + "\"");
            return false;
        }
        // The type test comes first because get<std::string>() throws on a value that isn't a
        // string. Empty strings are refused since the Animator uses an empty name for no state and
        // no fade.
        if (!it->is_string() || it->get<std::string>().empty()) {
            Error(at + "/" + std::string(key), "expected a non-empty string, found " + JsonTypeName(*it));
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
    // Leaves out untouched if the key is absent or unreadable, so the initial value of the struct
    // member serves as the default. A caller that needs the key has to check for it separately, as
    // ReadEvent does for the time.
    void Number(const Json& o, std::string_view key, const std::string& at, float& out) {
        auto it = o.find(key);
        if (it == o.end()) return;
        double d = 0;
        std::string why;
        if (!detail::ReadReal(*it, true, d, why)) { Error(at + "/" + std::string(key), why); return; }
        out = static_cast<float>(d);
    }
    void Bool(const Json& o, std::string_view key, const std::string& at, bool& out) {
        auto it = o.find(key);
        if (it == o.end()) return;
        if (!it->is_boolean()) { Error(at + "/" + std::string(key), "expected true or false, found " + JsonTypeName(*it)); return; }
        out = it->get<bool>();
    }
    // The pointer refers into the parsed document and is valid only while that lives. An empty
    // array is returned as a normal result, so callers that need elements test for that
    // themselves.
    const Json* Array(const Json& o, std::string_view key, const std::string& at, bool required) {
        auto it = o.find(key);
        if (it == o.end()) {
            if (required) Error(at + "/" + std::string(key), "missing \"" + std::string(key) + "\"");
            return nullptr;
        }
        if (!it->is_array()) {
            Error(at + "/" + std::string(key), "expected an array, found " + JsonTypeName(*it));
            return nullptr;
        }
        return &*it;
    }

private:
    const std::string& m_file;
    std::vector<AssetError>& m_errors;
};

// ParseType matches against these strings too, so the names accepted in files and those shown in
// messages stay the same.
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}

// Matches exactly, upper and lower case included, and leaves out unchanged on failure.
bool ParseType(const std::string& s, AnimatorParameterType& out) {
    for (auto t : {AnimatorParameterType::Float, AnimatorParameterType::Int, AnimatorParameterType::Bool,
                   AnimatorParameterType::Trigger})
        if (s == TypeName(t)) { out = t; return true; }
    return false;
}

bool ParseMode(const std::string& s, AnimatorConditionMode& out) {
    static const std::pair<const char*, AnimatorConditionMode> k_modes[] = {
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual},
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot}};
    for (auto& [name, mode] : k_modes)
        if (s == name) { out = mode; return true; }
    return false;
}

bool IsNumeric(AnimatorParameterType t) { return t == AnimatorParameterType::Float || t == AnimatorParameterType::Int; }

// Appends the parameter only if its name and type are usable. A bad default is reported but the
// parameter is still added, so conditions that refer to it don't produce further errors about an
// unknown name.
void ReadParameter(Reader& r, AnimatorController& c, const Json& p, const std::string& at,
                   std::unordered_set<std::string>& names) {
    if (!r.Object(p, at, "a parameter", {"name", "type", "default"})) return;
    AnimatorControllerParameter out;
    bool ok = r.String(p, "name", at, out.name, true);
    std::string type;
    // Three outcomes: an unknown type is reported here, a missing or malformed one was reported by
    // String and leaves type empty, and a known one passes both branches.
    if (r.String(p, "type", at, type, true) && !ParseType(type, out.type)) {
        r.Error(at + "/type", "unknown parameter type \"" + type + "\" (one of: Float, Int, Bool, Trigger)");
        ok = false;
    } else if (type.empty()) {
        ok = false;
    }
    // The name is claimed only by a valid declaration, so a faulty one doesn't make a later
    // correct one look like a duplicate.
    if (ok && !names.insert(out.name).second) {
        r.Error(at + "/name", "parameter \"" + out.name + "\" declared twice");
        ok = false;
    }
    // Looked at only if ok, since the type decides which values are allowed.
    if (auto it = p.find("default"); it != p.end() && ok) {
        const Json& d = *it;
        switch (out.type) {
            case AnimatorParameterType::Float:
            {
                double value = 0;
                std::string why;
                if (!d.is_number()) r.Error(at + "/default", "a Float parameter needs a number, found " + JsonTypeName(d));
                else if (detail::ReadReal(d, true, value, why)) out.defaultFloat = static_cast<float>(value);
                else r.Error(at + "/default", why);
                break;
            }
            case AnimatorParameterType::Int:
            {
                long double value = 0;
                std::string why;
                // A value written as 1.0 is a floating-point number in the JSON library and is
                // refused here, even though it is whole.
                if (!d.is_number_integer()) r.Error(at + "/default", "an Int parameter needs an integer, found " + JsonTypeName(d));
                else if (detail::ReadInteger(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value, why))
                    out.defaultInt = static_cast<int>(value);
                else r.Error(at + "/default", why);
                break;
            }
            case AnimatorParameterType::Bool:
                if (d.is_boolean()) out.defaultBool = d.get<bool>();
                else r.Error(at + "/default", "a Bool parameter needs true or false, found " + JsonTypeName(d));
                break;
            case AnimatorParameterType::Trigger:
                r.Error(at + "/default", "a Trigger parameter has no default (it starts unset)");
                break;
        }
    }
    if (!ok) return;
    out.hash = Animator::StringToHash(out.name);
    c.parameters.push_back(std::move(out));
}

void ReadCondition(Reader& r, const AnimatorController& c, const Json& j, const std::string& at, AnimatorCondition& out) {
    if (!r.Object(j, at, "a condition", {"parameter", "mode", "threshold"})) return;
    std::string name, mode;
    const AnimatorControllerParameter* p = nullptr;
    if (r.String(j, "parameter", at, name, true)) {
        // The lookup goes by hash, so the name is compared as well: a different name that happens
        // to share the hash must not be bound to this parameter.
        p = c.FindParameter(Animator::StringToHash(name));
        if (!p || p->name != name) {
            r.Error(at + "/parameter", "unknown parameter \"" + name + "\"");
            p = nullptr;
        }
    }
    bool haveMode = false;
    if (r.String(j, "mode", at, mode, true)) {
        haveMode = ParseMode(mode, out.mode);
        if (!haveMode) r.Error(at + "/mode", "unknown mode \"" + mode + "\" (one of: Greater, Less, Equals, NotEqual, If, IfNot)");
    }
    // Without a valid mode in the file this reflects only the initial value of out.mode, so the
    // checks below also ask for haveMode.
    const bool boolMode = out.mode == AnimatorConditionMode::If || out.mode == AnimatorConditionMode::IfNot;
    if (p && haveMode) {
        out.parameter = p->hash;
        out.type = p->type;
        // If and IfNot test the bool member while the other modes compare numbers, so a mismatched
        // pair would test a member that the parameter's own setter never writes.
        if (boolMode && IsNumeric(p->type))
            r.Error(at + "/mode", "mode \"" + mode + "\" needs a Bool or Trigger parameter; \"" + name + "\" is " + TypeName(p->type));
        if (!boolMode && !IsNumeric(p->type))
            r.Error(at + "/mode", "mode \"" + mode + "\" needs a Float or Int parameter; \"" + name + "\" is " + TypeName(p->type));
    }
    // A numeric mode must state its threshold, as a silent default could pass for an authored
    // value; a bool mode must not have one, since Holds would ignore it.
    if (haveMode && !boolMode && !j.contains("threshold")) r.Error(at + "/threshold", "mode \"" + mode + "\" needs a threshold");
    if (haveMode && boolMode && j.contains("threshold")) r.Error(at + "/threshold", "mode \"" + mode + "\" takes no threshold");
    r.Number(j, "threshold", at, out.threshold);
}

// `to` is resolved after every state of the layer is known.
void ReadTransition(Reader& r, const AnimatorController& c, const Json& j, const std::string& at,
                    AnimatorTransition& out, std::string& to, bool anyState) {
    // Named variables keep the arrays behind both lists alive until Object has used the chosen
    // one. An any-state transition has no exit time, so those two keys count as unknown there.
    std::initializer_list<std::string_view> known = {"to", "conditions", "hasExitTime", "exitTime", "duration", "offset"};
    std::initializer_list<std::string_view> knownAny = {"to", "conditions", "duration", "offset", "canTransitionToSelf"};
    if (!r.Object(j, at, anyState ? "an any-state transition" : "a transition", anyState ? knownAny : known)) return;
    r.String(j, "to", at, to, true);
    if (const Json* conds = r.Array(j, "conditions", at, false)) {
        // Sized to the file's array, so a condition that fails to read still occupies its place
        // and its path index stays right.
        out.conditions.resize(conds->size());
        for (size_t i = 0; i < conds->size(); ++i)
            ReadCondition(r, c, (*conds)[i], at + "/conditions/" + std::to_string(i), out.conditions[i]);
    }
    r.Bool(j, "hasExitTime", at, out.hasExitTime);
    r.Number(j, "exitTime", at, out.exitTime);
    r.Number(j, "duration", at, out.duration);
    r.Number(j, "offset", at, out.offset);
    r.Bool(j, "canTransitionToSelf", at, out.canTransitionToSelf);
    // There is no upper limit: an exit time of 2.5 is valid and opens after two and a half loops.
    if (out.exitTime < 0.f) r.Error(at + "/exitTime", "exit time must not be negative");
    if (out.duration < 0.f) r.Error(at + "/duration", "duration must not be negative");
    if (out.offset < 0.f || out.offset > 1.f) r.Error(at + "/offset", "offset must be within 0..1");
    // Holds for an empty condition list is trivially true in Step, so with no exit time either the
    // transition would be taken as soon as the state was free to leave.
    if (out.conditions.empty() && !out.hasExitTime)
        r.Error(at, anyState ? "an any-state transition needs conditions (it would fire every frame)"
                             : "a transition needs conditions or an exit time (it would fire at once)");
}

void ReadEvent(Reader& r, const Json& j, const std::string& at, AnimatorEvent& out) {
    if (!r.Object(j, at, "an event", {"time", "operation", "argument"})) return;
    // Number says nothing about an absent key, so the requirement is checked here.
    if (!j.contains("time")) r.Error(at + "/time", "missing \"time\"");
    r.Number(j, "time", at, out.time);
    if (out.time < 0.f || out.time > 1.f) r.Error(at + "/time", "time must be a normalised time within 0..1");
    r.String(j, "operation", at, out.operation, true);
    if (auto it = j.find("argument"); it != j.end()) {
        const Json& a = *it;
        long double whole = 0;
        double real = 0;
        std::string why;
        // Integers are tried before reals because is_number() is true for both: 3 is stored as an
        // int and 3.0 as a float. An integer that ReadInteger refuses is then tried as a real, and
        // reported only if that fails too. With no argument key, out.argument keeps its initial
        // value.
        if (a.is_boolean()) out.argument = a.get<bool>();
        else if (a.is_number_integer() &&
                 detail::ReadInteger(a, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), whole, why))
            out.argument = static_cast<int>(whole);
        else if (a.is_number() && detail::ReadReal(a, true, real, why)) out.argument = static_cast<float>(real);
        else if (a.is_number()) r.Error(at + "/argument", why);
        else if (a.is_string()) out.argument = a.get<std::string>();
        else r.Error(at + "/argument", "expected a boolean, number or string, found " + JsonTypeName(a));
    }
}

// Fills the layer in two passes: first all states and transitions, with target names set aside,
// then the names turned into indices. c must already hold all the parameters.
void ReadLayer(Reader& r, AnimatorController& c, const Json& j, const std::string& at, AnimatorControllerLayer& layer) {
    if (!r.Object(j, at, "a layer", {"name", "weight", "defaultState", "states", "anyStateTransitions"})) return;
    r.String(j, "name", at, layer.name, true);
    r.Number(j, "weight", at, layer.weight);
    if (layer.weight < 0.f || layer.weight > 1.f) r.Error(at + "/weight", "weight must be within 0..1");
    const Json* states = r.Array(j, "states", at, true);
    if (states && states->empty()) r.Error(at + "/states", "a layer needs at least one state");
    std::vector<std::pair<std::string, std::string>> pending;  // (path of "to", name)
    // Runs parallel to pending, entry for entry. The pointers lead into the transitions vectors,
    // which must therefore not be resized again once their loops have started.
    std::vector<AnimatorTransition*> pendingTargets;
    if (states) {
        // Sized once, before any pointer into the states is taken; growing it state by state would
        // move them and leave pendingTargets dangling.
        layer.states.resize(states->size());
        for (size_t i = 0; i < states->size(); ++i) {
            const std::string sat = at + "/states/" + std::to_string(i);
            const Json& sj = (*states)[i];
            AnimatorState& s = layer.states[i];
            if (!r.Object(sj, sat, "a state", {"name", "pose", "speed", "length", "loop", "speedParameter", "events", "transitions"}))
                continue;
            // Names must be unique in a layer because FindState returns the first match, so a
            // second state with the same name could not be reached by name. An earlier state
            // without a name is empty and can't match.
            if (r.String(sj, "name", sat, s.name, true))
                for (size_t k = 0; k < i; ++k)
                    if (layer.states[k].name == s.name) r.Error(sat + "/name", "state \"" + s.name + "\" declared twice in the layer");
            // Also covers a malformed pose, which String has already reported.
            if (!r.String(sj, "pose", sat, s.pose, false)) s.pose = s.name;
            r.Number(sj, "speed", sat, s.speed);
            r.Number(sj, "length", sat, s.length);
            // Written as a negation so that a NaN fails too. Animator::Rate divides by this
            // length.
            if (!(s.length > 0.f)) r.Error(sat + "/length", "length must be more than 0 seconds");
            r.Bool(sj, "loop", sat, s.loop);
            std::string sp;
            if (r.String(sj, "speedParameter", sat, sp, false)) {
                // Stored as a hash, which the Animator looks up at each step. The parameter must
                // be a Float because Rate reads it with GetFloat, which does not convert an Int.
                const AnimatorControllerParameter* p = c.FindParameter(Animator::StringToHash(sp));
                if (!p || p->name != sp) r.Error(sat + "/speedParameter", "unknown parameter \"" + sp + "\"");
                else if (p->type != AnimatorParameterType::Float) r.Error(sat + "/speedParameter", "\"" + sp + "\" is not a Float parameter");
                else s.speedParameter = p->hash;
            }
            if (const Json* ev = r.Array(sj, "events", sat, false)) {
                s.events.resize(ev->size());
                for (size_t k = 0; k < ev->size(); ++k) ReadEvent(r, (*ev)[k], sat + "/events/" + std::to_string(k), s.events[k]);
            }
            if (const Json* tr = r.Array(sj, "transitions", sat, false)) {
                s.transitions.resize(tr->size());
                for (size_t k = 0; k < tr->size(); ++k) {
                    const std::string tat = sat + "/transitions/" + std::to_string(k);
                    std::string to;
                    ReadTransition(r, c, (*tr)[k], tat, s.transitions[k], to, false);
                    // An empty name means that \"to\" was missing or malformed and already
                    // reported, so there is nothing to look up.
                    if (!to.empty()) { pending.emplace_back(tat + "/to", to); pendingTargets.push_back(&s.transitions[k]); }
                }
            }
        }
    }
    if (const Json* any = r.Array(j, "anyStateTransitions", at, false)) {
        layer.anyStateTransitions.resize(any->size());
        for (size_t k = 0; k < any->size(); ++k) {
            const std::string tat = at + "/anyStateTransitions/" + std::to_string(k);
            std::string to;
            ReadTransition(r, c, (*any)[k], tat, layer.anyStateTransitions[k], to, true);
            if (!to.empty()) { pending.emplace_back(tat + "/to", to); pendingTargets.push_back(&layer.anyStateTransitions[k]); }
        }
    }
    // Done after all states are named, so a transition of state 0 may lead to state 2. The saved
    // path lets an unknown name be reported at the place where it was written.
    for (size_t k = 0; k < pending.size(); ++k) {
        pendingTargets[k]->to = layer.FindState(pending[k].second);
        if (pendingTargets[k]->to < 0) r.Error(pending[k].first, "no state \"" + pending[k].second + "\" in layer \"" + layer.name + "\"");
    }
    std::string def;
    // Optional: without the key the layer keeps the initial defaultState of its type.
    if (r.String(j, "defaultState", at, def, false)) {
        layer.defaultState = layer.FindState(def);
        if (layer.defaultState < 0) {
            r.Error(at + "/defaultState", "no state \"" + def + "\" in layer \"" + layer.name + "\"");
            layer.defaultState = 0;
        }
    }
}

}  // namespace

// Exact comparison in file order, returning the index that transitions and the Animator's runs
// use, or -1 if no state matches.
int AnimatorControllerLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The pointer leads into parameters and is invalidated when that vector grows, so the loader calls
// this only after all parameters are read.
const AnimatorControllerParameter* AnimatorController::FindParameter(int hash) const {
    for (auto& p : parameters)
        if (p.hash == hash) return &p;
    return nullptr;
}

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& file,
                                                                 std::vector<AssetError>& errors) {
    Reader r(file, errors);
    // Only errors added from here on count against this controller.
    const size_t before = r.count();
    auto c = std::make_unique<AnimatorController>();
    if (!r.Object(j, "", "an animator controller", {"type", "parameters", "layers"})) return nullptr;
    // contains comes first because operator[] on a const object must not be given a key that is
    // absent.
    if (!j.contains("type") || j["type"] != "AnimatorController")
        r.Error("/type", "expected \"type\": \"AnimatorController\"");
    std::unordered_set<std::string> names;
    if (const Json* ps = r.Array(j, "parameters", "", false))
        for (size_t i = 0; i < ps->size(); ++i) ReadParameter(r, *c, (*ps)[i], "/parameters/" + std::to_string(i), names);
    if (const Json* ls = r.Array(j, "layers", "", true)) {
        if (ls->empty()) r.Error("/layers", "a controller needs at least one layer");
        // All layers exist before the first is read, so each ReadLayer call fills its element in
        // place.
        c->layers.resize(ls->size());
        for (size_t i = 0; i < ls->size(); ++i) ReadLayer(r, *c, (*ls)[i], "/layers/" + std::to_string(i), c->layers[i]);
    }
    // One error is enough to discard the whole controller, so values left half-read above never
    // reach an Animator.
    if (r.count() != before) return nullptr;
    return c;
}

std::unique_ptr<AnimatorController> AnimatorController::FromText(std::string_view text, const std::string& file,
                                                                 std::vector<AssetError>& errors) {
    Json j;
    std::string error;
    // Text that doesn't parse has no JSON path, so the error is filed with an empty one.
    if (!ParseJson(text, j, error)) {
        errors.push_back({file, "", error});
        return nullptr;
    }
    return FromJson(j, file, errors);
}

// Reads from the path file but reports under rel, both for a failed read here and for the errors
// found further down.
std::unique_ptr<Asset> detail::LoadAnimatorControllerFile(const std::filesystem::path& file, const std::string& rel,
                                                          std::vector<AssetError>& errors) {
    std::string text, error;
    if (!ReadFile(file, text, &error)) {
        errors.push_back({rel, "", error});
        return nullptr;
    }
    return AnimatorController::FromText(text, rel, errors);
}

}  // namespace engine
