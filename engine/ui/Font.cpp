#include "engine/ui/Font.h"

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {
// Baked at this many pixels per em; the field reaches k_padding pixels each side of the edge.
constexpr float k_bakeEm = 48.f;
constexpr int k_padding = 6;
constexpr unsigned char k_onEdge = 128;
constexpr int k_atlasWidth = 1024;

// Symbols the game's screens use beyond Latin-1.
constexpr std::array<uint32_t, 24> k_extraCodepoints{
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
    0x2193, 0x2605, 0x2606, 0x2713, 0x2714, 0x2716, 0x2764, 0x25B2, 0x25B6, 0x25BC, 0x25C0, 0xFFFD};
}  // namespace

struct Font::Impl {
    std::string data;
    stbtt_fontinfo info{};
    float unitsToEm = 0.f;
};

Font::Font() : m_impl(std::make_unique<Impl>()), m_latin(256) {}
Font::~Font() = default;

uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) { ++i; return c; }
    const int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<size_t>(k));
        if ((cc & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::unique_ptr<Font> f(new Font());
    if (!ReadFile(path, f->m_impl->data, &error)) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(f->m_impl->data.data());
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&f->m_impl->info, bytes, offset)) {
        error = path + ": not a TrueType font";
        return nullptr;
    }
    stbtt_fontinfo& info = f->m_impl->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, k_bakeEm);
    const float toEm = scale / k_bakeEm;
    f->m_impl->unitsToEm = toEm;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    f->m_ascent = static_cast<float>(ascent) * toEm;
    f->m_descent = static_cast<float>(descent) * toEm;
    f->m_lineHeight = static_cast<float>(ascent - descent + gap) * toEm;
    f->m_spread = static_cast<float>(k_padding) / k_bakeEm;

    std::vector<uint32_t> codepoints;
    for (uint32_t c = 32; c < 127; ++c) codepoints.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), k_extraCodepoints.begin(), k_extraCodepoints.end());

    struct Baked {
        uint32_t codepoint;
        Glyph glyph;
        unsigned char* bitmap;
        int w, h, x, y;
    };
    std::vector<Baked> baked;
    int penX = 1, penY = 1, rowHeight = 0;
    for (uint32_t cp : codepoints) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (index == 0 && cp != '?') continue;
        Baked b{cp, {}, nullptr, 0, 0, 0, 0};
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
        b.glyph.advance = static_cast<float>(advance) * toEm;
        b.glyph.index = index;
        int xoff = 0, yoff = 0;
        b.bitmap = stbtt_GetGlyphSDF(&info, scale, index, k_padding, k_onEdge, static_cast<float>(k_onEdge) / k_padding,
                                     &b.w, &b.h, &xoff, &yoff);
        if (b.bitmap) {
            if (penX + b.w + 1 > k_atlasWidth) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            b.x = penX;
            b.y = penY;
            penX += b.w + 1;
            rowHeight = std::max(rowHeight, b.h);
            b.glyph.visible = true;
            b.glyph.x0 = static_cast<float>(xoff) / k_bakeEm;
            b.glyph.x1 = static_cast<float>(xoff + b.w) / k_bakeEm;
            b.glyph.y1 = static_cast<float>(-yoff) / k_bakeEm;
            b.glyph.y0 = static_cast<float>(-(yoff + b.h)) / k_bakeEm;
        }
        baked.push_back(b);
    }
    f->m_atlasWidth = k_atlasWidth;
    f->m_atlasHeight = (penY + rowHeight + 1 + 3) & ~3;
    f->m_atlas.assign(static_cast<size_t>(f->m_atlasWidth) * static_cast<size_t>(f->m_atlasHeight), 0);
    const float aw = static_cast<float>(f->m_atlasWidth), ah = static_cast<float>(f->m_atlasHeight);
    for (Baked& b : baked) {
        if (b.bitmap) {
            for (int row = 0; row < b.h; ++row)
                std::copy_n(b.bitmap + static_cast<size_t>(row) * static_cast<size_t>(b.w), b.w,
                            f->m_atlas.begin() + static_cast<ptrdiff_t>((b.y + row) * f->m_atlasWidth + b.x));
            stbtt_FreeSDF(b.bitmap, nullptr);
            b.glyph.u0 = static_cast<float>(b.x) / aw;
            b.glyph.u1 = static_cast<float>(b.x + b.w) / aw;
            b.glyph.v0 = static_cast<float>(b.y) / ah;
            b.glyph.v1 = static_cast<float>(b.y + b.h) / ah;
        }
        if (b.codepoint < 256) f->m_latin[b.codepoint] = b.glyph;
        else f->m_extra.emplace_back(b.codepoint, b.glyph);
    }
    std::sort(f->m_extra.begin(), f->m_extra.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return f;
}

const Font* Font::Get(FontStyle style) {
    struct Slot {
        std::unique_ptr<Font> font;
        bool tried = false;
    };
    static std::array<Slot, 2> slots;
    Slot& s = slots[style == FontStyle::Bold ? 1 : 0];
    if (!s.tried) {
        s.tried = true;
        std::string error;
        s.font = Load(style == FontStyle::Bold ? k_boldPath : k_regularPath, error);
        if (!s.font) Log::Error("No UI font, text will not show: " + error + " (install fonts-dejavu-core)");
    }
    return s.font.get();
}

const Font::Glyph& Font::glyph(uint32_t codepoint) const {
    if (codepoint < 256) {
        const Glyph& g = m_latin[codepoint];
        if (g.index != 0 || codepoint == ' ') return g;
    } else {
        auto it = std::lower_bound(m_extra.begin(), m_extra.end(), codepoint,
                                   [](const auto& e, uint32_t cp) { return e.first < cp; });
        if (it != m_extra.end() && it->first == codepoint) return it->second;
    }
    return m_latin['?'];
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&m_impl->info, left.index, right.index)) * m_impl->unitsToEm;
}

}  // namespace engine
