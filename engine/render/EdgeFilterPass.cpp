/*
 * Draws the scene's colour texture through a filter shader into the bound target; the program is
 * built at the first Draw, and Init must have made the vertex array before that.
 */
#include "engine/render/EdgeFilterPass.h"

#include "engine/core/Log.h"
#include "engine/render/Shaders.h"

namespace engine {

bool EdgeFilterPass::Init(std::string& error) {
    (void)error;
    glGenVertexArrays(1, &m_vao);
    return true;
}

bool EdgeFilterPass::Program() {
    if (!m_tried) {
        // Set before building, so that a failed build is not tried again at every draw; Release
        // clears it.
        m_tried = true;
        std::string error;
        m_program = gl::BuildProgram("edge filter", shaders::k_edgeFilterVertex, shaders::k_edgeFilterFragment, error);
        if (!m_program) Log::Error("Renderer: " + error + "; edges are not smoothed");
        else m_scene = glGetUniformLocation(m_program, "uScene");
    }
    return m_program != 0;
}

void EdgeFilterPass::Release() {
    gl::DeleteProgram(m_program);
    gl::DeleteVertexArray(m_vao);
    m_tried = false;
}

void EdgeFilterPass::Draw(GLuint sceneColor) {
    if (!Program()) return;
    glUseProgram(m_program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glUniform1i(m_scene, 0);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace engine
