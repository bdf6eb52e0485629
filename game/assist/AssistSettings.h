#pragma once
// The assist options for players who need them: a slower game, an extra air jump, no damage and a
// longer grace jump after leaving an edge. Each is remembered in the preference store; the settings
// screen reads and sets them here, and every level applies them through its AssistApplier.
//
// A run with any assist on is marked as assisted in its ghost, so it never replaces an unassisted best.
// The command line may set them for one run only (Override), without touching what is remembered.

#include "engine/core/Event.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class AssistSettings {
public:
    static constexpr int k_minGameSpeed = 50;   // percent
    static constexpr int k_maxGameSpeed = 100;
    static constexpr int k_gameSpeedStep = 10;
    // The grace jump's window is this many times the character's own.
    static constexpr float k_graceJumpFactor = 2.f;

    static constexpr const char* k_gameSpeedKey = "AssistGameSpeed";
    static constexpr const char* k_extraAirJumpKey = "AssistExtraAirJump";
    static constexpr const char* k_noDamageKey = "AssistNoDamage";
    static constexpr const char* k_longerGraceJumpKey = "AssistLongerGraceJump";

    // Bits of a ghost's assist flags.
    enum Flag : uint8_t { SlowerGame = 1, ExtraAirJump = 2, NoDamage = 4, LongerGraceJump = 8 };
    static constexpr uint8_t k_allFlags = SlowerGame | ExtraAirJump | NoDamage | LongerGraceJump;

    struct Values {
        int gameSpeed = k_maxGameSpeed;
        bool extraAirJump = false;
        bool noDamage = false;
        bool longerGraceJump = false;

        uint8_t flags() const;
        bool any() const { return flags() != 0; }
        // The time scale of play: 0.5 at 50%.
        float timeScale() const { return static_cast<float>(gameSpeed) / 100.f; }
        // "none", or the options on, e.g. "game speed 70%, extra air jump".
        std::string Describe() const;
        bool operator==(const Values&) const = default;
    };

    // What is in force: the command line's values for this run, else the remembered ones.
    static Values current();
    // The remembered values; an entry out of range or of another type reads as the option off, and
    // the log says so.
    static Values remembered();

    // Each remembers its option at once (the preference store is written) and raises OnChanged.
    // A game speed is clamped to 50..100 and rounded to the nearest step of 10.
    static void SetGameSpeed(int percent);
    static void SetExtraAirJump(bool on);
    static void SetNoDamage(bool on);
    static void SetLongerGraceJump(bool on);
    static void Set(const Values& values);

    // For this run only; nothing is remembered. Empty: back to the remembered values.
    static void Override(std::optional<Values> values);

    // The time scale an unpaused level plays at.
    static float PlayTimeScale() { return current().timeScale(); }

    // "speed=70,air-jump,no-damage,grace-jump" (any subset, or "none"). False, with `error`, on anything else.
    static bool Parse(std::string_view text, Values& out, std::string& error);

    static int SnapGameSpeed(int percent);
    // The values a ghost's assist flags and game speed stand for.
    static Values FromFlags(uint8_t flags, int gameSpeed);

    // Raised after any change of what is in force.
    static inline engine::Event<> OnChanged;
};
