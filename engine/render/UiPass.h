#pragma once
// Draws UI canvases: world-space ones inside the 3D view (depth-tested), then screen-space ones over
// everything in sortingOrder. Each canvas is one vertex stream, drawn in as few calls as its sprites
// allow.

#include "engine/math/Matrix4x4.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/RectTransform.h"

#include <string>
#include <vector>

namespace engine {

class Canvas;
class Font;
class Image;
class Text;
class TextureCache;

class UiPass {
public:
    bool Init(std::string& error);
    void Release();
    // frame may be null (no camera): world canvases are then skipped.
    void DrawWorldCanvases(const RenderFrame& frame, TextureCache& textures);
    void DrawScreenCanvases(int width, int height, TextureCache& textures);

    int quadCount() const { return m_quads; }
    int drawCalls() const { return m_drawCalls; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t color[4];
        float mode, threshold;
    };
    struct Batch {
        GLuint sprite = 0;
        GLuint font = 0;
        GLint first = 0;
        GLsizei count = 0;
    };
    void Build(const Canvas& canvas, TextureCache& textures);
    void AddImage(const Image& image, const Rect& r, TextureCache& textures, float groupAlpha);
    void AddText(const Text& text, const Rect& r, float groupAlpha);
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t* color,
              float mode, float threshold, GLuint sprite, GLuint font);
    void Flush(const Matrix4x4& transform);
    GLuint FontTexture(const Font& font);

    GLuint m_program = 0, m_vao = 0, m_buffer = 0, m_clampSampler = 0;
    size_t m_capacity = 0;
    GLint m_transform = -1, m_sprite = -1, m_font = -1;
    GLuint m_fontTextures[2] = {0, 0};
    const Font* m_fontFor[2] = {nullptr, nullptr};
    uint32_t m_fontVersions[2] = {0, 0};  // atlas versions last uploaded
    GLuint m_white = 0;
    std::vector<Vertex> m_vertices;
    std::vector<Batch> m_batches;
    std::vector<Canvas*> m_sorted;
    int m_quads = 0;
    const Rect* m_clip = nullptr;  // the scroll view cutting the element being added
    int m_drawCalls = 0;
};

}  // namespace engine
