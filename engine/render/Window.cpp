/*
 * Opens the single SDL window with its GL context, feeds SDL events to listeners and tracks quit
 * requests, focus and size. When a step of Open fails, the earlier ones are undone, and g_open is
 * set only at the end, so a failed attempt leaves room for another. PollEvents passes events to
 * Dispatch, which runs the listeners first and then updates the window's own state, so a listener
 * handling a resize still sees the old size.
 */
#include "engine/render/Window.h"

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <SDL.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstring>

namespace engine {

namespace {
bool g_open = false;

// Mesa's driver keeps some allocations reachable only from its own globals. SDL unloads it when the
// window closes, which turns them into leak reports under the sanitizers and makes the next window
// load and set it up again; keeping it loaded until exit avoids both.
void KeepGlDriverLoaded() {
#ifndef __EMSCRIPTEN__  // a page has no driver library
    // Walks the libraries loaded in the process, so it must run after creating the context has
    // brought the driver in.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // The main program comes with an empty name and is skipped. RTLD_NOLOAD only finds
            // libraries already in memory, and RTLD_NODELETE pins them, so SDL's own unload no
            // longer removes them.
            if (name && *name &&
                (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") || std::strstr(name, "libEGL_mesa") ||
                 std::strstr(name, "libGLX_mesa") || std::strstr(name, "libglapi") || std::strstr(name, "libLLVM")))
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // A non-zero result would end the walk before the remaining libraries are seen.
            return 0;
        },
        nullptr);
#endif
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (g_open) {
        error = "a window is already open";
        return nullptr;
    }
    // The override priority beats an SDL_VIDEODRIVER environment variable. The hint is read during
    // initialisation, so it is reset right after and does not affect a later Open.
    if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    const int initialised = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (initialised != 0) {
        error = std::string("no video (") + SDL_GetError() + "); without a display set SDL_VIDEODRIVER=offscreen";
        return nullptr;
    }
    auto w = std::make_unique<Window>(Token{});
    const char* driver = SDL_GetCurrentVideoDriver();
    // Asks SDL which driver it chose instead of relying on options.offscreen, because the
    // environment can select the offscreen driver too.
    w->m_offscreen = driver && std::strcmp(driver, "offscreen") == 0;

    // Attributes persist between windows, and they must be set before the window and context are
    // created to have an effect.
    SDL_GL_ResetAttributes();
#ifdef __EMSCRIPTEN__
    // WebGL2: OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    const char* const wanted = "a WebGL 2";
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    const char* const wanted = "an OpenGL 3.3 core";
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene is drawn into the renderer's own framebuffer; the window only receives the finished picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int width = options.width > 0 ? options.width : 1280;
    const int height = options.height > 0 ? options.height : 720;
    w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->m_window) {
        error = std::string("cannot create a window: ") + SDL_GetError() + " (SDL_VIDEODRIVER=offscreen draws without a display)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->m_context = SDL_GL_CreateContext(w->m_window);
    if (!w->m_context) {
        error = std::string("no ") + wanted + " context: " + SDL_GetError();
        SDL_DestroyWindow(w->m_window);
        // Clearing the pointer makes the destructor return early; otherwise it would destroy the
        // window and quit SDL's video a second time.
        w->m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->m_window, w->m_context);
    KeepGlDriverLoaded();
    error = gl::DetectContext();
    if (!error.empty()) {
        SDL_GL_DeleteContext(w->m_context);
        SDL_DestroyWindow(w->m_window);
        w->m_context = nullptr;
        w->m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    if (options.vsync && !w->m_offscreen) {
        // The driver may refuse the interval; m_vsync then stays false and the window opens all
        // the same.
        w->m_vsync = SDL_GL_SetSwapInterval(1) == 0;
        if (!w->m_vsync) Log::Debug(std::string("No vsync: ") + SDL_GetError());
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->m_glRenderer = glRenderer ? glRenderer : "?";
    w->m_fullscreen = options.fullscreen;
    w->RefreshSize();
    g_open = true;
    Log::Info("Window " + std::to_string(w->m_width) + "x" + std::to_string(w->m_height) + " on " + driver + ", " +
              w->m_glRenderer);
    return w;
}

Window::~Window() {
    // The renderer is detached first, while the context still exists. A null m_window below means
    // that Open failed and has already cleaned up.
    if (m_renderer) m_renderer->DetachWindow();
    if (!m_window) return;
    if (m_context) SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_open = false;
}

bool Window::SetFullscreen(bool on) {
    if (!m_window || m_offscreen) return false;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Cannot switch to ") + (on ? "full screen" : "a window") + ": " + SDL_GetError());
        return false;
    }
    m_fullscreen = on;
    RefreshSize();
    return true;
}

void Window::RefreshSize() {
    SDL_GetWindowSize(m_window, &m_windowWidth, &m_windowHeight);
    // On a high-density display the drawable can be larger than the window, for example 2560x1440
    // pixels for 1280x720 units. If SDL reports no drawable size, the window size stands in.
    SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
    if (m_width <= 0 || m_height <= 0) {
        m_width = m_windowWidth;
        m_height = m_windowHeight;
    }
    Screen::SetSize(m_width, m_height);
}

int Window::AddEventListener(EventListener listener) {
    // Ids start at 1 and count up, so a removed listener's id is not handed out again.
    m_listeners.push_back(std::make_unique<Listener>(Listener{++m_nextListener, std::move(listener)}));
    return m_nextListener;
}

// Marks first and erases only when no dispatch is running. During one, erasing could destroy the
// function being executed and shift the indices of the loop in Dispatch, so the outermost Dispatch
// cleans up instead.
void Window::RemoveEventListener(int id) {
    for (auto& l : m_listeners)
        if (l->id == id) {
            l->removed = true;
            m_listenersRemoved = true;
        }
    if (m_dispatchDepth == 0 && m_listenersRemoved) {
        std::erase_if(m_listeners, [](const std::unique_ptr<Listener>& l) { return l->removed; });
        m_listenersRemoved = false;
    }
}

void Window::SetFocus(bool focused) {
    // Losing focus and minimising both arrive here as false, so repeats are dropped to raise
    // OnFocusChanged once per change.
    if (focused == m_focused) return;
    m_focused = focused;
    OnFocusChanged.Invoke(focused);
}

void Window::Dispatch(const SDL_Event& e) {
    // A counter rather than a flag, because a listener may itself call PollEvents and nest another
    // Dispatch; only the outermost one may erase.
    ++m_dispatchDepth;
    // Listeners added while dispatching hear from the next event on.
    // Indexed: a listener may add listeners, which hear from the next event on.
    for (size_t i = 0, n = m_listeners.size(); i < n; ++i) {
        Listener* l = m_listeners[i].get();
        if (!l->removed) l->fn(e);
    }
    --m_dispatchDepth;
    if (m_dispatchDepth == 0 && m_listenersRemoved) {
        std::erase_if(m_listeners, [](const std::unique_ptr<Listener>& l) { return l->removed; });
        m_listenersRemoved = false;
    }
    switch (e.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: m_quit = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: SetFocus(false); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: RefreshSize(); break;
                default: break;
            }
            break;
        default:
            break;
    }
}

void Window::PollEvents(double waitSeconds) {
    SDL_Event e;
    // The wait takes the event off the queue, so it is dispatched here before the loop drains the
    // rest. Milliseconds are truncated: 0.25 waits up to 250 ms, and anything under 0.001 does not
    // wait.
    if (waitSeconds > 0 && SDL_WaitEventTimeout(&e, static_cast<int>(waitSeconds * 1000.0))) Dispatch(e);
    while (SDL_PollEvent(&e)) Dispatch(e);
}

void Window::Present() {
    if (!m_offscreen) SDL_GL_SwapWindow(m_window);
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(m_window, m_context); }

}  // namespace engine
