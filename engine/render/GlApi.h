#pragma once
// The GL of both builds: OpenGL 3.3 core on the desktop (through libepoxy) and OpenGL ES 3.0 in the
// browser (WebGL2). The renderer draws with what the two share. The few desktop features ES lacks are
// reached only through the functions here, which do nothing where the context has no such thing;
// callers look at the capabilities and take the way that works on both instead.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace engine::gl {

struct Capabilities {
    bool es = false;           // OpenGL ES: shaders say "#version 300 es" and declare their precision
    bool depthClamp = false;   // GL_DEPTH_CLAMP
    bool polygonLines = false; // triangles drawn as their outlines (glPolygonMode)
    bool copyImage = false;    // glCopyImageSubData
    bool softwareWebGl = false; // a browser drawing WebGL without a graphics processor
};

// Reads the current context's version and features; "" when it can run the renderer, else why not.
std::string DetectContext();
// What DetectContext found (all false before it ran).
const Capabilities& capabilities();

// The first lines of every shader: the version and, on ES, the default precisions.
const char* ShaderPreamble();

// No-ops where the capability is missing.
void SetDepthClamp(bool on);
// Triangles as outlines, pulled towards the camera by glPolygonOffset(factor, units).
void SetPolygonLines(bool on, float factor = 0.f, float units = 0.f);
void CopyRenderbufferToTexture(GLuint renderbuffer, GLuint texture, int width, int height);

}  // namespace engine::gl
