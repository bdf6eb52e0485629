#pragma once
// The game modes. Mode n is save slot n; the text of a value is stored in slots and begins the level
// analytics event names.

#include "engine/assets/SchemaFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Unscoped on purpose: modes are counted and used as slot numbers (CurrentMode + 1).
enum Modes : int { TUTORIAL = 0, STARTER = 1, ADVANCE = 2, INFINITE_RUNNER = 3 };

// "TUTORIAL", "STARTER", "ADVANCE", "INFINITE_RUNNER"; a value outside the enum is its decimal number.
std::string ModeText(Modes mode);
std::string ModeText(int mode);
std::optional<Modes> ModeFromText(std::string_view text);

template <>
struct engine::EnumTraits<Modes> {
    static const std::vector<std::pair<const char*, Modes>>& entries() {
        static const std::vector<std::pair<const char*, Modes>> e = {
            {"TUTORIAL", TUTORIAL}, {"STARTER", STARTER}, {"ADVANCE", ADVANCE}, {"INFINITE_RUNNER", INFINITE_RUNNER}};
        return e;
    }
};
