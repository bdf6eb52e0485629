#pragma once
// The post pass of high quality: smooths stair-stepped edges of the drawn scene (see
// k_edgeFilterFragment), reading the scene's colour texture and writing the target bound at the call.

#include "engine/render/GlUtil.h"

#include <string>

namespace engine {

class EdgeFilterPass {
public:
    bool Init(std::string& error);
    void Release();
    // Covers the whole viewport; expects depth testing, blending and culling off.
    void Draw(GLuint sceneColor);

private:
    // Built at the first draw; false (said once in the log) when it cannot be.
    bool Program();

    GLuint m_program = 0, m_vao = 0;
    GLint m_scene = -1;
    bool m_tried = false;
};

}  // namespace engine
