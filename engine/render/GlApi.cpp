/*
 * Finds out what the current GL context can do and hides the differences between desktop GL and
 * WebGL 2. DetectContext fills one shared record, which the other functions read, so it has to run
 * before shaders are built or a feature is switched.
 */
#include "engine/render/GlApi.h"

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The renderer's real name when the browser tells it (WebGL masks it as its own otherwise).
EM_JS(int, stride_webgl_in_software, (), {
    try {
        // GLctx is Emscripten's current context; typeof avoids an exception where it is not
        // declared.
        var gl = (typeof GLctx !== 'undefined') ? GLctx : null;
        if (!gl) return 0;
        var info = gl.getExtension('WEBGL_debug_renderer_info');
        var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
        // Matches the names of common software rasterisers, in any case.
        return /swiftshader|llvmpipe|softpipe|software/i.test(name) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
#endif

namespace engine::gl {

namespace {
// All false until DetectContext runs, so the optional features stay off.
Capabilities g_capabilities;

// GLSL wants #version ahead of everything but blanks and comments, so the preamble must come first
// in the source.
constexpr const char* k_corePreamble = "#version 330 core\n";
// Highp everywhere: positions, depths and the text's distance field all need it, and a software
// rasteriser gains nothing from less.
constexpr const char* k_esPreamble =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";
}  // namespace

std::string DetectContext() {
    // Starts afresh, so a refused context leaves nothing from an earlier one.
    g_capabilities = Capabilities{};
#ifdef __EMSCRIPTEN__
    // WebGL2 is OpenGL ES 3.0 and nothing from the desktop list.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strstr(version, "OpenGL ES 3") == nullptr)
        return std::string("WebGL 2 is needed, the browser offers ") + (version ? version : "no WebGL");
    g_capabilities.es = true;
    g_capabilities.softwareWebGl = stride_webgl_in_software() != 0;
    return {};
#else
    const int version = epoxy_gl_version();
    // The version is major * 10 + minor: 32 is reported as "OpenGL 3.2".
    if (version < 33)
        return "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
               " is below the 3.3 this game needs";
    g_capabilities.depthClamp = true;
    g_capabilities.polygonLines = true;
    // Core since 4.3; older contexts may have it as an extension.
    g_capabilities.copyImage = version >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    return {};
#endif
}

const Capabilities& capabilities() { return g_capabilities; }

const char* ShaderPreamble() { return g_capabilities.es ? k_esPreamble : k_corePreamble; }

void SetDepthClamp(bool on) {
#ifdef GL_DEPTH_CLAMP
    if (!g_capabilities.depthClamp) return;
    if (on) glEnable(GL_DEPTH_CLAMP);
    else glDisable(GL_DEPTH_CLAMP);
#else
    (void)on;
#endif
}

void SetPolygonLines(bool on, float factor, float units) {
#ifdef GL_POLYGON_OFFSET_LINE
    if (!g_capabilities.polygonLines) return;
    if (on) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(factor, units);
    } else {
        // Undoes both switches, so that later passes get filled triangles again.
        glDisable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
#else
    (void)on, (void)factor, (void)units;
#endif
}

void CopyRenderbufferToTexture(GLuint renderbuffer, GLuint texture, int width, int height) {
#ifndef __EMSCRIPTEN__
    // Nothing is copied here, so the caller must check copyImage and have another way.
    if (!g_capabilities.copyImage) return;
    glCopyImageSubData(renderbuffer, GL_RENDERBUFFER, 0, 0, 0, 0, texture, GL_TEXTURE_2D, 0, 0, 0, 0, width, height, 1);
#else
    (void)renderbuffer, (void)texture, (void)width, (void)height;
#endif
}

}  // namespace engine::gl
