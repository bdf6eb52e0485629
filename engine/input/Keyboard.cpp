/*
 * Gives each key control its name and device once, then keeps one table, indexed by key value, as
 * the only source for lookups in both directions.
 */
#include "engine/input/Keyboard.h"

namespace engine {

namespace {
// Expanded from the same list as the Key enum, so entry i names enumerator i.
constexpr std::array<std::string_view, Keyboard::k_keyCount> k_keyNames = {
#define ENGINE_KEY_NAME(e, name, sdl) name,
    ENGINE_INPUT_KEYS(ENGINE_KEY_NAME)
#undef ENGINE_KEY_NAME
};
}  // namespace

Keyboard::Keyboard() {
    for (size_t i = 0; i < k_keyCount; ++i) {
        m_keys[i].name = std::string(k_keyNames[i]);
        m_keys[i].deviceName = "Keyboard";
    }
}

void Keyboard::ReleaseAll() {
    for (auto& k : m_keys) k.Set(false);
}

void Keyboard::EndPoll() {
    for (auto& k : m_keys) k.pressedSincePoll = false;
}

std::optional<Key> Keyboard::FindKey(std::string_view name) {
    for (size_t i = 0; i < k_keyCount; ++i)
        if (k_keyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view Keyboard::KeyName(Key key) {
    // Key::Count is out of range and gives an empty name.
    const size_t i = static_cast<size_t>(key);
    return i < k_keyCount ? k_keyNames[i] : std::string_view{};
}

}  // namespace engine
