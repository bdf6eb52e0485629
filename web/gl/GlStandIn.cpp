#include <epoxy/gl.h>

#include <link.h>

extern "C" {

void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }

void glMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawCount) {
    for (GLsizei i = 0; i < drawCount; ++i) glDrawArrays(mode, first[i], count[i]);
}

// OpenGL ES 3.0 cannot offset the indices by a base vertex; only draws that need none are made.
void glDrawElementsInstancedBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                       GLsizei instanceCount, GLint baseVertex) {
    if (baseVertex == 0) glDrawElementsInstanced(mode, count, type, indices, instanceCount);
}

int epoxy_gl_version(void) { return 30; }

// The window keeps the desktop's GL driver loaded by walking the loaded libraries; a page has none, and
// emscripten's C library declares the walk without providing it.
int dl_iterate_phdr(int (*)(struct dl_phdr_info*, size_t, void*), void*) { return 0; }

}  // extern "C"
