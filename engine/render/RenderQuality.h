#pragma once
// How much the renderer does per frame. High draws soft shadows from two cascades and smooths edges in
// a post pass; Low, for slow machines, draws one hard-edged shadow cascade (a smaller 16-bit map, one
// read a pixel), the noise pattern in one octave and no post pass.
//
// The player's choice lives in the preference "RenderQuality" ("low" or "high"; when unset, high, or
// low in a browser that draws WebGL in software); the command line can override it for one run
// (stride --quality low).

#include <string_view>

namespace engine {

enum class RenderQuality { Low, High };

class RenderQualitySetting {
public:
    static constexpr const char* k_preferenceKey = "RenderQuality";

    // "low" or "high"; false for anything else.
    static bool Parse(std::string_view text, RenderQuality& out);
    static const char* Name(RenderQuality quality);
    // The stored choice; a value that is neither is logged and reads as High.
    static RenderQuality FromPreferences();
    static void Store(RenderQuality quality);
};

}  // namespace engine
