/*
 * Finds one line in a single pass, moving a pen by kerning and advance and remembering the latest
 * run of spaces as the place to break.
 */
#include "engine/ui/TextLayout.h"

namespace engine::ui {

TextLine NextLine(const Font& font, std::string_view text, size_t begin, float size, bool wrap, float maxWidth) {
    constexpr size_t k_none = std::string_view::npos;
    size_t breakEnd = k_none, breakNext = k_none;
    float breakWidth = 0.f;
    float pen = 0.f;
    const Font::Glyph* prev = nullptr;
    for (size_t i = begin; i < text.size();) {
        const size_t at = i;
        const uint32_t cp = DecodeUtf8(text, i);
        if (cp == '\n') return {begin, at, i, pen};
        const Font::Glyph& g = font.glyph(cp);
        const float step = ((prev ? font.Kerning(*prev, g) : 0.f) + g.advance) * size;
        if (cp == ' ') {
            // Spaces may hang past the edge; a line breaks before a run of them and resumes after it.
            const bool continuesRun = breakEnd != k_none && breakNext == at;
            if (!continuesRun) {
                breakEnd = at;
                // Width up to the run, so hanging spaces don't shift centred or right-aligned
                // lines. Breaking "ab  cd" at its spaces gives end 2 and next 4.
                breakWidth = pen;
            }
            breakNext = i;
        } else if (wrap && at > begin && pen + step > maxWidth + 1e-3f) {
            if (breakEnd != k_none) return {begin, breakEnd, breakNext, breakWidth};
            // `at > begin` leaves at least one character on the line, so the caller's loop
            // advances even at zero width.
            return {begin, at, at, pen};
        }
        pen += step;
        prev = &g;
    }
    return {begin, text.size(), text.size(), pen};
}

}  // namespace engine::ui
