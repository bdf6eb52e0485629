/*
 * Keeps one GL texture per Texture instance and hands out its name on request. Get finds the entry
 * by instance id and runs Upload when the entry is new or its version differs, so an unchanged
 * texture costs one map lookup. Entries of dead textures stay until Collect is called, and Release
 * drops the rest together with the 1x1 white texture.
 */
#include "engine/render/TextureCache.h"

#include "engine/render/Texture.h"

#include <cstring>

namespace engine {

bool TextureCache::Init() {
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return m_white != 0;
}

void TextureCache::Release() {
    for (auto& [id, e] : m_entries) gl::DeleteTexture(e.id);
    m_entries.clear();
    gl::DeleteTexture(m_white);
}

void TextureCache::Upload(const Texture& t, Entry& e) {
    if (!e.id) glGenTextures(1, &e.id);
    e.version = t.version();
    const size_t row = static_cast<size_t>(t.width()) * 4;
    // Images are stored top row first; OpenGL puts the first row at v = 0, the bottom.
    m_flipped.resize(t.pixels().size());
    // With a height of 4, row 0 is copied to row 3 and row 3 to row 0.
    for (int y = 0; y < t.height(); ++y)
        std::memcpy(m_flipped.data() + static_cast<size_t>(t.height() - 1 - y) * row,
                    t.pixels().data() + static_cast<size_t>(y) * row, row);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, m_flipped.data());
    const bool bilinear = t.filterMode == TextureFilter::Bilinear;
    // The mipmapped minification filter below needs the whole chain, rebuilt from the new level 0
    // on each upload; nearest filtering reads level 0 only.
    if (bilinear) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, bilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, bilinear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = t.wrapMode == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

GLuint TextureCache::Get(const Texture& t) {
    if (t.width() <= 0 || t.height() <= 0) return 0;
    auto [it, inserted] = m_entries.try_emplace(t.instanceId());
    Entry& e = it->second;
    if (inserted) e.life = t.life();
    // Insertion is tested separately because a new entry starts at version 0, and the comparison
    // alone would miss a texture that is at version 0 too.
    if (inserted || e.version != t.version()) Upload(t, e);
    return e.id;
}

void TextureCache::Collect() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.life.alive()) {
            gl::DeleteTexture(it->second.id);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
