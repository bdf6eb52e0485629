#include "engine/render/EdgeFilterPass.h"

#include "engine/render/Shaders.h"

namespace engine {

bool EdgeFilterPass::Init(std::string& error) {
    m_program = gl::BuildProgram("edge filter", shaders::k_edgeFilterVertex, shaders::k_edgeFilterFragment, error);
    if (!m_program) return false;
    m_scene = glGetUniformLocation(m_program, "uScene");
    glGenVertexArrays(1, &m_vao);
    return true;
}

void EdgeFilterPass::Release() {
    gl::DeleteProgram(m_program);
    gl::DeleteVertexArray(m_vao);
}

void EdgeFilterPass::Draw(GLuint sceneColor) {
    glUseProgram(m_program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glUniform1i(m_scene, 0);
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace engine
