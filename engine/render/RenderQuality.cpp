/*
 * Converts the quality choice to and from the text kept in Preferences. Name produces the words
 * Parse accepts, so a stored choice reads back unchanged.
 */
#include "engine/render/RenderQuality.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

#include <string>

namespace engine {

// The match is exact, so "High" fails; out is then left alone.
bool RenderQualitySetting::Parse(std::string_view text, RenderQuality& out) {
    if (text == "low") out = RenderQuality::Low;
    else if (text == "high") out = RenderQuality::High;
    else return false;
    return true;
}

const char* RenderQualitySetting::Name(RenderQuality quality) { return quality == RenderQuality::Low ? "low" : "high"; }

RenderQuality RenderQualitySetting::FromPreferences() {
    RenderQuality q = RenderQuality::High;
    if (!Preferences::HasKey(k_preferenceKey)) return q;
    const std::string stored = Preferences::GetString(k_preferenceKey);
    // A failed Parse leaves q at High, which is what gets returned.
    if (!Parse(stored, q))
        Log::Warning(std::string("Preference \"") + k_preferenceKey + "\" is neither \"low\" nor \"high\": drawing at high quality");
    return q;
}

void RenderQualitySetting::Store(RenderQuality quality) { Preferences::SetString(k_preferenceKey, Name(quality)); }

}  // namespace engine
