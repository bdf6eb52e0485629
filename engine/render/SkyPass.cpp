/*
 * Draws the sky in at most two calls: an indexed dome of directions, then, if the sun has a size,
 * a square blended over it. Init builds both programs, looks up their uniforms and uploads the
 * dome once, so it must succeed before Draw; Release gives up the programs, arrays and buffers.
 * Draw takes its per-frame values from the RenderFrame and changes culling, blending and
 * depth-function state that whatever is drawn next inherits.
 */
#include "engine/render/SkyPass.h"

#include "engine/math/Mathf.h"
#include "engine/render/Shaders.h"

#include <cmath>
#include <vector>

namespace engine {

namespace {
// Elevations of the dome's rings in degrees: close together near the horizon, where the haze band and
// the gradient change fastest.
constexpr float k_rings[] = {-90, -40, -16, -6, 0, 6, 16, 40, 90};
constexpr int k_columns = 16;
// The sun's square reaches this many disc radii out, for the glow around the disc.
constexpr float k_glowReach = 6.f;
}  // namespace

bool SkyPass::Init(std::string& error) {
    m_domeProgram = gl::BuildProgram("sky", shaders::k_skyVertex, shaders::k_skyFragment, error);
    if (!m_domeProgram) return false;
    // Failure here returns before any buffer exists, but the dome program stays in its member
    // until Release.
    m_sunProgram = gl::BuildProgram("sun", shaders::k_sunVertex, shaders::k_sunFragment, error);
    if (!m_sunProgram) return false;
    m_domeViewProj = glGetUniformLocation(m_domeProgram, "uViewProj");
    m_domeCameraPos = glGetUniformLocation(m_domeProgram, "uCameraPos");
    m_sky.Locate(m_domeProgram);
    auto u = [this](const char* n) { return glGetUniformLocation(m_sunProgram, n); };
    // Filled by position, so this order must match the field order of the struct in the header.
    m_sun = {u("uViewProj"), u("uCameraPos"), u("uSunDir"), u("uRight"), u("uUp"), u("uSize"), u("uSunColor"), u("uDisc")};

    std::vector<float> directions;
    std::vector<uint32_t> indices;
    constexpr int rings = static_cast<int>(sizeof(k_rings) / sizeof(k_rings[0]));
    // Vertices are unit directions, not positions: 9 rings of 16 make 144. Elevation 0 in column 4
    // has azimuth 90 degrees and gives (1, 0, 0).
    for (int r = 0; r < rings; ++r) {
        const float elevation = k_rings[r] * Mathf::Deg2Rad;
        for (int c = 0; c < k_columns; ++c) {
            const float azimuth = 2.f * Mathf::PI * static_cast<float>(c) / k_columns;
            directions.insert(directions.end(), {std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                                                 std::cos(elevation) * std::cos(azimuth)});
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int c = 0; c < k_columns; ++c) {
            const uint32_t a = static_cast<uint32_t>(r * k_columns + c);
            // The modulo closes the ring without duplicate vertices: for r = 0, c = 15 the corners
            // are a = 15, b = 0, d = 31, e = 16.
            const uint32_t b = static_cast<uint32_t>(r * k_columns + (c + 1) % k_columns);
            const uint32_t d = a + k_columns, e = b + k_columns;
            indices.insert(indices.end(), {a, b, e, a, e, d});
        }
    m_indexCount = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &m_vao);
    glGenVertexArrays(1, &m_emptyVao);
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(directions.size() * sizeof(float)), directions.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to be made while m_vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

void SkyPass::Release() {
    gl::DeleteProgram(m_domeProgram);
    gl::DeleteProgram(m_sunProgram);
    gl::DeleteVertexArray(m_vao);
    gl::DeleteVertexArray(m_emptyVao);
    gl::DeleteBuffer(m_vertexBuffer);
    gl::DeleteBuffer(m_indexBuffer);
}

void SkyPass::Draw(const RenderFrame& f) {
    m_drawCalls = 0;
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Sky fragments lie on the far plane, equal to a depth buffer cleared to 1; GL_LESS would
    // reject them.
    glDepthFunc(GL_LEQUAL);
    glUseProgram(m_domeProgram);
    gl::SetMatrix(m_domeViewProj, f.viewProj.m);
    glUniform3f(m_domeCameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    m_sky.Set(f);
    glBindVertexArray(m_vao);
    glDrawElements(GL_TRIANGLES, m_indexCount, GL_UNSIGNED_INT, nullptr);
    ++m_drawCalls;

    const float size = Mathf::Clamp(f.env.sunSize, 0.f, 10.f);
    if (size > 0.f) {
        // Within about 8 degrees of vertical, world up is nearly parallel to the sun and the cross
        // product shrinks towards zero, so forward serves as the reference there.
        const Vector3 sun = f.lightDirection;
        // The square faces the camera from the sun's direction, upright where it can be.
        Vector3 right = Vector3::Cross(Mathf::Abs(sun.y) > 0.99f ? Vector3::forward() : Vector3::up(), sun).normalized();
        const Vector3 up = Vector3::Cross(sun, right);
        glEnable(GL_BLEND);
        // Adds the square to the dome's colour, so the dome has to be drawn first and black output
        // leaves it unchanged.
        glBlendFunc(GL_ONE, GL_ONE);
        glUseProgram(m_sunProgram);
        gl::SetMatrix(m_sun.viewProj, f.viewProj.m);
        glUniform3f(m_sun.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
        glUniform3f(m_sun.sunDir, sun.x, sun.y, sun.z);
        glUniform3f(m_sun.right, right.x, right.y, right.z);
        glUniform3f(m_sun.up, up.x, up.y, up.z);
        // The clamp keeps the tangent finite: size 10 gives 60 degrees and about 1.73, while 15
        // would reach 90 degrees.
        glUniform1f(m_sun.size, std::tan(size * k_glowReach * Mathf::Deg2Rad));
        glUniform3f(m_sun.sunColor, f.sunGlow.x, f.sunGlow.y, f.sunGlow.z);
        glUniform1f(m_sun.disc, 1.f / k_glowReach);
        glBindVertexArray(m_emptyVao);
        // No vertex attributes feed these four corners, yet a core profile still needs a vertex
        // array bound.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++m_drawCalls;
        glDisable(GL_BLEND);
    }
    glDepthFunc(GL_LESS);
}

}  // namespace engine
