/*
 * Lets the player change the key or gamepad button of an action and keeps the choice in the
 * player's own copy of the input asset. A row's button calls Wait, which records what is already
 * held and turns menu events off; Update then looks for a new press and hands it to Finish. Finish
 * calls Rebind, turns the events back on and refreshes the labels. Rebind edits the asset's JSON
 * text, checks the result by parsing it, writes the copy and only then changes the bindings in
 * use.
 */
#include "game/ui/UIControls.h"

#include "engine/assets/Schema.h"

#include "game/ui/UIAnimator.h"

#include "engine/assets/Asset.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>

namespace KESTRELBAY::StrideKit {

namespace {

using json = nlohmann::ordered_json;

std::string Upper(std::string s) {
    // toupper is undefined for negative values, so a char must pass through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "buttonSouth" shows as SOUTH, "leftShoulder" as LEFT SHOULDER.
std::string Pretty(const std::string& gamepadName) {
    // A search backwards from position 0 can match only at the start, so this is a prefix test; 6
    // is the length of "button".
    std::string s = gamepadName.rfind("button", 0) == 0 ? gamepadName.substr(6) : gamepadName;
    std::string out;
    for (char c : s) {
        // The check on out avoids a leading space: "South" begins with a capital but nothing has
        // been written yet.
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
        out += c;
    }
    return Upper(out);
}

bool IsGamepadButton(const std::string& name) { return engine::Gamepad::FindButton(name).has_value(); }

engine::AssetDatabase* Assets() {
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    return rt ? &rt->assets() : nullptr;
}

}  // namespace

// Gives the name of the action's first key binding, or an empty string if the action or such a
// binding is absent. Rebind changes the first match as well, so the label shows the binding that
// was edited.
std::string UIControls::KeyOf(const engine::InputActionAsset& asset, const std::string& action) {
    const engine::InputAction* a = asset.FindAction(action);
    if (!a) return "";
    for (const engine::InputBinding& b : a->bindings())
        if (b.source == engine::InputBinding::Source::Key)
            return std::string(engine::Keyboard::KeyName(static_cast<engine::Key>(b.control)));
    return "";
}

std::string UIControls::GamepadButtonOf(const engine::InputActionAsset& asset, const std::string& action) {
    const engine::InputAction* a = asset.FindAction(action);
    if (!a) return "";
    static const engine::Gamepad names;  // its controls carry the binding names
    for (const engine::InputBinding& b : a->bindings())
        if (b.source == engine::InputBinding::Source::GamepadButton)
            return names.button(static_cast<engine::GamepadButton>(b.control)).name;
    return "";
}

// Returns false, with a logged reason except when there is no asset database, and leaves the
// bindings in use unchanged unless every step succeeds.
bool UIControls::Rebind(engine::InputActionAsset& asset, const std::string& action, bool keyboard, const std::string& control) {
    engine::AssetDatabase* db = Assets();
    if (!db) return false;
    const std::filesystem::path copy = db->OverridePath(asset.path());
    if (copy.empty()) {
        engine::Log::Error("Controls: " + asset.path() + " has no place for the player's copy");
        return false;
    }
    std::string text, err;
    if (!engine::ReadFile(db->SourceOf(asset.path()), text, &err)) {
        engine::Log::Error("Controls: " + err);
        return false;
    }
    // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object test
    // below.
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("actions") || !doc["actions"].is_array()) {
        engine::Log::Error("Controls: " + asset.path() + " is not an input asset");
        return false;
    }
    const char* field = keyboard ? "key" : "gamepad";
    bool found = false;
    for (auto& a : doc["actions"]) {
        // An action without a bindings array is passed over before found is set, so it ends in the
        // same error as an unknown name.
        if (!a.is_object() || a.value("name", "") != action || !a.contains("bindings") || !a["bindings"].is_array()) continue;
        found = true;
        auto& bindings = a["bindings"];
        bool replaced = false;
        for (auto& b : bindings) {
            if (!b.is_object() || !b.contains(field) || !b[field].is_string()) continue;
            // A gamepad entry may name something other than a button; it is passed over so that a
            // button press does not replace it.
            if (!keyboard && !IsGamepadButton(b[field].get<std::string>())) continue;
            // The whole entry is replaced, not just its field: with "key" and "k" it becomes
            // {"key": "k"}. The break leaves later alternatives as they were.
            b = json{{field, control}};
            replaced = true;
            break;
        }
        // Goes to the front, where KeyOf and GamepadButtonOf find it first. It is done after the
        // loop because inserting would invalidate the loop's iterators.
        if (!replaced) bindings.insert(bindings.begin(), json{{field, control}});
    }
    if (!found) {
        engine::Log::Error("Controls: no action \"" + action + "\" in " + asset.path());
        return false;
    }
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default would
    // throw.
    const std::string out = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::vector<engine::AssetError> errors;
    // Parsed before anything is written, so text the input system would reject never replaces the
    // player's copy.
    auto parsed = engine::InputActionAsset::Parse(out, copy.string(), errors);
    if (!parsed) {
        for (const auto& e : errors) engine::Log::Error(e.ToString());
        return false;
    }
    // The error code keeps a failure from throwing; a missing folder then shows up as a failed
    // write below.
    std::error_code ec;
    std::filesystem::create_directories(copy.parent_path(), ec);
    if (!engine::WriteFileAtomic(copy, out, &err)) {
        engine::Log::Error("Controls: cannot write " + copy.string() + ": " + err);
        return false;
    }
    // Comes after the write, so a binding that could not be saved does not take effect either.
    asset.AdoptBindings(*parsed);
    engine::Log::Info("Controls: " + action + " is on " + control + " (" + copy.string() + ")");
    return true;
}

void UIControls::Start() {
    // An asset already assigned is kept; the default path is loaded only when there is none.
    if (!actions)
        if (engine::AssetDatabase* db = Assets()) {
            std::vector<engine::AssetError> errors;
            actions.Reset(db->Load<engine::InputActionAsset>(k_assetPath, errors));
            for (const auto& e : errors) engine::Log::Error(e.ToString());
        }
    Refresh();
}

void UIControls::Open() {
    Refresh();
    if (UIAnimator* p = panel.get()) {
        p->SetActive(true);
        p->Show();
    }
}

void UIControls::Close() {
    // Ends a pending wait without a change first, since the event system would otherwise stay
    // disabled after the panel has closed.
    if (waiting()) Finish("");
    if (UIAnimator* p = panel.get()) {
        p->Hide();
        p->SetActive(false);
    }
}

void UIControls::Refresh() {
    engine::InputActionAsset* a = actions.get();
    for (std::size_t i = 0; i < actionNames.size(); ++i) {
        // The label lists may be shorter than the action list; rows without a label are skipped,
        // and without an asset the labels are blank.
        if (i < keyLabels.size())
            if (engine::Text* t = keyLabels[i].get()) t->text = a ? Upper(KeyOf(*a, actionNames[i])) : "";
        if (i < gamepadLabels.size())
            if (engine::Text* t = gamepadLabels[i].get()) t->text = a ? Pretty(GamepadButtonOf(*a, actionNames[i])) : "";
    }
    // During a wait the prompt holds the request for a press, so a refresh must not overwrite it.
    if (engine::Text* t = prompt.get(); t && !waiting()) t->text = "CLICK A BINDING TO CHANGE IT";
}

void UIControls::RebindKey(int row) { Wait(row, true); }
void UIControls::RebindGamepad(int row) { Wait(row, false); }

void UIControls::Wait(int row, bool keyboard) {
    // Finish uses the row as an index without checking it again, so a bad one has to stop here.
    if (row < 0 || static_cast<std::size_t>(row) >= actionNames.size() || !actions) return;
    m_row = row;
    m_keyboard = keyboard;
    // Only a press from now on counts: the key or button that chose the binding is still down.
    const engine::InputSystem& input = engine::InputSystem::Get();
    for (std::size_t k = 0; k < engine::Keyboard::k_keyCount; ++k) m_keysDown[k] = input.keyboard().IsDown(static_cast<engine::Key>(k));
    for (std::size_t b = 0; b < engine::Gamepad::k_buttonCount; ++b)
        m_buttonsDown[b] = input.gamepad().button(static_cast<engine::GamepadButton>(b)).down;
    // The keys pressed now are for the binding, not for the menu.
    if (engine::EventSystem* events = engine::EventSystem::current()) {
        // Kept so that Finish enables the same event system that was disabled here, even if
        // another has become current.
        m_pausedEvents.Reset(events);
        events->SetEnabled(false);
    }
    if (engine::Text* t = prompt.get())
        t->text = std::string(keyboard ? "PRESS A KEY FOR " : "PRESS A GAMEPAD BUTTON FOR ") + Upper(actionNames[static_cast<std::size_t>(row)]) +
                  "  (ESCAPE: KEEP IT)";
}

// Ends the wait; an empty control means the binding stays as it is.
void UIControls::Finish(const std::string& control) {
    const int row = m_row;
    // Cleared before Refresh, which puts back the normal prompt only when no wait is pending,
    // hence the copy in row.
    m_row = -1;
    if (!control.empty() && actions) Rebind(*actions, actionNames[static_cast<std::size_t>(row)], m_keyboard, control);
    if (engine::EventSystem* events = m_pausedEvents.get()) events->SetEnabled(true);
    m_pausedEvents.Reset();
    Refresh();
}

void UIControls::Update() {
    if (!waiting()) return;
    const engine::InputSystem& input = engine::InputSystem::Get();
    for (std::size_t k = 0; k < engine::Keyboard::k_keyCount; ++k) {
        const auto key = static_cast<engine::Key>(k);
        const bool down = input.keyboard().IsDown(key);
        // Only a change from up to down counts. A key held since Wait reads down, down, up, down,
        // and is taken on the last of these.
        const bool pressed = down && !m_keysDown[k];
        m_keysDown[k] = down;
        if (!pressed) continue;
        // Tested before the mode, so Escape cancels a gamepad wait as well and cannot be chosen as
        // a key.
        if (key == engine::Key::Escape) {
            Finish("");
            return;
        }
        if (m_keyboard) {
            Finish(std::string(engine::Keyboard::KeyName(key)));
            return;
        }
    }
    // Key states are followed in both modes, but buttons matter only when one was asked for.
    if (m_keyboard) return;
    for (std::size_t b = 0; b < engine::Gamepad::k_buttonCount; ++b) {
        const auto& control = input.gamepad().button(static_cast<engine::GamepadButton>(b));
        const bool pressed = control.down && !m_buttonsDown[b];
        m_buttonsDown[b] = control.down;
        if (pressed) {
            Finish(control.name);
            return;
        }
    }
}

void UIControls::ResetToDefaults() {
    engine::AssetDatabase* db = Assets();
    engine::InputActionAsset* a = actions.get();
    if (!db || !a) return;
    const std::filesystem::path copy = db->OverridePath(a->path());
    std::error_code ec;
    // Deleted before the asset is read again below. The error code version does not throw, and a
    // copy that does not exist is no error.
    if (!copy.empty()) std::filesystem::remove(copy, ec);
    std::string text, err;
    if (engine::ReadFile(db->Resolve(a->path()), text, &err)) {
        std::vector<engine::AssetError> errors;
        // Adopted only if the text parses; otherwise the current bindings stay in use.
        if (auto shipped = engine::InputActionAsset::Parse(text, a->path(), errors)) a->AdoptBindings(*shipped);
        for (const auto& e : errors) engine::Log::Error(e.ToString());
    }
    Refresh();
}

void UIControls::Describe(engine::Schema<UIControls>& s) {
    s.Field("actions", &UIControls::actions);
    s.Field("actionNames", &UIControls::actionNames);
    s.Field("keyLabels", &UIControls::keyLabels);
    s.Field("gamepadLabels", &UIControls::gamepadLabels);
    s.Field("prompt", &UIControls::prompt);
    s.Field("panel", &UIControls::panel);
    s.Operation("Open", &UIControls::Open);
    s.Operation("Close", &UIControls::Close);
    // The two rebind operations take the row, an index into actionNames, from whatever calls them.
    s.Operation("RebindKey", &UIControls::RebindKey);
    s.Operation("RebindGamepad", &UIControls::RebindGamepad);
    s.Operation("ResetToDefaults", &UIControls::ResetToDefaults);
}

}  // namespace KESTRELBAY::StrideKit
