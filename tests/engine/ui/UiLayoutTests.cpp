// UI layout, text layout and pointer presses, all without a GPU.

#include "engine/core/FileIO.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace engine;

void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

struct LayoutCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected;  // inside a parent at (100, 50) sized 400 x 200
};

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, PlacesTheElementInItsParent) {
    const LayoutCase& c = GetParam();
    Runtime rt;
    auto& rtf = rt.CreateObject("Element").AddComponent<RectTransform>();
    rtf.anchorMin = c.anchorMin;
    rtf.anchorMax = c.anchorMax;
    rtf.pivot = c.pivot;
    rtf.anchoredPosition = c.position;
    rtf.sizeDelta = c.sizeDelta;
    const Rect r = rtf.Layout(Rect{100.f, 50.f, 400.f, 200.f});
    ExpectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        LayoutCase{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
        LayoutCase{"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {24, -24}, {220, 64}, {124, 162, 220, 64}},
        LayoutCase{"bottom-right, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 20}, {440, 60, 50, 20}},
        LayoutCase{"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
        LayoutCase{"stretched across, fixed height at the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-16, 14},
                   {108, 58, 384, 14}}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

struct ScaleCase {
    int width, height;
    float match;
    float expected;
    bool fitInside = false;
};

TEST(Canvas, ScreenCanvasScalesBetweenWidthAndHeight) {
    const ScaleCase cases[] = {
        {1280, 720, 0.5f, 1.f},     {1920, 1080, 0.5f, 1.5f},       {640, 360, 0.f, 0.5f},
        {1280, 1440, 0.f, 1.f},     {1280, 1440, 1.f, 2.f},         {1280, 1440, 0.5f, 1.41421f},
        // Fitted inside: a 16:9 layout shrinks on a portrait or 4:3 screen so its sides stay on it, at
        // 21:9 so its top and bottom do, and is left as it was where it already fits.
        {720, 1280, 0.5f, 0.5625f, true}, {1024, 768, 0.5f, 0.8f, true}, {1280, 720, 0.5f, 1.f, true},
        {2520, 1080, 0.5f, 1.5f, true},   {2560, 1440, 0.5f, 2.f, true},  {720, 1280, 0.5f, 1.f, false},
    };
    Runtime rt;
    auto& canvas = rt.CreateObject("HUD").AddComponent<Canvas>();
    for (const ScaleCase& c : cases) {
        Screen::SetSize(c.width, c.height);
        canvas.matchWidthOrHeight = c.match;
        canvas.fitInside = c.fitInside;
        EXPECT_NEAR(canvas.scaleFactor(), c.expected, 1e-4f)
            << c.width << "x" << c.height << " match " << c.match << (c.fitInside ? " fitted" : "");
        EXPECT_NEAR(canvas.rect().width * canvas.scaleFactor(), static_cast<float>(c.width), 1e-2f);
    }
    Screen::SetSize(Screen::k_defaultWidth, Screen::k_defaultHeight);
}

// A HUD: a canvas laid out for 640 x 360 on a 1280 x 720 screen, a panel in the top-left corner and a
// button inside it, scaled up by its transform.
struct Hud {
    Runtime rt;
    Canvas* canvas = nullptr;
    RectTransform* panel = nullptr;
    RectTransform* button = nullptr;
    Button* buttonComponent = nullptr;
    int clicks = 0;

    Hud() {
        Screen::SetSize(1280, 720);
        auto& c = rt.CreateObject("HUD");
        canvas = &c.AddComponent<Canvas>();
        canvas->referenceResolution = {640.f, 360.f};
        auto& p = rt.CreateObject("Panel", &c.transform());
        panel = &p.AddComponent<RectTransform>();
        panel->anchorMin = panel->anchorMax = panel->pivot = {0.f, 1.f};
        panel->anchoredPosition = {10.f, -10.f};
        panel->sizeDelta = {200.f, 100.f};
        p.AddComponent<Image>();
        auto& b = rt.CreateObject("Button", &p.transform());
        button = &b.AddComponent<RectTransform>();
        button->sizeDelta = {80.f, 40.f};
        b.AddComponent<Image>();
        buttonComponent = &b.AddComponent<Button>();
        buttonComponent->onClick.AddListener([this] { ++clicks; });
    }
    ~Hud() { Screen::SetSize(Screen::k_defaultWidth, Screen::k_defaultHeight); }
};

TEST(RectTransform, ScreenRectGoesThroughParentsCanvasScaleAndTransformScale) {
    Hud h;
    ExpectRect(h.panel->rect(), 10, 250, 200, 100, "panel in canvas units");
    ExpectRect(h.panel->screenRect(), 20, 500, 400, 200, "panel on screen (canvas scale 2)");
    ExpectRect(h.button->screenRect(), 140, 560, 160, 80, "button centred in the panel");
    // The panel's transform scale shrinks it about its pivot (top-left), children with it.
    h.panel->transform().SetLocalScale({0.5f, 0.5f, 1.f});
    ExpectRect(h.panel->screenRect(), 20, 600, 200, 100, "scaled panel");
    ExpectRect(h.button->screenRect(), 80, 630, 80, 40, "button of the scaled panel");
}

TEST(UiInput, PressAndReleaseOverAButtonClicksIt) {
    Hud h;
    const Vector2 onButton{220.f, 600.f}, onPanel{40.f, 520.f}, outside{900.f, 100.f};
    EXPECT_EQ(UiInput::ButtonAt(onButton), h.buttonComponent);
    EXPECT_EQ(UiInput::ButtonAt(onPanel), nullptr);
    EXPECT_TRUE(UiInput::IsPointerOverUi(onPanel));
    EXPECT_FALSE(UiInput::IsPointerOverUi(outside));

    UiInput::Click(onButton);
    EXPECT_EQ(h.clicks, 1);

    // Released elsewhere: no click, and the press is let go.
    EXPECT_TRUE(UiInput::PointerDown(onButton));
    EXPECT_TRUE(h.buttonComponent->pressed());
    UiInput::PointerUp(onPanel);
    EXPECT_FALSE(h.buttonComponent->pressed());
    EXPECT_EQ(h.clicks, 1);

    // Not interactable: the press stops at the button but clicks nothing.
    h.buttonComponent->interactable = false;
    EXPECT_TRUE(UiInput::PointerDown(onButton));
    UiInput::PointerUp(onButton);
    EXPECT_EQ(h.clicks, 1);

    // An inactive button is not there at all; the panel under it takes the press.
    h.buttonComponent->interactable = true;
    h.buttonComponent->sceneObject().SetActive(false);
    EXPECT_EQ(UiInput::ButtonAt(onButton), nullptr);
    EXPECT_TRUE(UiInput::IsPointerOverUi(onButton));
}

TEST(UiInput, HigherSortingOrderIsOnTop) {
    Hud h;
    auto& top = h.rt.CreateObject("Overlay");
    auto& overlay = top.AddComponent<Canvas>();
    overlay.sortingOrder = 5;
    auto& cover = top.AddComponent<Image>();
    EXPECT_EQ(UiInput::Raycast({220.f, 600.f}), &cover);
    overlay.sortingOrder = -1;
    EXPECT_EQ(UiInput::ButtonAt({220.f, 600.f}), h.buttonComponent);
}

const Font* FontOrNull() {
    const Font* f = Font::Get(FontStyle::Normal);
    return f;
}

#define REQUIRE_FONT(font)                                                                            \
    const Font* font = FontOrNull();                                                                  \
    if (!font) {                                                                                      \
        if (std::getenv("CI")) FAIL() << "DejaVu Sans missing on CI (fonts-dejavu-core)";            \
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";                           \
    }

std::vector<std::string> Lines(const Font& font, std::string_view text, float size, bool wrap, float width) {
    std::vector<std::string> out;
    for (size_t pos = 0; pos < text.size();) {
        const ui::TextLine l = ui::NextLine(font, text, pos, size, wrap, width);
        out.emplace_back(text.substr(l.begin, l.end - l.begin));
        pos = l.next;
    }
    return out;
}

TEST(TextLayout, BreaksAtNewlinesAndSpacesAndInsideOverlongWords) {
    REQUIRE_FONT(font);
    const float size = 20.f;
    const float wordWidth = ui::NextLine(*font, "Jump", 0, size, false, 0.f).width;
    ASSERT_GT(wordWidth, 20.f);

    using V = std::vector<std::string>;
    EXPECT_EQ(Lines(*font, "Jump over\nthe gap", size, false, 10.f), (V{"Jump over", "the gap"}));
    // Room for one word a line: breaks at the spaces, which are not drawn.
    EXPECT_EQ(Lines(*font, "Jump  over the", size, true, wordWidth * 1.3f), (V{"Jump", "over", "the"}));
    // A word wider than the line breaks where it overflows.
    const auto parts = Lines(*font, "Stompstompstomp", size, true, wordWidth * 1.5f);
    ASSERT_GE(parts.size(), 2u);
    std::string joined;
    for (const auto& p : parts) {
        EXPECT_LE(ui::NextLine(*font, p, 0, size, false, 0.f).width, wordWidth * 1.5f + 1e-3f) << p;
        joined += p;
    }
    EXPECT_EQ(joined, "Stompstompstomp");
    EXPECT_TRUE(Lines(*font, "", size, true, 100.f).empty());
}

TEST(TextLayout, AlignmentPlacesTheBlockInTheRectangle) {
    REQUIRE_FONT(font);
    const Rect rect{0.f, 0.f, 300.f, 100.f};
    struct Case {
        TextAnchor anchor;
        bool right, centred, top, middle;
    };
    const Case cases[] = {{TextAnchor::UpperLeft, false, false, true, false},
                          {TextAnchor::MiddleCenter, false, true, false, true},
                          {TextAnchor::LowerRight, true, false, false, false}};
    for (const Case& c : cases) {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        int glyphs = 0;
        const ui::TextBlock block = ui::LayoutText(*font, "Coins 042", 24.f, 1.f, c.anchor, false, rect,
                                                   [&](const Font::Glyph& g, float pen, float baseline) {
                                                       minX = std::min(minX, pen + g.x0 * 24.f);
                                                       maxX = std::max(maxX, pen + g.x1 * 24.f);
                                                       minY = std::min(minY, baseline + g.y0 * 24.f);
                                                       maxY = std::max(maxY, baseline + g.y1 * 24.f);
                                                       ++glyphs;
                                                   });
        EXPECT_EQ(glyphs, 8) << "the space draws nothing";
        EXPECT_EQ(block.lines, 1);
        if (c.right) EXPECT_NEAR(maxX, 300.f, 3.f);
        else if (c.centred) EXPECT_NEAR((minX + maxX) * 0.5f, 150.f, 3.f);
        else EXPECT_NEAR(minX, 0.f, 3.f);
        if (c.top) EXPECT_NEAR(maxY, 100.f, 6.f);
        else if (c.middle) EXPECT_NEAR((minY + maxY) * 0.5f, 50.f, 6.f);
        else EXPECT_NEAR(minY, 0.f, 8.f);
        EXPECT_GE(minY, -1.f);
        EXPECT_LE(maxY, 101.f);
    }
}

TEST(Font, MetricsAndFallbackGlyph) {
    REQUIRE_FONT(font);
    EXPECT_GT(font->ascent(), 0.5f);
    EXPECT_LT(font->descent(), 0.f);
    EXPECT_GT(font->lineHeight(), font->ascent() - font->descent() - 1e-3f);
    EXPECT_FALSE(font->glyph(' ').visible);
    EXPECT_TRUE(font->glyph('A').visible);
    // A codepoint the atlas lacks draws as '?'.
    EXPECT_EQ(font->glyph(0x1F600).index, font->glyph('?').index);
    // Malformed UTF-8 reads one replacement character a byte.
    const std::string bad = "a\xC3";
    size_t i = 1;
    EXPECT_EQ(DecodeUtf8(bad, i), 0xFFFDu);
    EXPECT_EQ(i, 2u);
}

// Glyphs get their distance field when a text first draws them, each in the place laid out for it.
TEST(Font, BakesAGlyphOnceIntoItsOwnPlace) {
    REQUIRE_FONT(font);
    const int w = font->atlasWidth();
    auto texel = [&](float u, float v) {
        const int x = std::clamp(static_cast<int>(u * static_cast<float>(w)), 0, w - 1);
        const int y = std::clamp(static_cast<int>(v * static_cast<float>(font->atlasHeight())), 0, font->atlasHeight() - 1);
        return font->atlas()[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    // The glyph's quad and its place in the atlas have the same size in texels.
    auto inside = [&](const Font::Glyph& g) {
        int most = 0;
        for (float fy = 0.1f; fy < 0.95f; fy += 0.05f)
            for (float fx = 0.1f; fx < 0.95f; fx += 0.05f)
                most = std::max<int>(most, texel(g.u0 + (g.u1 - g.u0) * fx, g.v0 + (g.v1 - g.v0) * fy));
        return most;
    };
    const Font::Glyph& w0 = font->glyph(0x2192);  // an arrow no other test draws
    EXPECT_NEAR((w0.u1 - w0.u0) * static_cast<float>(w), (w0.x1 - w0.x0) * 48.f, 1e-3f);
    const uint32_t before = font->atlasVersion();
    EXPECT_EQ(inside(w0), 0) << "not drawn yet";
    EXPECT_TRUE(font->Bake("\u2192"));
    EXPECT_EQ(font->atlasVersion(), before + 1);
    EXPECT_GE(inside(w0), 128) << "the field is inside the outline somewhere";
    // The padding round it is outside the outline.
    EXPECT_LT(texel(w0.u0 + 0.5f / static_cast<float>(w), (w0.v0 + w0.v1) * 0.5f), 128);
    EXPECT_FALSE(font->Bake("\u2192 \u2192"));
    EXPECT_EQ(font->atlasVersion(), before + 1);

    // Every glyph baked fills its own place and no other.
    std::string all;
    for (char c = 33; c < 127; ++c) all += c;
    font->Bake(all);
    for (char c = 33; c < 127; ++c) {
        const Font::Glyph& g = font->glyph(static_cast<uint32_t>(c));
        SCOPED_TRACE(std::string(1, c));
        ASSERT_TRUE(g.visible);
        EXPECT_GE(inside(g), 128);
        EXPECT_LT(texel(g.u0 + 0.5f / static_cast<float>(w), g.v0 + 0.5f / static_cast<float>(font->atlasHeight())), 128);
    }
}

// The baked fields kept in a file come back into a font loaded anew; a file that does not fit is not used.
TEST(Font, CacheOfBakedGlyphsComesBackAndOnlyWhenItFits) {
    REQUIRE_FONT(font);
    (void)font;
    std::string pattern = (std::filesystem::temp_directory_path() / "stride-font-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::filesystem::path cache = dir / "fonts" / "regular.sdf";
    std::string error;
    const auto first = Font::Load(Font::k_regularPath, error);
    ASSERT_TRUE(first) << error;
    first->Bake("Coins");
    ASSERT_TRUE(first->WriteCache(cache));

    const auto second = Font::Load(Font::k_regularPath, error);
    ASSERT_TRUE(second);
    const uint32_t before = second->atlasVersion();
    ASSERT_TRUE(second->ReadCache(cache));
    EXPECT_GT(second->atlasVersion(), before) << "what was read must reach the texture";
    EXPECT_EQ(second->atlas(), first->atlas());
    EXPECT_FALSE(second->Bake("Coins")) << "already baked";
    EXPECT_TRUE(second->Bake("x"));

    // Another font's cache, a cut file and a foreign one are all refused, leaving the font as it was.
    const auto bold = Font::Load(Font::k_boldPath, error);
    if (bold) {
        EXPECT_FALSE(bold->ReadCache(cache));
    }
    std::string bytes;
    ASSERT_TRUE(ReadFile(cache, bytes));
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    flipped[0] = 'X';
    std::string badFlag = bytes;
    badFlag[40] = 7;  // the first glyph place's flag, past the header
    const Case cases[] = {{"cut short", bytes.substr(0, bytes.size() - 1)}, {"longer", bytes + "x"},
                          {"another magic", flipped}, {"a flag that is neither 0 nor 1", badFlag}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileAtomic(cache, c.bytes));
        const auto fresh = Font::Load(Font::k_regularPath, error);
        ASSERT_TRUE(fresh);
        EXPECT_FALSE(fresh->ReadCache(cache));
        EXPECT_TRUE(fresh->Bake("C")) << "nothing was taken from the refused file";
    }
    EXPECT_FALSE(first->ReadCache(dir / "missing.sdf"));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The caches shipped in the asset folder fit the fonts and the bake settings, and hold every glyph: a
// first start draws any screen without baking. After a change to either, `stride fonts bake` renews them.
TEST(Font, ShippedCachesHoldEveryGlyph) {
    REQUIRE_FONT(font);
    (void)font;
    std::string every;
    for (uint32_t c = 32; c < 256; ++c) {
        if (c >= 127 && c < 160) continue;
        if (c < 0x80) every += static_cast<char>(c);
        else every += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    every += "\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026\u20AC\u2190\u2191\u2192\u2193\u2605\u2606"
             "\u2713\u2714\u2716\u2764\u25B2\u25B6\u25BC\u25C0\uFFFD";
    for (const char* path : {Font::k_regularPath, Font::k_boldPath}) {
        SCOPED_TRACE(path);
        std::string error;
        const auto shipped = Font::Load(path, error);
        ASSERT_TRUE(shipped) << error;
        ASSERT_TRUE(shipped->ReadCache(std::filesystem::path(STRIDE_DEFAULT_ASSET_DIR) / "fonts" / Font::CacheFileName(path)))
            << "the shipped cache does not fit: run `stride fonts bake`";
        EXPECT_FALSE(shipped->Bake(every)) << "a glyph is missing from the shipped cache";
        EXPECT_FALSE(shipped->BakeAll());

        // What was shipped is what baking gives.
        const auto baked = Font::Load(path, error);
        ASSERT_TRUE(baked);
        EXPECT_TRUE(baked->BakeAll());
        EXPECT_EQ(baked->atlas(), shipped->atlas());
    }
}

}  // namespace
