#pragma once
// Stand-in for libepoxy in the browser build until the renderer has its WebGL2 path: WebGL2's OpenGL ES
// 3.0 API, plus the few desktop-only calls the renderer makes, so that the engine compiles and links.
// The page cannot draw the scene through it yet (the shaders are desktop GLSL, and the window asks for
// OpenGL 3.3); headless runs draw nothing and do not need it.

#include <GLES3/gl3.h>

#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif

#ifdef __cplusplus
extern "C" {
#endif
void glDrawBuffer(GLenum buffer);
void glMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawCount);
void glDrawElementsInstancedBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                       GLsizei instanceCount, GLint baseVertex);
// The context's version as major * 10 + minor: a WebGL2 context is OpenGL ES 3.0.
int epoxy_gl_version(void);
#ifdef __cplusplus
}
#endif
