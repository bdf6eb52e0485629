// SDL's functions that the engine calls, opened at the first call (see LazyLibrary.h). A function the
// engine starts to use is added to this list; the link says so when one is missing.

#include "engine/render/LazyLibrary.h"

#include <SDL.h>

namespace engine {

LazyLibrary& SdlLibrary() {
    static LazyLibrary library("libSDL2-2.0.so.0");
    return library;
}

}  // namespace engine

#define STRIDE_SDL_FUNCTION(ret, name, params, args, fail) \
    STRIDE_LAZY_FUNCTION(engine::SdlLibrary, ret, name, params, args, fail)

// Starting a subsystem fails without the library, and says why.
STRIDE_SDL_FUNCTION(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
STRIDE_SDL_FUNCTION(void, SDL_QuitSubSystem, (Uint32 flags), (flags), )
STRIDE_SDL_FUNCTION(void, SDL_Quit, (void), (), )
extern "C" const char* SDLCALL SDL_GetError(void) {
    static const auto fn = reinterpret_cast<const char*(SDLCALL*)(void)>(engine::SdlLibrary().Find("SDL_GetError"));
    return fn ? fn() : engine::SdlLibrary().error();
}
STRIDE_SDL_FUNCTION(SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority priority),
             (name, value, priority), SDL_FALSE)
STRIDE_SDL_FUNCTION(SDL_bool, SDL_ResetHint, (const char* name), (name), SDL_FALSE)
STRIDE_SDL_FUNCTION(const char*, SDL_GetHint, (const char* name), (name), nullptr)
STRIDE_SDL_FUNCTION(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
STRIDE_SDL_FUNCTION(const char*, SDL_GetCurrentAudioDriver, (void), (), nullptr)
STRIDE_SDL_FUNCTION(void*, SDL_malloc, (size_t size), (size), nullptr)
STRIDE_SDL_FUNCTION(void, SDL_free, (void* mem), (mem), )
// Without the library no clock runs; a caller waiting for the first tick must not wait for ever.
STRIDE_SDL_FUNCTION(Uint32, SDL_GetTicks, (void), (), 1)
STRIDE_SDL_FUNCTION(void, SDL_Delay, (Uint32 ms), (ms), )

// Sound devices (the mixer opens them).
STRIDE_SDL_FUNCTION(int, SDL_GetNumAudioDevices, (int iscapture), (iscapture), -1)

// Windows and GL contexts.
STRIDE_SDL_FUNCTION(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
             (title, x, y, w, h, flags), nullptr)
STRIDE_SDL_FUNCTION(void, SDL_DestroyWindow, (SDL_Window * window), (window), )
STRIDE_SDL_FUNCTION(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
STRIDE_SDL_FUNCTION(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h), )
STRIDE_SDL_FUNCTION(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
STRIDE_SDL_FUNCTION(Uint32, SDL_GetWindowID, (SDL_Window * window), (window), 0)
STRIDE_SDL_FUNCTION(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
STRIDE_SDL_FUNCTION(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), )
STRIDE_SDL_FUNCTION(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context), -1)
STRIDE_SDL_FUNCTION(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
STRIDE_SDL_FUNCTION(void, SDL_GL_ResetAttributes, (void), (), )
STRIDE_SDL_FUNCTION(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
STRIDE_SDL_FUNCTION(int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
STRIDE_SDL_FUNCTION(int, SDL_GL_GetSwapInterval, (void), (), 0)
STRIDE_SDL_FUNCTION(void, SDL_GL_SwapWindow, (SDL_Window * window), (window), )

// Events and game controllers.
STRIDE_SDL_FUNCTION(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
STRIDE_SDL_FUNCTION(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)
STRIDE_SDL_FUNCTION(int, SDL_PushEvent, (SDL_Event * event), (event), -1)
STRIDE_SDL_FUNCTION(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr)
STRIDE_SDL_FUNCTION(void, SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller), )
STRIDE_SDL_FUNCTION(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * gamecontroller), (gamecontroller),
             nullptr)
STRIDE_SDL_FUNCTION(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)

// Memory for the mixer's sound loading.
STRIDE_SDL_FUNCTION(SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size), nullptr)
STRIDE_SDL_FUNCTION(SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode), nullptr)
