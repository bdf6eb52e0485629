// The window's event handling, with events pushed into SDL's queue of an offscreen window.

#include "tests/support/RenderTestSupport.h"

#include "engine/render/Screen.h"

#include <SDL.h>

namespace render_test {
namespace {

using namespace engine;

// SDL copies the event into its queue, so the local can go out of scope here. The window sees
// nothing until the test calls PollEvents, which lets a test queue several events and deliver them
// in one go.
void PushWindowEvent(const Window& w, Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w.sdlWindow());
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    SDL_PushEvent(&e);
}

TEST(Window, FocusChangesAreRaisedOnceAndCloseRequestsQuit) {
    OffscreenScene s;
    RENDER_TEST_OPEN(s, 320, 180);
    Window& w = *s.window;
    EXPECT_TRUE(w.offscreen());
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 180);

    std::vector<bool> changes;
    w.OnFocusChanged.AddListener([&](bool focused) { changes.push_back(focused); });
    int seen = 0;
    const int listener = w.AddEventListener([&](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT) ++seen;
    });

    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(w, SDL_WINDOWEVENT_MINIMIZED);  // already away: no second change
    w.PollEvents();
    EXPECT_FALSE(w.hasFocus());
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
    w.PollEvents();
    EXPECT_TRUE(w.hasFocus());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    // A lower bound, because SDL may queue window events of its own besides the three pushed
    // above.
    EXPECT_GE(seen, 3) << "listeners hear every event";

    w.RemoveEventListener(listener);
    // Taken after the removal, so the close event pushed below would raise seen if the listener
    // were still registered.
    const int before = seen;
    EXPECT_FALSE(w.quitRequested());
    PushWindowEvent(w, SDL_WINDOWEVENT_CLOSE);
    w.PollEvents();
    EXPECT_TRUE(w.quitRequested());
    EXPECT_EQ(seen, before) << "a removed listener hears nothing";
}

TEST(Window, ListenerRemovedWhileDispatchingIsSkippedSafely) {
    OffscreenScene s;
    RENDER_TEST_OPEN(s, 320, 180);
    Window& w = *s.window;
    int first = 0, second = 0, secondId = 0, firstId = 0, added = 0;
    // The ids are captured by reference because they are assigned only after AddEventListener
    // returns; a copy would still hold 0.
    firstId = w.AddEventListener([&](const SDL_Event& e) {
        if (e.type != SDL_USEREVENT) return;
        ++first;
        // Removes itself and the next one, and adds another (many, so the list must grow).
        w.RemoveEventListener(firstId);
        // The callback goes on using its captures after removing itself, so the dispatcher must
        // keep the callable alive until it returns.
        w.RemoveEventListener(secondId);
        for (int i = 0; i < 16; ++i) w.AddEventListener([&](const SDL_Event& ev) { added += ev.type == SDL_USEREVENT; });
    });
    secondId = w.AddEventListener([&](const SDL_Event& e) {
        if (e.type == SDL_USEREVENT) ++second;
    });
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    // Two events wait for one poll. The first runs only the first listener, which adds 16 more;
    // the second reaches those 16, so added ends at 16. Hearing the first event too would make it
    // 32.
    SDL_PushEvent(&e);
    w.PollEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(added, 16) << "added listeners hear from the next event on";
}

TEST(Window, ResizedWindowDrawsAtItsNewSize) {
    OffscreenScene s;
    RENDER_TEST_OPEN(s, 320, 180);
    s.Load("canvas");
    SDL_SetWindowSize(s.window->sdlWindow(), 200, 120);
    // The new size is checked after polling, since the resize reaches the window as an event.
    s.window->PollEvents();
    EXPECT_EQ(s.window->width(), 200);
    EXPECT_EQ(Screen::height(), 120);
    s.Step(1);
    const Picture p = s.Read();
    EXPECT_EQ(p.width, 200);
    EXPECT_EQ(p.height, 120);
}

// The window held by s stays open throughout, so the second Open has to return null and say why in
// error.
TEST(Window, OnlyOneWindowAtATime) {
    OffscreenScene s;
    RENDER_TEST_OPEN(s, 320, 180);
    std::string error;
    WindowOptions wo;
    wo.offscreen = true;
    EXPECT_EQ(Window::Open(wo, error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

}  // namespace
}  // namespace render_test
