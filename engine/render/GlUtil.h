#pragma once
// Small helpers over raw OpenGL names. GL objects are deleted explicitly by the passes that own them
// (while the context is current), never by destructors that might run after the context is gone.

#include "engine/render/GlApi.h"

#include <string>

namespace engine::gl {

// A linked program, or 0 with the compiler's log in `error`. The sources are shader bodies: the
// context's preamble (version, precision) and then `defines` ("#define SOFT_SHADOWS 1\n...") are put in front of each.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
                    const std::string& defines = {});

inline void DeleteProgram(GLuint& p) { if (p) glDeleteProgram(p); p = 0; }
inline void DeleteBuffer(GLuint& b) { if (b) glDeleteBuffers(1, &b); b = 0; }
inline void DeleteVertexArray(GLuint& v) { if (v) glDeleteVertexArrays(1, &v); v = 0; }
inline void DeleteTexture(GLuint& t) { if (t) glDeleteTextures(1, &t); t = 0; }
inline void DeleteFramebuffer(GLuint& f) { if (f) glDeleteFramebuffers(1, &f); f = 0; }
inline void DeleteRenderbuffer(GLuint& r) { if (r) glDeleteRenderbuffers(1, &r); r = 0; }
inline void DeleteSampler(GLuint& s) { if (s) glDeleteSamplers(1, &s); s = 0; }

// Replaces a stream buffer's contents: a fresh store when it must grow, else an orphan-and-fill, so
// the driver never waits on the previous frame's draws.
void StreamUpload(GLenum target, GLuint buffer, size_t& capacityBytes, const void* data, size_t bytes);

// A column-major matrix as OpenGL takes it.
void SetMatrix(GLint location, const float* m);

}  // namespace engine::gl
