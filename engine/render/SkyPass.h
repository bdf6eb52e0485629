#pragma once
// The sky behind everything: a dome of directions around the camera coloured per vertex (the gradient,
// the sun's broad glow and the horizon haze change slowly enough for that), and the sun's disc on a
// small square of its own. Drawn after the opaque surfaces on the far plane, so only the pixels left
// uncovered pay for it, and each of those only for an interpolated colour.

#include "engine/render/GlUtil.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/SkyUniforms.h"

#include <string>

namespace engine {

class SkyPass {
public:
    bool Init(std::string& error);
    void Release();
    // Expects depth testing on, depth writes off; leaves blending off.
    void Draw(const RenderFrame& frame);

    int drawCalls() const { return m_drawCalls; }

private:
    GLuint m_domeProgram = 0, m_sunProgram = 0;
    GLuint m_vao = 0, m_vertexBuffer = 0, m_indexBuffer = 0, m_emptyVao = 0;
    GLsizei m_indexCount = 0;
    GLint m_domeViewProj = -1, m_domeCameraPos = -1;
    SkyUniforms m_sky;
    struct {
        GLint viewProj, cameraPos, sunDir, right, up, size, sunColor, disc;
    } m_sun{};
    int m_drawCalls = 0;
};

}  // namespace engine
