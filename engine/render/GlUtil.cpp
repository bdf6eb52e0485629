/*
 * Compiles and links shader programs and refills buffers that change often. BuildProgram runs both
 * stages through Compile, and each way out on failure deletes what was made so far, leaving the
 * caller a 0 and a message.
 */
#include "engine/render/GlUtil.h"

#include <vector>

namespace engine::gl {

namespace {
GLuint Compile(GLenum type, const char* source, const std::string& defines, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* parts[3] = {ShaderPreamble(), defines.c_str(), source};
    // Null lengths mean that each part ends at its terminating zero.
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // At least one zeroed byte, so an empty log still reads as an empty string.
        std::vector<char> text(static_cast<size_t>(n > 1 ? n : 1));
        glGetShaderInfoLog(s, n, nullptr, text.data());
        log = text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
                    const std::string& defines) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, defines, log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return 0;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, defines, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> text(static_cast<size_t>(n > 1 ? n : 1));
        glGetProgramInfoLog(p, n, nullptr, text.data());
        error = std::string(name) + " program: " + text.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void StreamUpload(GLenum target, GLuint buffer, size_t& capacityBytes, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    // Grows by half as much again: 1000 bytes reserve 1500, so 1400 later needs no growth. It
    // never shrinks.
    if (bytes > capacityBytes) capacityBytes = bytes + bytes / 2;
    // Sized by the capacity, not by `bytes`, so the store keeps its size from frame to frame.
    glBufferData(target, static_cast<GLsizeiptr>(capacityBytes), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void SetMatrix(GLint location, const float* m) { glUniformMatrix4fv(location, 1, GL_FALSE, m); }

}  // namespace engine::gl
