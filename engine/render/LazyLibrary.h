#pragma once
// A shared library opened at the first call into it, not at start-up. SDL and SDL_mixer are used this way:
// a headless run never calls them, so it never maps them and the sixty-odd libraries they bring (sound
// servers, X11, codecs), which cost most of such a run's start.

#include <dlfcn.h>

#include <string>

// Defines `name` with C linkage as a call into the library that `library()` gives, resolved at its first
// call; without the library (or the symbol) the call gives `fail`.
#define STRIDE_LAZY_FUNCTION(library, ret, name, params, args, fail)                                       \
    extern "C" ret SDLCALL name params {                                                                  \
        static const auto fn = reinterpret_cast<ret(SDLCALL*) params>(library().Find(#name));              \
        if (!fn) return fail;                                                                                \
        return fn args;                                                                                      \
    }

namespace engine {

class LazyLibrary {
public:
    explicit LazyLibrary(const char* soname) : m_soname(soname) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The symbol, or null (and error() says why) when the library or the symbol is missing.
    void* Find(const char* symbol) {
        if (!m_tried) {
            m_tried = true;
            m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
            if (!m_handle) m_error = std::string("cannot load ") + m_soname + ": " + Describe(dlerror());
        }
        if (!m_handle) return nullptr;
        void* p = dlsym(m_handle, symbol);
        if (!p) m_error = std::string(m_soname) + " has no " + symbol;
        return p;
    }
    const char* error() const { return m_error.c_str(); }

private:
    static const char* Describe(const char* e) { return e ? e : "unknown error"; }

    const char* m_soname;
    void* m_handle = nullptr;  // kept open until the process ends: SDL's own threads may still run in it
    bool m_tried = false;
    std::string m_error;
};

}  // namespace engine
