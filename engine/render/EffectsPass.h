/*
 * Keeps the GL objects and the CPU-side lists with which two kinds of effect are drawn from a
 * RenderFrame. Each kind has its own program, vertex array, buffer, capacity and uniform
 * locations, so neither disturbs the other's. No destructor is declared: dropping the object frees
 * no GL name.
 */
#pragma once
// Particles (soft round sprites facing the camera) and trails (camera-facing ribbons), blended over
// the scene without writing depth.

#include "engine/render/GlUtil.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SkyUniforms.h"

#include <string>
#include <vector>

namespace engine {

class EffectsPass {
public:
    bool Init(std::string& error);
    void Release();
    void Draw(const RenderFrame& frame);

    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Counts runs of vertices, one entry of m_firsts each, not the vertices themselves.
    int trailCount() const { return static_cast<int>(m_firsts.size()); }

private:
    // Eight tightly packed floats, 32 bytes; TrailVertex has seven, 28 bytes.
    struct ParticleInstance {
        float position[3];
        float size;
        float color[4];
    };
    struct TrailVertex {
        float position[3];
        float color[4];
    };
    void DrawParticles(const RenderFrame& frame);
    void DrawTrails(const RenderFrame& frame);

    GLuint m_particleProgram = 0, m_trailProgram = 0;
    GLuint m_particleVao = 0, m_particleBuffer = 0, m_trailVao = 0, m_trailBuffer = 0;
    size_t m_particleCapacity = 0, m_trailCapacity = 0;
    struct Uniforms {
        GLint viewProj, right, up, cameraPos, fog;
        SkyUniforms sky;
        bool tried;  // the program was built (or found unbuildable)
    };
    bool Program(GLuint& id, Uniforms& u, const char* name, const char* vertex, const char* fragment);

    // The braces zero the locations and `tried`, which have no defaults of their own.
    Uniforms m_p{}, m_t{};
    std::vector<ParticleInstance> m_particles;
    std::vector<TrailVertex> m_trailVertices;
    std::vector<GLint> m_firsts;
    std::vector<GLsizei> m_counts;
};

}  // namespace engine
