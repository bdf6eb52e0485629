#pragma once
// GPU copies of Texture assets, made on first use and refreshed when the pixels change. Entries of
// textures that no longer exist are dropped by Collect.

#include "engine/core/Object.h"
#include "engine/render/GlUtil.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Texture;

class TextureCache {
public:
    bool Init();
    void Release();
    // The GL name of the texture, uploading it if needed (0 for a texture without pixels).
    GLuint Get(const Texture& texture);
    GLuint white() const { return m_white; }
    void Collect();

private:
    struct Entry {
        GLuint id = 0;
        uint64_t version = 0;
        LifeHandle life;
    };
    void Upload(const Texture& texture, Entry& e);
    std::unordered_map<uint64_t, Entry> m_entries;  // by instance id, which is never reused
    std::vector<uint8_t> m_flipped;
    GLuint m_white = 0;
};

}  // namespace engine
