#pragma once
// The keyboard: one button control per physical key, named as in binding files ("W", "Space", "LeftShift").
// Keys are physical positions, so WASD stays in place on any layout.

#include "engine/input/InputControl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// KEY(enumerator, name in binding files, SDL scancode suffix). The SDL column is expanded only by SdlInput.
#define ENGINE_INPUT_KEYS(KEY)                                                                                       \
    KEY(A, "A", A) KEY(B, "B", B) KEY(C, "C", C) KEY(D, "D", D) KEY(E, "E", E) KEY(F, "F", F) KEY(G, "G", G)         \
    KEY(H, "H", H) KEY(I, "I", I) KEY(J, "J", J) KEY(K, "K", K) KEY(L, "L", L) KEY(M, "M", M) KEY(N, "N", N)         \
    KEY(O, "O", O) KEY(P, "P", P) KEY(Q, "Q", Q) KEY(R, "R", R) KEY(S, "S", S) KEY(T, "T", T) KEY(U, "U", U)         \
    KEY(V, "V", V) KEY(W, "W", W) KEY(X, "X", X) KEY(Y, "Y", Y) KEY(Z, "Z", Z) KEY(Digit0, "0", 0)                   \
    KEY(Digit1, "1", 1) KEY(Digit2, "2", 2) KEY(Digit3, "3", 3) KEY(Digit4, "4", 4) KEY(Digit5, "5", 5)              \
    KEY(Digit6, "6", 6) KEY(Digit7, "7", 7) KEY(Digit8, "8", 8) KEY(Digit9, "9", 9) KEY(F1, "F1", F1)                \
    KEY(F2, "F2", F2) KEY(F3, "F3", F3) KEY(F4, "F4", F4) KEY(F5, "F5", F5) KEY(F6, "F6", F6)                        \
    KEY(F7, "F7", F7) KEY(F8, "F8", F8) KEY(F9, "F9", F9) KEY(F10, "F10", F10) KEY(F11, "F11", F11)                  \
    KEY(F12, "F12", F12) KEY(Space, "Space", SPACE) KEY(Enter, "Enter", RETURN) KEY(Escape, "Escape", ESCAPE)        \
    KEY(Tab, "Tab", TAB) KEY(Backspace, "Backspace", BACKSPACE) KEY(Delete, "Delete", DELETE)                        \
    KEY(Insert, "Insert", INSERT) KEY(Home, "Home", HOME) KEY(End, "End", END) KEY(PageUp, "PageUp", PAGEUP)         \
    KEY(PageDown, "PageDown", PAGEDOWN) KEY(Up, "Up", UP) KEY(Down, "Down", DOWN) KEY(Left, "Left", LEFT)            \
    KEY(Right, "Right", RIGHT) KEY(LeftShift, "LeftShift", LSHIFT) KEY(RightShift, "RightShift", RSHIFT)             \
    KEY(LeftCtrl, "LeftCtrl", LCTRL) KEY(RightCtrl, "RightCtrl", RCTRL) KEY(LeftAlt, "LeftAlt", LALT)                \
    KEY(RightAlt, "RightAlt", RALT) KEY(CapsLock, "CapsLock", CAPSLOCK) KEY(Minus, "Minus", MINUS)                   \
    KEY(Equals, "Equals", EQUALS) KEY(LeftBracket, "LeftBracket", LEFTBRACKET)                                       \
    KEY(RightBracket, "RightBracket", RIGHTBRACKET) KEY(Backslash, "Backslash", BACKSLASH)                           \
    KEY(Semicolon, "Semicolon", SEMICOLON) KEY(Quote, "Quote", APOSTROPHE) KEY(Backquote, "Backquote", GRAVE)        \
    KEY(Comma, "Comma", COMMA) KEY(Period, "Period", PERIOD) KEY(Slash, "Slash", SLASH)                              \
    KEY(Numpad0, "Numpad0", KP_0) KEY(Numpad1, "Numpad1", KP_1) KEY(Numpad2, "Numpad2", KP_2)                        \
    KEY(Numpad3, "Numpad3", KP_3) KEY(Numpad4, "Numpad4", KP_4) KEY(Numpad5, "Numpad5", KP_5)                        \
    KEY(Numpad6, "Numpad6", KP_6) KEY(Numpad7, "Numpad7", KP_7) KEY(Numpad8, "Numpad8", KP_8)                        \
    KEY(Numpad9, "Numpad9", KP_9) KEY(NumpadEnter, "NumpadEnter", KP_ENTER)                                          \
    KEY(NumpadPlus, "NumpadPlus", KP_PLUS) KEY(NumpadMinus, "NumpadMinus", KP_MINUS)                                 \
    KEY(NumpadMultiply, "NumpadMultiply", KP_MULTIPLY) KEY(NumpadDivide, "NumpadDivide", KP_DIVIDE)                  \
    KEY(NumpadPeriod, "NumpadPeriod", KP_PERIOD)

enum class Key : uint8_t {
#define ENGINE_KEY_ENUM(e, name, sdl) e,
    ENGINE_INPUT_KEYS(ENGINE_KEY_ENUM)
#undef ENGINE_KEY_ENUM
    Count
};

class Keyboard {
public:
    static constexpr size_t k_keyCount = static_cast<size_t>(Key::Count);

    Keyboard();

    void SetKey(Key key, bool down) { m_keys[Index(key)].Set(down); }
    bool IsDown(Key key) const { return m_keys[Index(key)].down; }
    // Lets go of every key (the window lost focus: no key stays stuck).
    void ReleaseAll();

    const ButtonControl& control(Key key) const { return m_keys[Index(key)]; }

    // Names as written in binding files; FindKey is exact ("Space", not "space").
    static std::optional<Key> FindKey(std::string_view name);
    static std::string_view KeyName(Key key);

    // Called by the input system once a poll has read the keys.
    void EndPoll();

private:
    static size_t Index(Key key) { return static_cast<size_t>(key); }
    std::array<ButtonControl, k_keyCount> m_keys;
};

}  // namespace engine
