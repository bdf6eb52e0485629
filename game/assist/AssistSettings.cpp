/*
 * Keeps the assist options as integers in the preference store, with an optional in-memory
 * override on top. Readers call current(), which returns the override whole if one is set and
 * otherwise decodes the store afresh. The setters write the store, save it and raise OnChanged,
 * while Override raises the same event and writes nothing. A game speed is snapped to a step of 10
 * on the way in, except that Parse and remembered() turn down one that is off the steps.
 */
#include "game/assist/AssistSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

#include <charconv>
#include <climits>

namespace {

// While this holds a value the stored options are hidden as a whole: a setter still saves, but
// current() stays the same.
std::optional<AssistSettings::Values> s_override;

// Lies below every range passed to ReadInt, so the fallback cannot be taken for a stored value.
constexpr int k_unset = INT_MIN;

// A stored entry that is not what the game writes (another type, or out of range) reads as `def`.
int ReadInt(const char* key, int def, int min, int max) {
    // A missing key means the option was never stored, so it gives the default without a warning.
    if (!engine::Preferences::HasKey(key)) return def;
    const int v = engine::Preferences::GetInt(key, k_unset);
    if (v == k_unset || v < min || v > max) {
        engine::Log::Warning(std::string("Preference \"") + key + "\" holds no value from " + std::to_string(min) +
                             " to " + std::to_string(max) + "; the assist stays off");
        return def;
    }
    return v;
}

void Remember(const char* key, int value) {
    engine::Preferences::SetInt(key, value);
    // At once, like every other setting: a crash does not forget it.
    if (!engine::Preferences::Save()) engine::Log::Error(std::string("The assist setting \"") + key + "\" could not be saved");
    // Comes after SetInt, and also after a failed save, so listeners that read the options again
    // do so once the value is set.
    AssistSettings::OnChanged.Invoke();
}

}  // namespace

uint8_t AssistSettings::Values::flags() const {
    uint8_t f = 0;
    // The speed has no switch of its own: 90 sets the bit, 100 does not.
    if (gameSpeed < k_maxGameSpeed) f |= SlowerGame;
    if (extraAirJump) f |= ExtraAirJump;
    if (noDamage) f |= NoDamage;
    if (longerGraceJump) f |= LongerGraceJump;
    return f;
}

std::string AssistSettings::Values::Describe() const {
    std::string out;
    auto add = [&out](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    if (gameSpeed < k_maxGameSpeed) add("game speed " + std::to_string(gameSpeed) + "%");
    if (extraAirJump) add("extra air jump");
    if (noDamage) add("no damage");
    if (longerGraceJump) add("longer grace jump");
    return out.empty() ? "none" : out;
}

int AssistSettings::SnapGameSpeed(int percent) {
    if (percent <= k_minGameSpeed) return k_minGameSpeed;
    if (percent >= k_maxGameSpeed) return k_maxGameSpeed;
    // Adding half a step before the integer division rounds to the nearest step, halves upwards:
    // 74 becomes 79 / 10 * 10 = 70, and 75 becomes 80.
    return (percent + k_gameSpeedStep / 2) / k_gameSpeedStep * k_gameSpeedStep;
}

AssistSettings::Values AssistSettings::FromFlags(uint8_t flags, int gameSpeed) {
    Values v;
    // Without the SlowerGame bit the speed passed in is ignored and play is at 100.
    v.gameSpeed = (flags & SlowerGame) ? SnapGameSpeed(gameSpeed) : k_maxGameSpeed;
    v.extraAirJump = flags & ExtraAirJump;
    v.noDamage = flags & NoDamage;
    v.longerGraceJump = flags & LongerGraceJump;
    return v;
}

AssistSettings::Values AssistSettings::remembered() {
    Values v;
    const int speed = ReadInt(k_gameSpeedKey, k_maxGameSpeed, k_minGameSpeed, k_maxGameSpeed);
    // A speed in range but between steps is not rounded here: 75 snaps to 80, which differs, so it
    // falls back to 100.
    v.gameSpeed = speed == SnapGameSpeed(speed) ? speed : k_maxGameSpeed;
    if (v.gameSpeed != speed)
        engine::Log::Warning(std::string("Preference \"") + k_gameSpeedKey + "\" is not a step of " +
                             std::to_string(k_gameSpeedStep) + "; the game plays at full speed");
    v.extraAirJump = ReadInt(k_extraAirJumpKey, 0, 0, 1) == 1;
    v.noDamage = ReadInt(k_noDamageKey, 0, 0, 1) == 1;
    v.longerGraceJump = ReadInt(k_longerGraceJumpKey, 0, 0, 1) == 1;
    return v;
}

AssistSettings::Values AssistSettings::current() { return s_override ? *s_override : remembered(); }

void AssistSettings::SetGameSpeed(int percent) { Remember(k_gameSpeedKey, SnapGameSpeed(percent)); }
void AssistSettings::SetExtraAirJump(bool on) { Remember(k_extraAirJumpKey, on ? 1 : 0); }
void AssistSettings::SetNoDamage(bool on) { Remember(k_noDamageKey, on ? 1 : 0); }
void AssistSettings::SetLongerGraceJump(bool on) { Remember(k_longerGraceJumpKey, on ? 1 : 0); }

// Only the last write goes through Remember, so four options cost one save and one OnChanged, and
// listeners are not called with half of them written.
void AssistSettings::Set(const Values& values) {
    engine::Preferences::SetInt(k_gameSpeedKey, SnapGameSpeed(values.gameSpeed));
    engine::Preferences::SetInt(k_extraAirJumpKey, values.extraAirJump ? 1 : 0);
    engine::Preferences::SetInt(k_noDamageKey, values.noDamage ? 1 : 0);
    Remember(k_longerGraceJumpKey, values.longerGraceJump ? 1 : 0);
}

void AssistSettings::Override(std::optional<Values> values) {
    if (values) values->gameSpeed = SnapGameSpeed(values->gameSpeed);
    s_override = values;
    OnChanged.Invoke();
}

// Writes `out` only on success. Options not named are off, an empty text gives the same as "none",
// and a speed given twice keeps the last one.
bool AssistSettings::Parse(std::string_view text, Values& out, std::string& error) {
    Values v;
    if (text == "none") {
        out = v;
        return true;
    }
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // The empty view left after the last item ends the loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item == "air-jump") v.extraAirJump = true;
        else if (item == "no-damage") v.noDamage = true;
        else if (item == "grace-jump") v.longerGraceJump = true;
        else if (item.substr(0, 6) == "speed=") {
            const std::string_view digits = item.substr(6);
            int percent = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), percent);
            // from_chars stops at the first character that is no digit, so the end is checked too:
            // "70%" reads as 70 but is refused.
            if (ec != std::errc() || end != digits.data() + digits.size() || percent < k_minGameSpeed ||
                percent > k_maxGameSpeed || percent % k_gameSpeedStep != 0) {
                error = "game speed \"" + std::string(digits) + "\" is not 50, 60, 70, 80, 90 or 100";
                return false;
            }
            v.gameSpeed = percent;
        } else {
            error = "unknown assist \"" + std::string(item) +
                    "\" (speed=50..100 in steps of 10, air-jump, no-damage, grace-jump, or none)";
            return false;
        }
    }
    out = v;
    return true;
}
