// libepoxy opened at the first GL call, not at start-up (see LazyLibrary.h): a headless run never draws,
// and binding libepoxy's thousands of exported pointers was about a fifth of such a run's start.
//
// Each `epoxy_glX` pointer the engine calls through is defined here, starting at a stand-in. Its first call
// goes through libepoxy's own pointer, which resolves the function against the current context as libepoxy
// always does; from then on ours holds what libepoxy resolved, so later calls cost what they did before. The
// list holds the common GL 3.3 functions, more than the engine calls; one it starts to use that is not here
// is added (the link says so when one is missing).

#ifndef __EMSCRIPTEN__

#include "engine/core/Log.h"
#include "engine/render/LazyLibrary.h"

// Ours stay out of the dynamic symbol table even where a program exports its symbols (the benchmarks):
// libepoxy's own references to its pointers must not bind to these stand-ins, which call through them.
#pragma GCC visibility push(hidden)
#include <epoxy/gl.h>
#pragma GCC visibility pop

#include <string>
#include <type_traits>

namespace engine {

// Gives the one LazyLibrary that every lookup in this file goes through. Being a local static it
// is constructed at the first call, so it is ready even for a GL call made while other globals are
// still being set up. LazyLibrary never closes its handle, so the function addresses copied out of
// the library stay valid until the process ends.
LazyLibrary& EpoxyLibrary() {
    // The versioned runtime name, which a machine has without the development package; the plain
    // .so link usually comes only with that package.
    static LazyLibrary library("libepoxy.so.0");
    return library;
}

namespace {

// Said once: without the library nothing draws, and every call would say it again.
void SayMissing() {
    // Set at the first failure and never cleared. The message takes LazyLibrary's latest error
    // text, so it names either the library that would not open or the first symbol found missing.
    static bool said = false;
    if (said) return;
    said = true;
    Log::Error(std::string("No GL: ") + EpoxyLibrary().error());
}

template <typename Fn>
struct LazyEpoxyPointer;

// Takes a function pointer type apart into its result R and arguments A, so that First can have
// exactly the signature of the GL function it stands in for. A caller cannot tell the two apart.
template <typename R, typename... A>
struct LazyEpoxyPointer<R (*)(A...)> {
    // `ours` is a template argument, so each pointer gets its own First that knows at compile time
    // which variable to overwrite. glEnable and glDisable have the same signature, and without
    // this they would share one function with no way to tell which was called. Name carries the
    // symbol's text as a type, since a string literal cannot be a template argument. The first
    // call of each function needs a current context, because that is when libepoxy resolves it.
    template <R (**ours)(A...), typename Name>
    static R First(A... args) {
        // The exported symbol is a pointer variable, not a function, so what Find gives is the
        // address of that variable: a pointer to a function pointer, hence the two stars.
        auto* theirs = static_cast<R (**)(A...)>(EpoxyLibrary().Find(Name::value));
        if (!theirs) {
            SayMissing();
            // A call that gives a value gives zero or null: glCreateShader returns 0, glGetString
            // returns null. Output parameters are not written, so a caller that reads one must set
            // it first, as Compile in GlUtil.cpp does with `ok = 0`.
            if constexpr (!std::is_void_v<R>) return R{};
            else return;
        }
        // The order matters in both branches. Until it has been called, libepoxy's pointer leads
        // to its own resolver, and that call is what replaces it with the driver's function.
        // Copied before the call, `ours` would hold the resolver for good and every later call
        // would pass through it.
        if constexpr (std::is_void_v<R>) {
            (*theirs)(args...);
            *ours = *theirs;
        } else {
            // The result is held so that the pointer can be replaced between the call and the
            // return.
            R result = (*theirs)(args...);
            *ours = *theirs;
            return result;
        }
    }
};

}  // namespace
}  // namespace engine

// Defines one pointer at global scope, where epoxy/gl.h declares it, and starts it at its own
// First. The type comes from that declaration through decltype, so no signature is written here
// twice. The name##_Name struct turns the token into text: epoxy_glClear gives epoxy_glClear_Name
// with the value "epoxy_glClear", which is what Find looks up. The initial value is the address of
// a function, a constant, so the pointer is set before any code runs. The expansion ends in its
// own semicolon, so the uses below have none.
#define STRIDE_EPOXY_POINTER(name)                                     \
    namespace {                                                        \
    struct name##_Name {                                               \
        static constexpr const char* value = #name;                    \
    };                                                                 \
    }                                                                  \
    decltype(name) name = &engine::LazyEpoxyPointer<decltype(name)>::First<&name, name##_Name>;

// In libepoxy this is a real function, not a pointer variable, so Find's result is cast straight
// to a function pointer and called. The result is major * 10 + minor of the current context, 33
// for OpenGL 3.3.
extern "C" int epoxy_gl_version(void) {
    // Looked up once. Unlike in First, a null is remembered too, so a failed lookup is not
    // repeated; the version itself is asked for again at each call.
    static const auto fn = reinterpret_cast<int (*)(void)>(engine::EpoxyLibrary().Find("epoxy_gl_version"));
    if (!fn) {
        engine::SayMissing();
        // Zero is below any real version, so DetectContext refuses the context instead of going on
        // without GL.
        return 0;
    }
    return fn();
}

// Gives false, with no message, when the function cannot be found, so a caller takes the way that
// does without the extension. DetectContext asks for the version first, which has by then reported
// a missing library.
extern "C" bool epoxy_has_gl_extension(const char* extension) {
    static const auto fn = reinterpret_cast<bool (*)(const char*)>(engine::EpoxyLibrary().Find("epoxy_has_gl_extension"));
    return fn && fn(extension);
}

// Kept in name order. An entry costs one pointer until it is called, as the symbol is looked up
// only then, so functions newer than GL 3.3 can stand here too: glCopyImageSubData is core only
// from 4.3, and GlApi.cpp calls it only after checking the capability.
STRIDE_EPOXY_POINTER(epoxy_glActiveTexture)
STRIDE_EPOXY_POINTER(epoxy_glAttachShader)
STRIDE_EPOXY_POINTER(epoxy_glBeginQuery)
STRIDE_EPOXY_POINTER(epoxy_glBindAttribLocation)
STRIDE_EPOXY_POINTER(epoxy_glBindBuffer)
STRIDE_EPOXY_POINTER(epoxy_glBindBufferBase)
STRIDE_EPOXY_POINTER(epoxy_glBindBufferRange)
STRIDE_EPOXY_POINTER(epoxy_glBindFragDataLocation)
STRIDE_EPOXY_POINTER(epoxy_glBindFramebuffer)
STRIDE_EPOXY_POINTER(epoxy_glBindRenderbuffer)
STRIDE_EPOXY_POINTER(epoxy_glBindSampler)
STRIDE_EPOXY_POINTER(epoxy_glBindTexture)
STRIDE_EPOXY_POINTER(epoxy_glBindVertexArray)
STRIDE_EPOXY_POINTER(epoxy_glBlendColor)
STRIDE_EPOXY_POINTER(epoxy_glBlendEquation)
STRIDE_EPOXY_POINTER(epoxy_glBlendEquationSeparate)
STRIDE_EPOXY_POINTER(epoxy_glBlendFunc)
STRIDE_EPOXY_POINTER(epoxy_glBlendFuncSeparate)
STRIDE_EPOXY_POINTER(epoxy_glBlitFramebuffer)
STRIDE_EPOXY_POINTER(epoxy_glBufferData)
STRIDE_EPOXY_POINTER(epoxy_glBufferStorage)
STRIDE_EPOXY_POINTER(epoxy_glBufferSubData)
STRIDE_EPOXY_POINTER(epoxy_glCheckFramebufferStatus)
STRIDE_EPOXY_POINTER(epoxy_glClear)
STRIDE_EPOXY_POINTER(epoxy_glClearBufferfi)
STRIDE_EPOXY_POINTER(epoxy_glClearBufferfv)
STRIDE_EPOXY_POINTER(epoxy_glClearBufferiv)
STRIDE_EPOXY_POINTER(epoxy_glClearColor)
STRIDE_EPOXY_POINTER(epoxy_glClearDepth)
STRIDE_EPOXY_POINTER(epoxy_glClearDepthf)
STRIDE_EPOXY_POINTER(epoxy_glClearStencil)
STRIDE_EPOXY_POINTER(epoxy_glClientWaitSync)
STRIDE_EPOXY_POINTER(epoxy_glColorMask)
STRIDE_EPOXY_POINTER(epoxy_glCompileShader)
STRIDE_EPOXY_POINTER(epoxy_glCopyImageSubData)
STRIDE_EPOXY_POINTER(epoxy_glCopyTexSubImage2D)
STRIDE_EPOXY_POINTER(epoxy_glCreateProgram)
STRIDE_EPOXY_POINTER(epoxy_glCreateShader)
STRIDE_EPOXY_POINTER(epoxy_glCullFace)
STRIDE_EPOXY_POINTER(epoxy_glDebugMessageCallback)
STRIDE_EPOXY_POINTER(epoxy_glDeleteBuffers)
STRIDE_EPOXY_POINTER(epoxy_glDeleteFramebuffers)
STRIDE_EPOXY_POINTER(epoxy_glDeleteProgram)
STRIDE_EPOXY_POINTER(epoxy_glDeleteQueries)
STRIDE_EPOXY_POINTER(epoxy_glDeleteRenderbuffers)
STRIDE_EPOXY_POINTER(epoxy_glDeleteSamplers)
STRIDE_EPOXY_POINTER(epoxy_glDeleteShader)
STRIDE_EPOXY_POINTER(epoxy_glDeleteSync)
STRIDE_EPOXY_POINTER(epoxy_glDeleteTextures)
STRIDE_EPOXY_POINTER(epoxy_glDeleteVertexArrays)
STRIDE_EPOXY_POINTER(epoxy_glDepthFunc)
STRIDE_EPOXY_POINTER(epoxy_glDepthMask)
STRIDE_EPOXY_POINTER(epoxy_glDepthRange)
STRIDE_EPOXY_POINTER(epoxy_glDetachShader)
STRIDE_EPOXY_POINTER(epoxy_glDisable)
STRIDE_EPOXY_POINTER(epoxy_glDisableVertexAttribArray)
STRIDE_EPOXY_POINTER(epoxy_glDrawArrays)
STRIDE_EPOXY_POINTER(epoxy_glDrawArraysInstanced)
STRIDE_EPOXY_POINTER(epoxy_glDrawBuffer)
STRIDE_EPOXY_POINTER(epoxy_glDrawBuffers)
STRIDE_EPOXY_POINTER(epoxy_glDrawElements)
STRIDE_EPOXY_POINTER(epoxy_glDrawElementsBaseVertex)
STRIDE_EPOXY_POINTER(epoxy_glDrawElementsInstanced)
STRIDE_EPOXY_POINTER(epoxy_glDrawElementsInstancedBaseVertex)
STRIDE_EPOXY_POINTER(epoxy_glDrawRangeElements)
STRIDE_EPOXY_POINTER(epoxy_glEnable)
STRIDE_EPOXY_POINTER(epoxy_glEnableVertexAttribArray)
STRIDE_EPOXY_POINTER(epoxy_glEndQuery)
STRIDE_EPOXY_POINTER(epoxy_glFenceSync)
STRIDE_EPOXY_POINTER(epoxy_glFinish)
STRIDE_EPOXY_POINTER(epoxy_glFlush)
STRIDE_EPOXY_POINTER(epoxy_glFramebufferRenderbuffer)
STRIDE_EPOXY_POINTER(epoxy_glFramebufferTexture2D)
STRIDE_EPOXY_POINTER(epoxy_glFramebufferTextureLayer)
STRIDE_EPOXY_POINTER(epoxy_glFrontFace)
STRIDE_EPOXY_POINTER(epoxy_glGenBuffers)
STRIDE_EPOXY_POINTER(epoxy_glGenFramebuffers)
STRIDE_EPOXY_POINTER(epoxy_glGenQueries)
STRIDE_EPOXY_POINTER(epoxy_glGenRenderbuffers)
STRIDE_EPOXY_POINTER(epoxy_glGenSamplers)
STRIDE_EPOXY_POINTER(epoxy_glGenTextures)
STRIDE_EPOXY_POINTER(epoxy_glGenVertexArrays)
STRIDE_EPOXY_POINTER(epoxy_glGenerateMipmap)
STRIDE_EPOXY_POINTER(epoxy_glGetAttribLocation)
STRIDE_EPOXY_POINTER(epoxy_glGetError)
STRIDE_EPOXY_POINTER(epoxy_glGetFloatv)
STRIDE_EPOXY_POINTER(epoxy_glGetIntegerv)
STRIDE_EPOXY_POINTER(epoxy_glGetProgramInfoLog)
STRIDE_EPOXY_POINTER(epoxy_glGetProgramiv)
STRIDE_EPOXY_POINTER(epoxy_glGetQueryObjectui64v)
STRIDE_EPOXY_POINTER(epoxy_glGetQueryObjectuiv)
STRIDE_EPOXY_POINTER(epoxy_glGetShaderInfoLog)
STRIDE_EPOXY_POINTER(epoxy_glGetShaderiv)
STRIDE_EPOXY_POINTER(epoxy_glGetString)
STRIDE_EPOXY_POINTER(epoxy_glGetStringi)
STRIDE_EPOXY_POINTER(epoxy_glGetTexImage)
STRIDE_EPOXY_POINTER(epoxy_glGetUniformBlockIndex)
STRIDE_EPOXY_POINTER(epoxy_glGetUniformLocation)
STRIDE_EPOXY_POINTER(epoxy_glHint)
STRIDE_EPOXY_POINTER(epoxy_glInvalidateFramebuffer)
STRIDE_EPOXY_POINTER(epoxy_glIsEnabled)
STRIDE_EPOXY_POINTER(epoxy_glLineWidth)
STRIDE_EPOXY_POINTER(epoxy_glLinkProgram)
STRIDE_EPOXY_POINTER(epoxy_glMapBufferRange)
STRIDE_EPOXY_POINTER(epoxy_glMultiDrawArrays)
STRIDE_EPOXY_POINTER(epoxy_glMultiDrawElements)
STRIDE_EPOXY_POINTER(epoxy_glObjectLabel)
STRIDE_EPOXY_POINTER(epoxy_glPixelStoref)
STRIDE_EPOXY_POINTER(epoxy_glPixelStorei)
STRIDE_EPOXY_POINTER(epoxy_glPolygonMode)
STRIDE_EPOXY_POINTER(epoxy_glPolygonOffset)
STRIDE_EPOXY_POINTER(epoxy_glPopDebugGroup)
STRIDE_EPOXY_POINTER(epoxy_glPushDebugGroup)
STRIDE_EPOXY_POINTER(epoxy_glReadBuffer)
STRIDE_EPOXY_POINTER(epoxy_glReadPixels)
STRIDE_EPOXY_POINTER(epoxy_glRenderbufferStorage)
STRIDE_EPOXY_POINTER(epoxy_glRenderbufferStorageMultisample)
STRIDE_EPOXY_POINTER(epoxy_glSampleCoverage)
STRIDE_EPOXY_POINTER(epoxy_glSamplerParameterf)
STRIDE_EPOXY_POINTER(epoxy_glSamplerParameterfv)
STRIDE_EPOXY_POINTER(epoxy_glSamplerParameteri)
STRIDE_EPOXY_POINTER(epoxy_glScissor)
STRIDE_EPOXY_POINTER(epoxy_glShaderSource)
STRIDE_EPOXY_POINTER(epoxy_glStencilFunc)
STRIDE_EPOXY_POINTER(epoxy_glStencilFuncSeparate)
STRIDE_EPOXY_POINTER(epoxy_glStencilMask)
STRIDE_EPOXY_POINTER(epoxy_glStencilOp)
STRIDE_EPOXY_POINTER(epoxy_glStencilOpSeparate)
STRIDE_EPOXY_POINTER(epoxy_glTexImage2D)
STRIDE_EPOXY_POINTER(epoxy_glTexImage2DMultisample)
STRIDE_EPOXY_POINTER(epoxy_glTexImage3D)
STRIDE_EPOXY_POINTER(epoxy_glTexParameterf)
STRIDE_EPOXY_POINTER(epoxy_glTexParameterfv)
STRIDE_EPOXY_POINTER(epoxy_glTexParameteri)
STRIDE_EPOXY_POINTER(epoxy_glTexParameteriv)
STRIDE_EPOXY_POINTER(epoxy_glTexStorage2D)
STRIDE_EPOXY_POINTER(epoxy_glTexStorage3D)
STRIDE_EPOXY_POINTER(epoxy_glTexSubImage2D)
STRIDE_EPOXY_POINTER(epoxy_glTexSubImage3D)
STRIDE_EPOXY_POINTER(epoxy_glUniform1f)
STRIDE_EPOXY_POINTER(epoxy_glUniform1fv)
STRIDE_EPOXY_POINTER(epoxy_glUniform1i)
STRIDE_EPOXY_POINTER(epoxy_glUniform1iv)
STRIDE_EPOXY_POINTER(epoxy_glUniform1ui)
STRIDE_EPOXY_POINTER(epoxy_glUniform2f)
STRIDE_EPOXY_POINTER(epoxy_glUniform2fv)
STRIDE_EPOXY_POINTER(epoxy_glUniform2i)
STRIDE_EPOXY_POINTER(epoxy_glUniform3f)
STRIDE_EPOXY_POINTER(epoxy_glUniform3fv)
STRIDE_EPOXY_POINTER(epoxy_glUniform3i)
STRIDE_EPOXY_POINTER(epoxy_glUniform4f)
STRIDE_EPOXY_POINTER(epoxy_glUniform4fv)
STRIDE_EPOXY_POINTER(epoxy_glUniform4i)
STRIDE_EPOXY_POINTER(epoxy_glUniformBlockBinding)
STRIDE_EPOXY_POINTER(epoxy_glUniformMatrix2fv)
STRIDE_EPOXY_POINTER(epoxy_glUniformMatrix3fv)
STRIDE_EPOXY_POINTER(epoxy_glUniformMatrix4fv)
STRIDE_EPOXY_POINTER(epoxy_glUnmapBuffer)
STRIDE_EPOXY_POINTER(epoxy_glUseProgram)
STRIDE_EPOXY_POINTER(epoxy_glValidateProgram)
STRIDE_EPOXY_POINTER(epoxy_glVertexAttrib4f)
STRIDE_EPOXY_POINTER(epoxy_glVertexAttribDivisor)
STRIDE_EPOXY_POINTER(epoxy_glVertexAttribIPointer)
STRIDE_EPOXY_POINTER(epoxy_glVertexAttribPointer)
STRIDE_EPOXY_POINTER(epoxy_glViewport)

#endif  // __EMSCRIPTEN__
