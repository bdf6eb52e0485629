/*
 * Turns a TrueType file into em-based metrics and a signed-distance atlas that is filled on
 * demand. Load reserves a place for each drawable glyph; Bake and BakeAll compute the fields of
 * places not yet marked baked and raise the atlas version. Glyphs and places sit in index-aligned
 * vectors and are matched by a Glyph's address, so nothing may resize or reorder them after Load.
 * ReadCache and WriteCache move the baked flags and texels from and to a file. Get loads a style
 * once and applies the caches, and SaveCaches compares version numbers to decide when to write.
 */
#include "engine/ui/Font.h"

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <system_error>

namespace engine {

namespace {
// Baked at this many pixels per em; the field reaches k_padding pixels each side of the edge.
constexpr float k_bakeEm = 48.f;
constexpr int k_padding = 6;
constexpr unsigned char k_onEdge = 128;
// The width is fixed; Load lets the height grow with the number of rows.
constexpr int k_atlasWidth = 1024;

// Symbols the game's screens use beyond Latin-1. The browser build packages only the Unicode blocks
// holding these (cmake/Web.cmake): a symbol from another block needs its block added there.
constexpr std::array<uint32_t, 24> k_extraCodepoints{
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
    0x2193, 0x2605, 0x2606, 0x2713, 0x2714, 0x2716, 0x2764, 0x25B2, 0x25B6, 0x25BC, 0x25C0, 0xFFFD};
// The cache file: a header, one byte a glyph place (1 baked), then the atlas.
constexpr char k_cacheMagic[8] = {'S', 'D', 'F', 'A', 'T', 'L', 'S', '2'};
// ReadCache compares each field with the loaded font and rejects the file on any difference,
// because the flags and texels after the header only make sense for the same glyph layout. A
// change to the layout or the bake that these fields do not show needs a new magic.
struct CacheHeader {
    char magic[8];
    uint64_t fontHash;
    float bakeEm;
    int32_t padding, width, height, places;
};

// Which font file a cache was baked from. FNV-1a over eight bytes at a time (then the tail): a start
// hashes both font files, and byte by byte that was a couple of milliseconds of it.
uint64_t FontHash(std::string_view bytes) {
    // The length goes into the start value. A 20-byte input takes two rounds of eight bytes, then
    // four single ones.
    uint64_t h = 1469598103934665603ull ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 1099511628211ull;
        // A product only carries differences upward, so the high bits are folded back into the low
        // ones before the next word.
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return h;
}

}  // namespace

// stb_truetype keeps a pointer to the file's bytes instead of copying them, so `data` must stay
// unchanged for as long as `info` is used.
struct Font::Impl {
    std::string data;
    stbtt_fontinfo info{};
    float unitsToEm = 0.f;
};

// All 256 Latin glyphs exist from the start, so a codepoint is its own index; those the font lacks
// keep glyph index 0.
Font::Font() : m_impl(std::make_unique<Impl>()), m_latin(256) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Font::~Font() = default;

uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    // Expects `i` to be inside the string; callers test that before each call.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) { ++i; return c; }
    // The lead byte gives the number of continuation bytes. 0xC0 and 0xC1 could only start
    // overlong forms, and 0xF5 upward lies past U+10FFFF, so they count as malformed, as does a
    // stray continuation byte.
    const int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    // A sequence cut off by the end of the string is refused here, before the loop could read past
    // it.
    if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: five, four or three bits. For E2 80 A6, extra is 2
    // and cp goes 0x2, 0x80, 0x2026.
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<size_t>(k));
        // Only the lead byte is skipped, so C3 followed by 'A' yields U+FFFD and then a proper
        // 'A'.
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
    // Points into the Impl's own string, which stays put when the unique_ptr is returned.
    const auto* bytes = reinterpret_cast<const unsigned char*>(f->m_impl->data.data());
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&f->m_impl->info, bytes, offset)) {
        error = path + ": not a TrueType font";
        return nullptr;
    }
    f->m_fileHash = FontHash(f->m_impl->data);
    stbtt_fontinfo& info = f->m_impl->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, k_bakeEm);
    // Em units per font unit. With 2048 units to the em, scale is 48/2048 and toEm is 1/2048, so
    // an advance of 1024 becomes 0.5.
    const float toEm = scale / k_bakeEm;
    f->m_impl->unitsToEm = toEm;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    f->m_ascent = static_cast<float>(ascent) * toEm;
    f->m_descent = static_cast<float>(descent) * toEm;
    // descent is negative below the baseline, so subtracting it adds its depth to the height.
    f->m_lineHeight = static_cast<float>(ascent - descent + gap) * toEm;
    f->m_spread = static_cast<float>(k_padding) / k_bakeEm;

    std::vector<uint32_t> codepoints;
    // The two ranges leave out the control codes 0..31 and 127..159.
    for (uint32_t c = 32; c < 127; ++c) codepoints.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), k_extraCodepoints.begin(), k_extraCodepoints.end());

    // Every glyph's box is known without its distance field (the field pads the box by k_padding): the
    // places are laid out now, rows of glyphs in codepoint order as the field sizes give them.
    struct Laid {
        uint32_t codepoint;
        Glyph glyph;
        Place place;
    };
    std::vector<Laid> laid;
    int penX = 1, penY = 1, rowHeight = 0;
    for (uint32_t cp : codepoints) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // Index 0 means the font has no such glyph. '?' is kept even then, because glyph() falls
        // back to it.
        if (index == 0 && cp != '?') continue;
        Laid l{cp, {}, {}};
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
        l.glyph.advance = static_cast<float>(advance) * toEm;
        l.glyph.index = index;
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&info, index, scale, scale, 0.f, 0.f, &ix0, &iy0, &ix1, &iy1);
        if (ix0 != ix1 && iy0 != iy1) {
            const int w = ix1 - ix0 + 2 * k_padding, h = iy1 - iy0 + 2 * k_padding;
            const int xoff = ix0 - k_padding, yoff = iy0 - k_padding;
            // One texel stays free between neighbours and at the edges. With penX at 980, a
            // 50-wide field needs 980 + 50 + 1 = 1031 > 1024 and opens a new row below the tallest
            // field of this one.
            if (penX + w + 1 > k_atlasWidth) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            l.place.x = penX;
            l.place.y = penY;
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
            l.glyph.visible = true;
            l.glyph.x0 = static_cast<float>(xoff) / k_bakeEm;
            l.glyph.x1 = static_cast<float>(xoff + w) / k_bakeEm;
            // The bitmap box counts y downward and the quad counts it upward, hence the signs. A
            // box from -35 to 0 gives yoff = -41 and h = 47, so y1 = 41/48 and y0 = -6/48.
            l.glyph.y1 = static_cast<float>(-yoff) / k_bakeEm;
            l.glyph.y0 = static_cast<float>(-(yoff + h)) / k_bakeEm;
            l.glyph.u0 = static_cast<float>(l.place.x);  // texels until the atlas size is known
            l.glyph.u1 = static_cast<float>(l.place.x + w);
            l.glyph.v0 = static_cast<float>(l.place.y);
            l.glyph.v1 = static_cast<float>(l.place.y + h);
        } else {
            l.place.baked = true;  // nothing to draw
        }
        laid.push_back(l);
    }
    f->m_atlasWidth = k_atlasWidth;
    // Rounds the height up to a multiple of 4: rows that end at 261 give 264.
    f->m_atlasHeight = (penY + rowHeight + 1 + 3) & ~3;
    f->m_atlas.assign(static_cast<size_t>(f->m_atlasWidth) * static_cast<size_t>(f->m_atlasHeight), 0);
    const float aw = static_cast<float>(f->m_atlasWidth), ah = static_cast<float>(f->m_atlasHeight);
    // Codepoints without a glyph start as baked, so that Bake and BakeAll pass over them.
    f->m_latinPlaces.assign(256, Place{0, 0, true});
    // Places follow the list's order; lookups want the extra codepoints sorted.
    std::stable_sort(laid.begin(), laid.end(), [](const Laid& a, const Laid& b) { return a.codepoint < b.codepoint; });
    for (Laid& l : laid) {
        l.glyph.u0 /= aw;
        l.glyph.u1 /= aw;
        l.glyph.v0 /= ah;
        l.glyph.v1 /= ah;
        if (l.codepoint < 256) {
            f->m_latin[l.codepoint] = l.glyph;
            f->m_latinPlaces[l.codepoint] = l.place;
        } else {
            f->m_extra.emplace_back(l.codepoint, l.glyph);
            f->m_extraPlaces.push_back(l.place);
        }
    }
    return f;
}

void Font::BakeGlyph(const Glyph& g, Place& place) const {
    // Set before the attempt, so a glyph that yields no bitmap is not tried again on each draw.
    place.baked = true;
    const stbtt_fontinfo& info = m_impl->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, k_bakeEm);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The distance scale is 128 / 6, about 21.3 per pixel: the value falls from 128 at the edge to
    // 64 three pixels outside and to 0 at six, where the padding ends.
    unsigned char* bitmap = stbtt_GetGlyphSDF(&info, scale, g.index, k_padding, k_onEdge,
                                              static_cast<float>(k_onEdge) / k_padding, &w, &h, &xoff, &yoff);
    if (!bitmap) return;
    // The place was laid out for exactly this size; a font that disagreed with itself keeps what fits.
    w = std::min(w, m_atlasWidth - place.x);
    h = std::min(h, m_atlasHeight - place.y);
    for (int row = 0; row < h; ++row)
        std::copy_n(bitmap + static_cast<size_t>(row) * static_cast<size_t>(w), w,
                    m_atlas.begin() + static_cast<ptrdiff_t>((place.y + row) * m_atlasWidth + place.x));
    stbtt_FreeSDF(bitmap, nullptr);
}

bool Font::Bake(std::string_view text) const {
    bool changed = false;
    for (size_t i = 0; i < text.size();) {
        const Glyph& g = glyph(DecodeUtf8(text, i));
        // glyph() returns a reference into m_latin or m_extra, and the address tells which one and
        // at what index. A codepoint the atlas lacks arrives here as the '?' in m_latin, so that
        // is what gets baked.
        const bool latin = &g >= m_latin.data() && &g < m_latin.data() + m_latin.size();
        Place& place = latin ? m_latinPlaces[static_cast<size_t>(&g - m_latin.data())]
                             : m_extraPlaces[ExtraIndex(g)];
        if (place.baked) continue;
        BakeGlyph(g, place);
        changed = true;
    }
    // One step per call, however many glyphs were baked.
    if (changed) ++m_atlasVersion;
    return changed;
}

bool Font::BakeAll() const {
    bool changed = false;
    for (size_t i = 0; i < m_latin.size(); ++i) {
        if (m_latinPlaces[i].baked) continue;
        BakeGlyph(m_latin[i], m_latinPlaces[i]);
        changed = true;
    }
    for (size_t k = 0; k < m_extra.size(); ++k) {
        if (m_extraPlaces[k].baked) continue;
        BakeGlyph(m_extra[k].second, m_extraPlaces[k]);
        changed = true;
    }
    if (changed) ++m_atlasVersion;
    return changed;
}

bool Font::ReadCache(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const size_t places = m_latinPlaces.size() + m_extraPlaces.size();
    const size_t expected = sizeof(CacheHeader) + places + m_atlas.size();
    std::error_code ec;
    // The size follows from the loaded font, so a file of another size is turned down before it is
    // read.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != expected || ec) return false;
    std::string bytes;
    if (!ReadFile(path, bytes) || bytes.size() != expected) return false;
    CacheHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, k_cacheMagic, sizeof h.magic) != 0 || h.fontHash != m_fileHash || h.bakeEm != k_bakeEm ||
        h.padding != k_padding || h.width != m_atlasWidth || h.height != m_atlasHeight ||
        h.places != static_cast<int32_t>(places))
        return false;
    const char* baked = bytes.data() + sizeof h;
    // The flags are checked before anything is copied, so a rejected file leaves the font as it
    // was.
    for (size_t i = 0; i < places; ++i) {
        if (baked[i] != 0 && baked[i] != 1) return false;
    }
    // Replaces the whole atlas, fields baked earlier included, so this belongs between Load and
    // the first Bake, as Get does it.
    std::memcpy(m_atlas.data(), baked + places, m_atlas.size());
    for (size_t i = 0; i < places; ++i) {
        Place& p = i < m_latinPlaces.size() ? m_latinPlaces[i] : m_extraPlaces[i - m_latinPlaces.size()];
        // Places that Load marked as having nothing to draw stay baked whatever the file says.
        p.baked = p.baked || baked[i] == 1;
    }
    // The atlas changed, so its version rises; equal versions tell SaveCaches there is nothing to
    // write.
    m_cachedVersion = ++m_atlasVersion;
    return true;
}

bool Font::WriteCache(const std::filesystem::path& path) const {
    const size_t places = m_latinPlaces.size() + m_extraPlaces.size();
    CacheHeader h{};
    std::memcpy(h.magic, k_cacheMagic, sizeof h.magic);
    h.fontHash = m_fileHash;
    h.bakeEm = k_bakeEm;
    h.padding = k_padding;
    h.width = m_atlasWidth;
    h.height = m_atlasHeight;
    h.places = static_cast<int32_t>(places);
    // The header is written as it lies in memory, so the file follows the platform's struct layout
    // and byte order. The flags come next, Latin before extra, the order ReadCache expects.
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    for (const Place& p : m_latinPlaces) bytes.push_back(p.baked ? 1 : 0);
    for (const Place& p : m_extraPlaces) bytes.push_back(p.baked ? 1 : 0);
    bytes.append(reinterpret_cast<const char*>(m_atlas.data()), m_atlas.size());
    std::string error;
    if (!WriteFileAtomic(path, bytes, &error)) {
        Log::Warning("Font cache not kept: " + error);
        return false;
    }
    // Recorded only after a successful write; after a failure the versions still differ and
    // SaveCaches can try again.
    m_cachedVersion = m_atlasVersion;
    return true;
}

size_t Font::ExtraIndex(const Glyph& g) const {
    // Compares addresses, not contents, so `g` must be a reference into m_extra. The list has at
    // most 24 entries, which keeps a linear search cheap.
    for (size_t k = 0; k < m_extra.size(); ++k)
        if (&m_extra[k].second == &g) return k;
    return 0;
}

namespace {
// `tried` tells a font that failed to load from one not asked for yet; both have a null pointer.
struct Slot {
    std::unique_ptr<Font> font;
    bool tried = false;
};
std::array<Slot, 2>& Slots() {
    // A local static is built on first call, so it does not depend on the order in which other
    // files' globals are set up.
    static std::array<Slot, 2> slots;
    return slots;
}
std::filesystem::path& CacheFolder() {
    static std::filesystem::path folder;
    return folder;
}
std::filesystem::path& ShippedCacheFolder() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void Font::SetCacheFolder(std::filesystem::path folder) { CacheFolder() = std::move(folder); }
void Font::SetShippedCacheFolder(std::filesystem::path folder) { ShippedCacheFolder() = std::move(folder); }

std::string Font::CacheFileName(const std::string& fontPath) {
    // DejaVuSans-Bold.ttf becomes DejaVuSans-Bold.sdf. Fonts with the same stem in different
    // folders would share a name.
    return std::filesystem::path(fontPath).stem().string() + ".sdf";
}

const Font* Font::Get(FontStyle style) {
    Slot& s = Slots()[style == FontStyle::Bold ? 1 : 0];
    if (!s.tried) {
        // Set before loading, so a missing font costs one attempt and one log line, not one per
        // draw.
        s.tried = true;
        std::string error;
        const std::string path = style == FontStyle::Bold ? k_boldPath : k_regularPath;
        s.font = Load(path, error);
        if (!s.font) {
            Log::Error("No UI font, text will not show: " + error + " (install fonts-dejavu-core)");
        } else {
            const std::string file = CacheFileName(path);
            if (!CacheFolder().empty()) s.font->m_cachePath = CacheFolder() / file;
            // The shipped one counts as kept: nothing is written until a glyph it lacks is baked.
            const bool read = !s.font->m_cachePath.empty() && s.font->ReadCache(s.font->m_cachePath);
            // m_cachePath keeps pointing at the cache folder, so later writes go there and not to
            // the shipped folder.
            if (!read && !ShippedCacheFolder().empty()) s.font->ReadCache(ShippedCacheFolder() / file);
        }
    }
    return s.font.get();
}

void Font::SaveCaches(bool now) {
    // Goes through the slots and not Get, so saving does not load a font that was never used.
    for (Slot& s : Slots()) {
        const Font* f = s.font.get();
        if (!f || f->m_cachePath.empty()) continue;
        // A frame that baked glyphs may be one of a few that show new texts: wait for a quiet one.
        const bool quiet = f->m_seenVersion == f->m_atlasVersion;
        f->m_seenVersion = f->m_atlasVersion;
        // If a frame lifts the version from 4 to 5, this call still finds 4 as seen and waits; the
        // next finds 5 and writes.
        if ((quiet || now) && f->m_cachedVersion != f->m_atlasVersion) f->WriteCache(f->m_cachePath);
    }
}

const Font::Glyph& Font::glyph(uint32_t codepoint) const {
    if (codepoint < 256) {
        const Glyph& g = m_latin[codepoint];
        // Space is let through even without a glyph, as a blank. Other codepoints without one,
        // such as a newline, show as '?'.
        if (g.index != 0 || codepoint == ' ') return g;
    } else {
        auto it = std::lower_bound(m_extra.begin(), m_extra.end(), codepoint,
                                   [](const auto& e, uint32_t cp) { return e.first < cp; });
        if (it != m_extra.end() && it->first == codepoint) return it->second;
    }
    return m_latin['?'];
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
    // The kerning table is in font units; the result is in em, like the advance it is added to.
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&m_impl->info, left.index, right.index)) * m_impl->unitsToEm;
}

}  // namespace engine
