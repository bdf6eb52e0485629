#pragma once
// The game window and its OpenGL 3.3 core context (through SDL2), or an offscreen context when
// SDL_VIDEODRIVER=offscreen (EGL, no display needed). One window at a time.
//
// PollEvents hands every SDL event to the listeners (input, UI) and keeps track of quit requests,
// focus and size. The main loop pauses the game on focus loss (Runtime::SetApplicationPaused).

#include "engine/core/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {

class Renderer;

struct WindowOptions {
    std::string title = "Stride";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;  // the desktop's resolution
    bool resizable = true;
    bool vsync = true;
    bool offscreen = false;  // EGL without a display whatever SDL_VIDEODRIVER says (headless pictures)
};

class Window {
public:
    // Null, with the reason in `error`, when SDL's video or a 3.3 core context cannot be had.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels (also the engine's Screen size).
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Size in SDL's window coordinates, which mouse positions use.
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }
    bool offscreen() const { return m_offscreen; }
    // Whether presenting waits for the display; when not, the main loop paces frames itself.
    bool vsyncActive() const { return m_vsync; }
    bool hasFocus() const { return m_focused; }
    bool fullscreen() const { return m_fullscreen; }
    // The desktop's resolution, or back to a window; false (logged) when SDL refuses.
    bool SetFullscreen(bool on);
    bool quitRequested() const { return m_quit; }
    const std::string& rendererName() const { return m_glRenderer; }

    using EventListener = std::function<void(const SDL_Event&)>;
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

    // Handles every pending event. With `waitSeconds` > 0 it first waits that long for one (a paused
    // game sleeps here instead of spinning).
    void PollEvents(double waitSeconds = 0);
    // Raised with false when the window loses focus (or is minimised) and true when it gets it back.
    Event<bool> OnFocusChanged;

    // Shows the frame just drawn; nothing to do offscreen.
    void Present();
    void MakeCurrent();
    SDL_Window* sdlWindow() const { return m_window; }

    // Only Open makes windows (the token keeps the constructor out of reach).
    struct Token {
        explicit Token() = default;
    };
    explicit Window(Token) {}

private:
    void Dispatch(const SDL_Event& e);
    void SetFocus(bool focused);
    void RefreshSize();

    friend class Renderer;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    Renderer* m_renderer = nullptr;  // set while a renderer draws into this window
    int m_width = 0, m_height = 0, m_windowWidth = 0, m_windowHeight = 0;
    bool m_offscreen = false;
    bool m_vsync = false;
    bool m_focused = true;
    bool m_fullscreen = false;
    bool m_quit = false;
    std::string m_glRenderer;
    struct Listener {
        int id;
        EventListener fn;
        bool removed = false;  // kept until dispatching ends, so a listener may remove itself
    };
    std::vector<std::unique_ptr<Listener>> m_listeners;  // boxed: a running listener stays put when others are added
    int m_nextListener = 0;
    int m_dispatchDepth = 0;
    bool m_listenersRemoved = false;
};

}  // namespace engine
