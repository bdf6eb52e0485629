/*
 * Turns canvases into textured quads and draws them. For each canvas, Build walks the elements,
 * AddImage and AddText reduce them to quads, and Quad clips these, appends vertices and extends or
 * starts a batch; Flush then uploads the vertices and issues one draw call per batch. The vertex
 * and batch lists are shared by all canvases, so each must be flushed before the next Build.
 * DrawWorldCanvases resets the counters that both draw methods add to, so it has to run first for
 * the counts to cover both.
 */
#include "engine/render/UiPass.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>

namespace engine {

namespace {
void ToBytes(Color c, uint8_t* out) {
    out[0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255.f + 0.5f);
    out[1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255.f + 0.5f);
    out[2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255.f + 0.5f);
    out[3] = static_cast<uint8_t>(Mathf::Clamp01(c.a) * 255.f + 0.5f);
}
}  // namespace

bool UiPass::Init(std::string& error) {
    m_program = gl::BuildProgram("ui", shaders::k_uiVertex, shaders::k_uiFragment, error);
    if (!m_program) return false;
    m_transform = glGetUniformLocation(m_program, "uTransform");
    m_sprite = glGetUniformLocation(m_program, "uSprite");
    m_font = glGetUniformLocation(m_program, "uFont");
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_buffer);
    // The vertex array remembers the buffer bound at each glVertexAttribPointer call, so m_buffer
    // must be bound while the attributes are described. Locations 0 to 3 have to match the inputs
    // of the vertex shader.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    // Reads mode and threshold as one two-component attribute, which relies on them being adjacent
    // in Vertex.
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, mode)));
    glBindVertexArray(0);
    // Sprites are cut at their edges (fill amounts): no wrapping in from the other side.
    glGenSamplers(1, &m_clampSampler);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

void UiPass::Release() {
    gl::DeleteProgram(m_program);
    gl::DeleteVertexArray(m_vao);
    gl::DeleteBuffer(m_buffer);
    gl::DeleteSampler(m_clampSampler);
    for (GLuint& t : m_fontTextures) gl::DeleteTexture(t);
    // Forgetting the fonts makes FontTexture create new textures after another Init instead of
    // returning deleted names.
    m_fontFor[0] = m_fontFor[1] = nullptr;
    m_capacity = 0;
}

// Returns the atlas texture for a font, matched by address, creating it on first use. The version
// comparison decides whether the whole atlas is sent again, so AddText bakes its glyphs before
// calling this.
GLuint UiPass::FontTexture(const Font& font) {
    for (int i = 0; i < 2; ++i) {
        if (m_fontFor[i] != &font) continue;
        // Glyphs baked since the last upload.
        if (m_fontVersions[i] != font.atlasVersion()) {
            m_fontVersions[i] = font.atlasVersion();
            glBindTexture(GL_TEXTURE_2D, m_fontTextures[i]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, font.atlasWidth(), font.atlasHeight(), GL_RED, GL_UNSIGNED_BYTE,
                            font.atlas().data());
        }
        return m_fontTextures[i];
    }
    const int slot = m_fontFor[0] ? 1 : 0;
    m_fontFor[slot] = &font;
    m_fontVersions[slot] = font.atlasVersion();
    GLuint& t = m_fontTextures[slot];
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Atlas rows hold one byte per pixel; the default alignment of 4 would misread widths that are
    // not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE, font.atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Adds one rectangle as two triangles, clipped to m_clip when that is set. A sprite or font of 0
// means the quad does not use that texture. mode and threshold travel with the vertices rather
// than as uniforms, so images (mode 0) and text (mode 1) can share a draw call.
void UiPass::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t* c,
                  float mode, float threshold, GLuint sprite, GLuint font) {
    if (m_clip) {
        // Cut at the scroll view's edges; the texture coordinates follow the cut linearly.
        const float cx0 = m_clip->x, cy0 = m_clip->y, cx1 = m_clip->x + m_clip->width, cy1 = m_clip->y + m_clip->height;
        const float lx = Mathf::Min(x0, x1), hx = Mathf::Max(x0, x1), ly = Mathf::Min(y0, y1), hy = Mathf::Max(y0, y1);
        // A quad wholly outside, or only touching an edge, is dropped before it can open a batch.
        if (hx <= cx0 || lx >= cx1 || hy <= cy0 || ly >= cy1) return;
        // Moves both ends of one axis into lo..hi. For a = 0, b = 10 with texture coordinates 0..1
        // and a range of 5..20, t0 is 0.5 and t1 clamps to 1, giving 5..10 and 0.5..1. A reversed
        // span (b < a) swaps the limits, so its direction survives.
        const auto cut = [](float& a, float& b, float& ua, float& ub, float lo, float hi) {
            const float span = b - a;
            if (span == 0.f) return;
            const float t0 = Mathf::Clamp01(((span > 0.f ? lo : hi) - a) / span);
            const float t1 = Mathf::Clamp01(((span > 0.f ? hi : lo) - a) / span);
            const float na = a + span * t0, nb = a + span * t1, du = ub - ua;
            const float nua = ua + du * t0, nub = ua + du * t1;
            a = na;
            b = nb;
            ua = nua;
            ub = nub;
        };
        cut(x0, x1, u0, u1, cx0, cx1);
        cut(y0, y1, v0, v1, cy0, cy1);
    }
    Batch* b = m_batches.empty() ? nullptr : &m_batches.back();
    // Only the last batch can grow, which keeps the painting order. It accepts a quad if each
    // texture matches or is unset on either side: sprite A, then text in font F, then A again make
    // one batch, while a following sprite B starts another.
    const bool fits = b && (!sprite || !b->sprite || b->sprite == sprite) && (!font || !b->font || b->font == font);
    if (!fits) {
        m_batches.push_back({0, 0, static_cast<GLint>(m_vertices.size()), 0});
        b = &m_batches.back();
    }
    if (sprite) b->sprite = sprite;
    if (font) b->font = font;
    const Vertex q[4] = {{x0, y0, u0, v0, {c[0], c[1], c[2], c[3]}, mode, threshold},
                         {x1, y0, u1, v0, {c[0], c[1], c[2], c[3]}, mode, threshold},
                         {x1, y1, u1, v1, {c[0], c[1], c[2], c[3]}, mode, threshold},
                         {x0, y1, u0, v1, {c[0], c[1], c[2], c[3]}, mode, threshold}};
    for (int i : {0, 1, 2, 0, 2, 3}) m_vertices.push_back(q[i]);
    b->count += 6;
    ++m_quads;
}

void UiPass::AddImage(const Image& image, const Rect& r, TextureCache& textures, float groupAlpha) {
    Color color = image.color;
    color.a *= groupAlpha;
    const Button* button = image.GetComponent<Button>();
    if (button && button->isActiveAndEnabled()) color *= button->tint();
    const float fill = Mathf::Clamp01(image.fillAmount);
    if (color.a <= 0.f || fill <= 0.f || r.width == 0.f || r.height == 0.f) return;
    uint8_t c[4];
    ToBytes(color, c);
    // An image without a usable sprite takes the white texture rather than 0: with 0 it could join
    // a batch of another sprite and be painted with that picture.
    GLuint sprite = m_white;
    if (const Texture* t = image.sprite.get())
        if (GLuint id = textures.Get(*t)) sprite = id;
    // The u range shrinks with the quad, so a partly filled image is cut, not squeezed. At fill
    // 0.25 and width 100, Left covers the first 25 units with u 0..0.25; the other origin covers
    // the last 25 with u 0.75..1.
    float x0 = r.x, x1 = r.x + r.width, u0 = 0.f, u1 = 1.f;
    if (image.fillOrigin == FillOrigin::Left) {
        x1 = r.x + r.width * fill;
        u1 = fill;
    } else {
        x0 = r.x + r.width * (1.f - fill);
        u0 = 1.f - fill;
    }
    Quad(x0, r.y, x1, r.y + r.height, u0, 0.f, u1, 1.f, c, 0.f, 0.f, sprite, 0);
    // The keyboard and gamepad selection: a frame around the selected button.
    const EventSystem* events = EventSystem::current();
    if (button && events && events->selected() == button && button->IsNavigable()) {
        // The frame is 6% of the shorter side but at least 3 units: 200x40 gives 2.4, raised to 3,
        // and 200x100 gives 6.
        const float w = Mathf::Max(3.f, Mathf::Min(r.width, r.height) * 0.06f);
        uint8_t f[4];
        ToBytes(Color{1.f, 0.86f, 0.25f, groupAlpha}, f);
        // The first two strips include the corners and the side strips stop short of them, so a
        // translucent frame is not blended twice there.
        Quad(r.x - w, r.y - w, r.x + r.width + w, r.y, 0.f, 0.f, 1.f, 1.f, f, 0.f, 0.f, m_white, 0);
        Quad(r.x - w, r.y + r.height, r.x + r.width + w, r.y + r.height + w, 0.f, 0.f, 1.f, 1.f, f, 0.f, 0.f, m_white, 0);
        Quad(r.x - w, r.y, r.x, r.y + r.height, 0.f, 0.f, 1.f, 1.f, f, 0.f, 0.f, m_white, 0);
        Quad(r.x + r.width, r.y, r.x + r.width + w, r.y + r.height, 0.f, 0.f, 1.f, 1.f, f, 0.f, 0.f, m_white, 0);
    }
}

void UiPass::AddText(const Text& source, const Rect& r, float groupAlpha) {
    if (source.text.empty() || source.color.a * groupAlpha <= 0.f || source.fontSize <= 0.f) return;
    struct Faded {
        const std::string& text;
        float fontSize, lineSpacing;
        TextAnchor alignment;
        bool wrap;
        FontStyle fontStyle;
        float outlineWidth;
        Color outlineColor, color;
    } text{source.text, source.fontSize, source.lineSpacing, source.alignment, source.wrap, source.fontStyle,
           source.outlineWidth, source.outlineColor,
           Color{source.color.r, source.color.g, source.color.b, source.color.a * groupAlpha}};
    const Font* font = Font::Get(text.fontStyle);
    if (!font) return;
    font->Bake(text.text);
    const GLuint atlas = FontTexture(*font);
    const float size = text.fontSize;
    // The field's edge sits at 128/255; an outline moves the threshold outwards by its width.
    constexpr float k_edge = 128.f / 255.f;
    // Each call lays out the whole string and adds one quad per glyph, its box scaled by the font
    // size. The v coordinates are passed swapped: the y0 edge gets g.v1.
    auto emitWith = [&](const uint8_t* c, float threshold) {
        ui::LayoutText(*font, text.text, size, text.lineSpacing, text.alignment, text.wrap, r,
                       [&](const Font::Glyph& g, float pen, float baseline) {
                           Quad(pen + g.x0 * size, baseline + g.y0 * size, pen + g.x1 * size, baseline + g.y1 * size,
                                g.u0, g.v1, g.u1, g.v0, c, 1.f, threshold, 0, atlas);
                       });
    };
    // The outline goes in first as a complete pass, so the fill of a glyph is painted over the
    // outlines of its neighbours. Its alpha is multiplied by the text's, so both fade together.
    if (text.outlineWidth > 0.f && text.outlineColor.a > 0.f) {
        uint8_t oc[4];
        ToBytes(Color{text.outlineColor.r, text.outlineColor.g, text.outlineColor.b, text.outlineColor.a * text.color.a}, oc);
        // With width 2 and spread 8 the threshold is 0.502 * 0.75 = 0.376. The floor of 0.04 takes
        // over as the width nears the spread, where the formula would reach 0 and then go
        // negative.
        const float threshold = Mathf::Max(k_edge * (1.f - text.outlineWidth / font->spread()), 0.04f);
        emitWith(oc, threshold);
    }
    uint8_t c[4];
    ToBytes(text.color, c);
    emitWith(c, k_edge);
}

void UiPass::Build(const Canvas& canvas, TextureCache& textures) {
    m_vertices.clear();
    m_batches.clear();
    m_white = textures.white();
    ui::VisitCanvas(canvas, [&](SceneObject& o, const Rect& r, const Rect* clip) {
        m_clip = clip;
        float alpha = -1.f;  // looked up once per object that draws
        for (auto& c : o.components()) {
            Component* comp = c.get();
            if (!comp->isActiveAndEnabled()) continue;
            auto* image = dynamic_cast<Image*>(comp);
            auto* text = image ? nullptr : dynamic_cast<Text*>(comp);
            if (!image && !text) continue;
            if (alpha < 0.f) alpha = CanvasGroup::GroupAlpha(o);
            // The object's components share this alpha, so the remaining ones would be invisible
            // too.
            if (alpha <= 0.f) break;
            if (image) AddImage(*image, r, textures, alpha);
            else AddText(*text, r, alpha);
        }
    });
    m_clip = nullptr;
}

void UiPass::Flush(const Matrix4x4& transform) {
    if (m_vertices.empty()) return;
    gl::StreamUpload(GL_ARRAY_BUFFER, m_buffer, m_capacity, m_vertices.data(), m_vertices.size() * sizeof(Vertex));
    glUseProgram(m_program);
    gl::SetMatrix(m_transform, transform.m);
    glUniform1i(m_sprite, 0);
    glUniform1i(m_font, 1);
    glBindVertexArray(m_vao);
    // A sampler object overrides the texture's own filter and wrap settings on its unit, so
    // sprites set to repeat are clamped here too. It is unbound after the loop because other draws
    // on unit 0 would inherit it.
    glBindSampler(0, m_clampSampler);
    for (const Batch& b : m_batches) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.sprite ? b.sprite : m_white);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.font ? b.font : m_white);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++m_drawCalls;
    }
    glBindSampler(0, 0);
    // Texture uploads bind without choosing a unit, so unit 0 is made active again for the next
    // Build.
    glActiveTexture(GL_TEXTURE0);
}

void UiPass::DrawWorldCanvases(const RenderFrame& f, TextureCache& textures) {
    m_quads = 0;
    m_drawCalls = 0;
    bool any = false;
    for (Canvas* c : Canvas::enabledCanvases()) {
        if (!c->isActiveAndEnabled() || c->renderMode != RenderMode::WorldSpace || !c->isRootCanvas()) continue;
        // State is touched only when a canvas qualifies. Testing depth lets nearer scene geometry
        // hide the canvas, while leaving depth unwritten keeps overlapping elements in its plane
        // from rejecting each other; culling is off so it shows from behind.
        if (!any) {
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            any = true;
        }
        Build(*c, textures);
        Flush(f.viewProj * c->transform().localToWorldMatrix());
    }
}

void UiPass::DrawScreenCanvases(int width, int height, TextureCache& textures) {
    (void)width;
    (void)height;
    m_sorted.clear();
    for (Canvas* c : Canvas::enabledCanvases())
        if (c->isActiveAndEnabled() && c->renderMode == RenderMode::ScreenSpaceOverlay && c->isRootCanvas()) m_sorted.push_back(c);
    if (m_sorted.empty()) return;
    // Insertion sort: stable (equal orders keep enable order) and, unlike std::stable_sort, allocation-free.
    for (size_t i = 1; i < m_sorted.size(); ++i)
        for (size_t j = i; j > 0 && m_sorted[j - 1]->sortingOrder > m_sorted[j]->sortingOrder; --j)
            std::swap(m_sorted[j - 1], m_sorted[j]);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (Canvas* c : m_sorted) {
        Build(*c, textures);
        const Rect r = c->rect();
        // Maps the canvas's own rectangle onto the whole viewport: a rect from x = -640 with width
        // 1280 puts -640 at the left edge and 640 at the right, whatever the size in pixels.
        Flush(Matrix4x4::Ortho(r.x, r.x + r.width, r.y, r.y + r.height, -1.f, 1.f));
    }
}

}  // namespace engine
