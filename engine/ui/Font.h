#pragma once
// The UI's font: DejaVu Sans (regular and bold) from the system, in a signed-distance atlas so that one
// texture draws every size crisply. Metrics are in em units (1 = the font size). Loading reads every
// glyph's metrics and gives it its place in the atlas; a glyph's distance field is only computed when a
// text first draws it (Bake), which spares a start-up most of the fonts' cost. The game keeps the fields
// baked so far in its data folder (cache/fonts/, see SetCacheFolder), so a later start finds the glyphs it
// draws already there; a cache that does not match the font file and the bake settings exactly is not
// used, and written anew. Where the data folder has none that fits, the caches shipped in the asset
// folder (fonts/, written by `stride fonts bake`) are read instead, so that a first start bakes nothing.

#include "engine/ui/Text.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font {
public:
    struct Glyph {
        float advance = 0.f;
        // The quad around the glyph, relative to the pen on the baseline (+y up), in em units.
        float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
        // Atlas coordinates, v from the top row down.
        float u0 = 0.f, v0 = 0.f, u1 = 0.f, v1 = 0.f;
        bool visible = false;  // false for spaces
        int index = 0;         // glyph index in the font file
    };

    static constexpr const char* k_regularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* k_boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Loaded on first use; null when the font file cannot be read (said once in the log).
    static const Font* Get(FontStyle style);
    // From any TrueType file.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    // Cache of baked glyphs: read once after loading; written when glyphs were baked since.
    bool ReadCache(const std::filesystem::path& path);
    bool WriteCache(const std::filesystem::path& path) const;
    // Writes the loaded fonts' caches where they changed: once a frame has baked nothing new (the renderer
    // asks after each frame), or at once with `now` (when the renderer goes).
    static void SaveCaches(bool now = false);
    // Where fonts loaded from now on keep their caches; empty (the default: tests, benchmarks) for none.
    static void SetCacheFolder(std::filesystem::path folder);
    // Read-only caches for fonts loaded from now on, used when the cache folder has none that fits;
    // empty (the default) for none.
    static void SetShippedCacheFolder(std::filesystem::path folder);
    // The cache's file name for the font at `fontPath`, in either folder.
    static std::string CacheFileName(const std::string& fontPath);
    ~Font();

    // Codepoints the atlas lacks show as '?'. Its atlas coordinates hold once it is baked.
    const Glyph& glyph(uint32_t codepoint) const;
    // Puts the glyphs of the text that are not in the atlas yet there; true when the atlas changed.
    bool Bake(std::string_view text) const;
    // Every glyph the atlas has a place for (the shipped caches); true when the atlas changed.
    bool BakeAll() const;
    // Grows whenever Bake changes the atlas.
    uint32_t atlasVersion() const { return m_atlasVersion; }
    float Kerning(const Glyph& left, const Glyph& right) const;
    float ascent() const { return m_ascent; }
    float descent() const { return m_descent; }  // negative: below the baseline
    float lineHeight() const { return m_lineHeight; }

    // One byte per texel, rows from the top; 128 is the glyph edge. Unbaked glyphs' places are empty.
    int atlasWidth() const { return m_atlasWidth; }
    int atlasHeight() const { return m_atlasHeight; }
    const std::vector<uint8_t>& atlas() const { return m_atlas; }
    // How many em units the distance field spans from the edge to 0 or 255.
    float spread() const { return m_spread; }

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    struct Place {
        int x = 0, y = 0;  // in the atlas, texels
        bool baked = false;
    };
    void BakeGlyph(const Glyph& g, Place& place) const;
    size_t ExtraIndex(const Glyph& g) const;

    std::vector<Glyph> m_latin;                              // codepoints 0..255
    std::vector<std::pair<uint32_t, Glyph>> m_extra;         // sorted by codepoint
    mutable std::vector<Place> m_latinPlaces;                // index-aligned with m_latin
    mutable std::vector<Place> m_extraPlaces;                // index-aligned with m_extra
    float m_ascent = 0.f, m_descent = 0.f, m_lineHeight = 0.f, m_spread = 0.f;
    int m_atlasWidth = 0, m_atlasHeight = 0;
    mutable std::vector<uint8_t> m_atlas;
    mutable uint32_t m_atlasVersion = 0;
    mutable uint32_t m_cachedVersion = 0;  // atlas version the cache file holds
    mutable uint32_t m_seenVersion = 0;    // atlas version at the last SaveCaches
    uint64_t m_fileHash = 0;               // of the font file's bytes
    std::filesystem::path m_cachePath;     // empty: no cache
};

// Reads one codepoint at `i` and moves past it; malformed bytes read as U+FFFD, one byte at a time.
uint32_t DecodeUtf8(std::string_view s, size_t& i);

}  // namespace engine
