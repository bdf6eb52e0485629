/*
 * Converts modes to text and back through the EnumTraits table, matching names exactly.
 */
#include "game/flow/Modes.h"

std::string ModeText(Modes mode) { return ModeText(static_cast<int>(mode)); }

std::string ModeText(int mode) {
    for (const auto& [name, value] : engine::EnumTraits<Modes>::entries())
        if (static_cast<int>(value) == mode) return name;
    // ModeText(7) gives "7", which ModeFromText does not turn back.
    return std::to_string(mode);
}

std::optional<Modes> ModeFromText(std::string_view text) {
    for (const auto& [name, value] : engine::EnumTraits<Modes>::entries())
        if (text == name) return value;
    return std::nullopt;
}
