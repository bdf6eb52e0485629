#pragma once
// Line breaking and placement of a Text's glyphs inside its rectangle. Works on the string in place:
// nothing is allocated, so the renderer can lay out every label every frame.

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

#include <string_view>

namespace engine::ui {

struct TextLine {
    size_t begin = 0;  // byte range of the glyphs drawn
    size_t end = 0;
    size_t next = 0;   // where the following line begins
    float width = 0.f;
};

// The line starting at `begin`: up to a '\n', or with wrap up to the last space before the text
// would pass maxWidth (or before the overflowing character when a word is wider than maxWidth).
TextLine NextLine(const Font& font, std::string_view text, size_t begin, float size, bool wrap, float maxWidth);

struct TextBlock {
    int lines = 0;
    float width = 0.f;  // of the widest line
    float height = 0.f;
};

// emit(const Font::Glyph&, float penX, float baselineY) for every visible glyph; positions in the
// rectangle's units. Returns what was laid out.
template <class F>
TextBlock LayoutText(const Font& font, std::string_view text, float size, float lineSpacing, TextAnchor alignment,
                     bool wrap, const Rect& rect, F&& emit) {
    TextBlock block;
    const size_t n = text.size();
    for (size_t pos = 0; pos < n;) {
        const TextLine l = NextLine(font, text, pos, size, wrap, rect.width);
        ++block.lines;
        if (l.width > block.width) block.width = l.width;
        pos = l.next;
    }
    if (block.lines == 0) return block;
    const float lineStep = font.lineHeight() * size * lineSpacing;
    const float glyphHeight = (font.ascent() - font.descent()) * size;
    block.height = static_cast<float>(block.lines - 1) * lineStep + glyphHeight;

    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float top = row == 0 ? rect.y + rect.height
                    : row == 1 ? rect.y + (rect.height + block.height) * 0.5f
                               : rect.y + block.height;
    float baseline = top - font.ascent() * size;
    for (size_t pos = 0; pos < n;) {
        const TextLine l = NextLine(font, text, pos, size, wrap, rect.width);
        float pen = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - l.width) * 0.5f : rect.x + rect.width - l.width;
        const Font::Glyph* prev = nullptr;
        for (size_t i = l.begin; i < l.end;) {
            const Font::Glyph& g = font.glyph(DecodeUtf8(text, i));
            if (prev) pen += font.Kerning(*prev, g) * size;
            if (g.visible) emit(g, pen, baseline);
            pen += g.advance * size;
            prev = &g;
        }
        baseline -= lineStep;
        pos = l.next;
    }
    return block;
}

}  // namespace engine::ui
