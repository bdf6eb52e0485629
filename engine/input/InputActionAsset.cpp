/*
 * Turns the JSON form of an action set into InputAction objects and then switches that set on and
 * off. Parse hands the document to a Reader, which walks actions, bindings and controls, adds each
 * problem to a shared error list and goes on where it can, so one load shows many mistakes. Parse
 * drops the whole set if that list grew. A parsed set is idle until Enable registers it with the
 * InputSystem; Poll then samples and applies its actions, and Disable or the destructor takes it
 * out again.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/assets/AssetLoaders.h"

#include "engine/assets/Schema.h"
#include "engine/core/FileIO.h"
#include "engine/input/InputSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>

namespace engine {

namespace {

using json = nlohmann::json;
using S = InputBinding::Source;

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The replace handler matters for non-string values: by default dump throws on invalid UTF-8,
// which would turn an error report into an exception.
std::string Describe(const json& v) {
    return v.is_string() ? Quote(v.get<std::string>()) : v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The casts are needed because std::tolower is undefined for the negative values a plain char can
// hold.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Called once FindKey has found nothing. A name that differs from a known one just in letter case,
// such as "space" for "Space", gets that spelling as a hint.
std::string UnknownKey(const std::string& name) {
    for (size_t i = 0; i < Keyboard::k_keyCount; ++i) {
        std::string_view known = Keyboard::KeyName(static_cast<Key>(i));
        if (SameIgnoringCase(known, name)) return "unknown key " + Quote(name) + " (did you mean " + Quote(known) + "?)";
    }
    return "unknown key " + Quote(name) +
           " (keys are named A-Z, 0-9, F1-F12, Space, Enter, Escape, Tab, Backspace, Up, Down, Left, Right, "
           "LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, Numpad0-Numpad9, Comma, Period, ...)";
}

const char* KindName(InputActionKind k) { return k == InputActionKind::Value2D ? "Value2D" : "Button"; }

// Walks one document and reports into m_ctx. The LoadContext::Key locals add to the JSON path of
// errors while they are in scope, so where one is declared decides which path a message gets. A
// method that returns false has already reported the cause.
class Reader {
public:
    explicit Reader(LoadContext& ctx) : m_ctx(ctx) {}

    void Read(const json& doc, std::vector<InputAction>& actions, float& deadZone) {
        if (!doc.is_object()) { m_ctx.Error("expected an object, found " + JsonTypeName(doc)); return; }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == "type" || it.key() == "actions") continue;
            LoadContext::Key k(m_ctx, it.key());
            if (it.key() == "deadZone") ReadDeadZone(it.value(), deadZone);
            else m_ctx.Error("unknown field " + Quote(it.key()) + " of InputActions");
        }
        LoadContext::Key k(m_ctx, "actions");
        auto found = doc.find("actions");
        if (found == doc.end()) {
            m_ctx.Error("expected \"actions\": [{\"name\": ..., \"kind\": ..., \"bindings\": [...]}]");
            return;
        }
        if (!found->is_array()) { m_ctx.Error("expected an array, found " + JsonTypeName(*found)); return; }
        for (size_t i = 0; i < found->size(); ++i) {
            LoadContext::Key ki(m_ctx, i);
            ReadAction((*found)[i], actions);
        }
    }

private:
    // The range is half open: 0 and 0.5 pass, 1 does not. On an error, out keeps what it held
    // before.
    void ReadDeadZone(const json& v, float& out) {
        if (!v.is_number() || v.get<double>() < 0.0 || v.get<double>() >= 1.0)
            m_ctx.Error("expected a number from 0 up to (not including) 1, found " + Describe(v));
        else out = static_cast<float>(v.get<double>());
    }

    void ReadAction(const json& a, std::vector<InputAction>& actions) {
        if (!a.is_object()) { m_ctx.Error("expected an action object, found " + JsonTypeName(a)); return; }
        std::string name;
        std::optional<InputActionKind> kind;
        bool duplicate = false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string& key = it.key();
            // Bindings wait until the loop is done because they are checked against the kind. The
            // JSON library iterates objects in key order, so "bindings" would come before "kind"
            // however the asset is written.
            if (key == "bindings") continue;
            LoadContext::Key k(m_ctx, key);
            const json& v = it.value();
            if (key == "name") {
                if (!v.is_string() || v.get<std::string>().empty()) { m_ctx.Error("expected a non-empty string"); continue; }
                name = v.get<std::string>();
                auto dup = std::find_if(actions.begin(), actions.end(), [&](const InputAction& x) { return x.name() == name; });
                if (dup != actions.end()) {
                    m_ctx.Error("duplicate action " + Quote(name));
                    duplicate = true;
                }
            } else if (key == "kind") {
                // A number or null compares unequal to both strings, so a kind of the wrong type
                // reaches the error branch without a type check.
                if (v == "Value2D") kind = InputActionKind::Value2D;
                else if (v == "Button") kind = InputActionKind::Button;
                else m_ctx.Error("unknown kind " + Describe(v) + " (one of: Value2D, Button)");
            } else {
                m_ctx.Error("unknown field " + Quote(key) + " of an action (name, kind, bindings)");
            }
        }
        // Tests for presence, not for a usable value: a name that is there but wrong was already
        // reported in the loop.
        if (!a.contains("name")) m_ctx.Error("an action needs a \"name\"");
        if (!a.contains("kind")) m_ctx.Error("an action needs a \"kind\": \"Value2D\" or \"Button\"");
        std::vector<InputBinding> bindings;
        if (auto b = a.find("bindings"); b != a.end()) {
            LoadContext::Key k(m_ctx, "bindings");
            if (!b->is_array()) {
                m_ctx.Error("expected an array, found " + JsonTypeName(*b));
            } else {
                for (size_t i = 0; i < b->size(); ++i) {
                    LoadContext::Key ki(m_ctx, i);
                    InputBinding binding;
                    if (ReadBinding((*b)[i], kind, name, binding)) bindings.push_back(std::move(binding));
                }
            }
        }
        // An action with failed bindings is still added, so a later one of the same name is caught
        // as a duplicate. Leaving out "bindings" is allowed and gives an empty list.
        if (!name.empty() && !duplicate && kind) actions.emplace_back(name, *kind, std::move(bindings));
    }

    // The control gives a kind of value; the action must take that kind.
    bool Fits(InputActionKind gives, std::optional<InputActionKind> action, const std::string& actionName,
              const std::string& what) {
        // An unknown kind has been reported by the caller; passing here avoids a follow-up error
        // for each binding.
        if (!action || *action == gives) return true;
        std::string hint = gives == InputActionKind::Button
                               ? " (two-axis actions take composites, sticks, \"dpad\", \"delta\", \"scroll\" or \"joystick\")"
                               : " (buttons take keys and buttons)";
        m_ctx.Error(what + " gives a " + (gives == InputActionKind::Button ? "button" : "two-axis value") +
                    ", but action " + Quote(actionName) + " is " + KindName(*action) + hint);
        return false;
    }

    // Leaves out untouched on failure, so composite parts and modifiers keep their -1 for none.
    bool ReadKey(const json& v, int16_t& out) {
        if (!v.is_string()) { m_ctx.Error("expected a key name, found " + JsonTypeName(v)); return false; }
        auto key = Keyboard::FindKey(v.get<std::string>());
        if (!key) { m_ctx.Error(UnknownKey(v.get<std::string>())); return false; }
        out = static_cast<int16_t>(*key);
        return true;
    }

    // "modifier": a key or a list of keys; while one is held the composite's value is scaled by
    // "modifierScale" (above 0, up to 1). Both or neither.
    bool ReadModifier(const json& b, InputBinding& out) {
        const auto keys = b.find("modifier");
        const auto scale = b.find("modifierScale");
        if (keys == b.end() && scale == b.end()) return true;
        if (keys == b.end() || scale == b.end()) {
            m_ctx.Error("a modifier needs both \"modifier\" (its keys) and \"modifierScale\" (what it scales the value by)");
            return false;
        }
        bool ok = true;
        {
            LoadContext::Key k(m_ctx, "modifier");
            const json list = keys->is_array() ? *keys : json::array({*keys});
            // modifiers has two slots, so a list of three is refused before the loop could write
            // past the array.
            if (list.empty() || list.size() > out.modifiers.size()) {
                m_ctx.Error("expected a key or a list of 1 to " + std::to_string(out.modifiers.size()) + " keys");
                ok = false;
            } else {
                for (size_t i = 0; i < list.size(); ++i) {
                    // The index joins the error path just for a list: a bad second key is reported
                    // under modifier/1, a bad single key under modifier.
                    std::optional<LoadContext::Key> ki;
                    if (keys->is_array()) ki.emplace(m_ctx, i);
                    // ReadKey stands before ok so that it runs even after an earlier key failed;
                    // the other order would short-circuit and hide later errors.
                    ok = ReadKey(list[i], out.modifiers[i]) && ok;
                }
            }
        }
        LoadContext::Key k(m_ctx, "modifierScale");
        // Checked even when a key was wrong, so both problems show in one load. A scale of 1 is
        // allowed and changes nothing.
        if (!scale->is_number() || !(scale->get<double>() > 0.0) || scale->get<double>() > 1.0) {
            m_ctx.Error("expected a number above 0, up to 1, found " + Describe(*scale));
            return false;
        }
        out.modifierScale = static_cast<float>(scale->get<double>());
        return ok;
    }

    // Works in passes: find the one control field, refuse fields that do not belong to it, read
    // the control, then the composite's keys and the dead zone. Problems that leave nothing to go
    // on with return at once; others clear ok and let later checks run. On false, out may be
    // partly filled, so the caller drops it.
    bool ReadBinding(const json& b, std::optional<InputActionKind> kind, const std::string& action, InputBinding& out) {
        if (!b.is_object()) { m_ctx.Error("expected a binding object, found " + JsonTypeName(b)); return false; }
        static constexpr std::string_view k_sources[] = {"key", "composite", "mouse", "gamepad", "touch"};
        static constexpr std::string_view k_parts[] = {"up", "down", "left", "right"};
        static constexpr std::string_view k_compositeOnly[] = {"modifier", "modifierScale"};
        auto listed = [](auto& list, const std::string& key) {
            return std::find(std::begin(list), std::end(list), key) != std::end(list);
        };
        std::string source;
        bool ok = true;
        for (auto it = b.begin(); it != b.end(); ++it) {
            const std::string& key = it.key();
            if (listed(k_sources, key)) {
                // The first source in key order is kept. With "mouse" and "key" both given, "key"
                // sorts first, so the error is attached to "mouse".
                if (source.empty()) { source = key; continue; }
                LoadContext::Key k(m_ctx, key);
                m_ctx.Error("a binding names one control, but " + Quote(source) + " and " + Quote(key) + " are both given");
                ok = false;
            } else if (!listed(k_parts, key) && !listed(k_compositeOnly, key) && key != "deadZone") {
                LoadContext::Key k(m_ctx, key);
                m_ctx.Error("unknown field " + Quote(key) + " of a binding");
                ok = false;
            }
        }
        if (source.empty()) {
            m_ctx.Error("a binding needs one of \"key\", \"composite\", \"mouse\", \"gamepad\" or \"touch\"");
            return false;
        }
        if (source != "composite")
            for (std::string_view part : k_parts)
                if (b.contains(part)) {
                    LoadContext::Key k(m_ctx, part);
                    m_ctx.Error(Quote(part) + " belongs to a composite binding ({\"composite\": \"keys\", ...})");
                    ok = false;
                }
        if (source != "composite")
            for (std::string_view part : k_compositeOnly)
                if (b.contains(part)) {
                    LoadContext::Key k(m_ctx, part);
                    m_ctx.Error(Quote(part) + " belongs to a composite binding ({\"composite\": \"keys\", ...})");
                    ok = false;
                }

        bool stick = false;  // a control that a dead zone applies to
        {
            // Indexing a const json requires the key to exist; source was taken from this object's
            // own keys, so it does.
            const json& v = b[source];
            LoadContext::Key k(m_ctx, source);
            if (!v.is_string()) { m_ctx.Error("expected a control name, found " + JsonTypeName(v)); return false; }
            const std::string name = v.get<std::string>();
            InputActionKind gives = InputActionKind::Button;
            if (source == "key") {
                int16_t key;
                if (!ReadKey(v, key)) return false;
                out.source = S::Key;
                out.control = static_cast<uint8_t>(key);
            } else if (source == "composite") {
                if (name != "keys") { m_ctx.Error("unknown composite " + Quote(name) + " (only \"keys\")"); return false; }
                out.source = S::KeyComposite;
                gives = InputActionKind::Value2D;
            } else if (source == "mouse") {
                if (name == "delta" || name == "scroll") {
                    out.source = name == "delta" ? S::MouseDelta : S::MouseScroll;
                    gives = InputActionKind::Value2D;
                } else if (auto mb = Mouse::FindButton(name)) {
                    out.source = S::MouseButton;
                    out.control = static_cast<uint8_t>(*mb);
                } else {
                    m_ctx.Error("unknown mouse control " + Quote(name) +
                                " (one of: delta, scroll, leftButton, rightButton, middleButton, backButton, forwardButton)");
                    return false;
                }
            } else if (source == "gamepad") {
                if (auto st = Gamepad::FindStick(name)) {
                    out.source = S::GamepadStick;
                    out.control = static_cast<uint8_t>(*st);
                    gives = InputActionKind::Value2D;
                    // The dpad gives a two-axis value but takes no dead zone, so a "deadZone"
                    // beside it is refused further down.
                    stick = *st != GamepadStick::Dpad;
                } else if (auto gb = Gamepad::FindButton(name)) {
                    out.source = S::GamepadButton;
                    out.control = static_cast<uint8_t>(*gb);
                } else {
                    m_ctx.Error("unknown gamepad control " + Quote(name) +
                                " (one of: leftStick, rightStick, dpad, buttonSouth, buttonEast, buttonWest, buttonNorth, "
                                "leftShoulder, rightShoulder, leftTrigger, rightTrigger, leftStickPress, rightStickPress, "
                                "start, select, dpadUp, dpadDown, dpadLeft, dpadRight)");
                    return false;
                }
            } else {  // touch: the joystick, or a button by the name the UI gives it
                if (name.empty()) { m_ctx.Error("expected \"joystick\" or the name of an on-screen button"); return false; }
                // "joystick" is reserved for the on-screen stick; any other non-empty name is
                // stored as a button's without a lookup.
                if (name == "joystick") {
                    out.source = S::TouchJoystick;
                    gives = InputActionKind::Value2D;
                    stick = true;
                } else {
                    out.source = S::TouchButton;
                    out.touchButton = name;
                }
            }
            const std::string what = source == "composite" ? std::string("a keys composite") : source + " control " + Quote(name);
            // Fits comes first so that a kind mismatch is reported even when ok is already false.
            ok = Fits(gives, kind, action, what) && ok;
        }

        if (source == "composite") {
            bool any = false;
            // The index ties k_parts to InputBinding::parts, both in the order up, down, left,
            // right; reordering one alone would swap directions. A composite with just "left": "A"
            // and "right": "D" gives -1, -1, A, D.
            for (int p = 0; p < 4; ++p) {
                auto part = b.find(k_parts[p]);
                if (part == b.end()) continue;
                any = true;
                LoadContext::Key k(m_ctx, k_parts[p]);
                ok = ReadKey(*part, out.parts[p]) && ok;
            }
            if (!any) {
                m_ctx.Error("a keys composite needs at least one of \"up\", \"down\", \"left\", \"right\"");
                ok = false;
            }
            ok = ReadModifier(b, out) && ok;
        }
        if (auto dz = b.find("deadZone"); dz != b.end()) {
            LoadContext::Key k(m_ctx, "deadZone");
            if (!stick) {
                m_ctx.Error("only stick bindings (\"leftStick\", \"rightStick\", \"joystick\") take a dead zone");
                ok = false;
            } else {
                // A bad value leaves -1 in place and does not clear ok; the error it adds is
                // enough to make Parse refuse the set.
                ReadDeadZone(*dz, out.deadZone);
            }
        }
        return ok;
    }

    LoadContext& m_ctx;
};

std::unique_ptr<Asset> LoadInputActions(const std::filesystem::path& file, const std::string& rel,
                                        std::vector<AssetError>& errors) {
    std::string text, err;
    // A file that cannot be read gets an empty JSON path, as there is no place inside it to point
    // to.
    if (!ReadFile(file, text, &err)) {
        errors.push_back({rel, "", err});
        return nullptr;
    }
    return InputActionAsset::Parse(text, rel, errors);
}

}  // namespace

std::unique_ptr<Asset> detail::LoadInputActionsFile(const std::filesystem::path& file, const std::string& rel,
                                                    std::vector<AssetError>& errors) {
    return LoadInputActions(file, rel, errors);
}

// Text that is not JSON ends the load at once, while a wrong "type" is noted and the rest is still
// read.
std::unique_ptr<InputActionAsset> InputActionAsset::Parse(std::string_view jsonText, const std::string& file,
                                                          std::vector<AssetError>& errors) {
    json doc;
    std::string error;
    if (!ParseJson(jsonText, doc, error)) {
        errors.push_back({file, "", error});
        return nullptr;
    }
    auto asset = std::make_unique<InputActionAsset>();
    LoadContext ctx(file, errors, nullptr);
    // The caller's list may already hold entries, so success is judged by growth: 3 before and 3
    // after means this set loaded.
    const size_t before = errors.size();
    // value() throws on anything but an object, hence the test; Read reports the other case. A
    // missing "type" yields null, which gives the same error as a wrong one.
    if (doc.is_object() && doc.value("type", json()) != "InputActions")
        ctx.ErrorAt("/type", "expected \"type\": \"InputActions\"");
    Reader(ctx).Read(doc, asset->m_actions, asset->m_deadZone);
    if (errors.size() != before) return nullptr;
    return asset;
}

// The pointer leads into m_actions, so it holds only as long as the set lives and that vector is
// not resized. Letter case counts.
InputAction* InputActionAsset::FindAction(std::string_view name) {
    for (auto& a : m_actions)
        if (a.name() == name) return &a;
    return nullptr;
}

const InputAction* InputActionAsset::FindAction(std::string_view name) const {
    for (auto& a : m_actions)
        if (a.name() == name) return &a;
    return nullptr;
}

void InputActionAsset::Enable() {
    if (m_enabled) return;
    m_enabled = true;
    InputSystem& sys = InputSystem::Get();
    sys.Register(*this);
    // Sampling right away lets a key or stick that is already held show before the next poll.
    for (auto& a : m_actions) a.Prime(a.Sample(sys, m_deadZone));
}

void InputActionAsset::Disable() {
    if (!m_enabled) return;
    m_enabled = false;
    // TryGet allows for the InputSystem being gone already, for instance during shutdown.
    if (InputSystem* sys = InputSystem::TryGet()) sys->Unregister(*this);
    // No poll updates the actions while the set is off, so without this a key held now would go on
    // reading as held.
    for (auto& a : m_actions) a.Clear();
}

void InputActionAsset::Poll(const InputSystem& sys) {
    for (auto& a : m_actions) a.Apply(a.Sample(sys, m_deadZone));
}

// The actions need no Clear here, since they are destroyed along with the set.
InputActionAsset::~InputActionAsset() {
    if (m_enabled)
        if (InputSystem* sys = InputSystem::TryGet()) sys->Unregister(*this);
}

// Matches by name and kind, not by position. Actions that other lacks keep their bindings, extra
// ones in other are ignored, and the set's own dead zone stays as it is.
void InputActionAsset::AdoptBindings(const InputActionAsset& other) {
    for (InputAction& a : m_actions)
        if (const InputAction* o = other.FindAction(a.name()); o && o->kind() == a.kind()) a.SetBindings(o->bindings());
}

}  // namespace engine
