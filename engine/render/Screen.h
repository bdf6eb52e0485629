#pragma once
// Size of what is drawn, in pixels. The window sets it when it opens and when it is resized; without a
// window it stays at the reference size, so camera aspect and UI layout work the same headless.

namespace engine {

class Screen {
public:
    static constexpr int k_defaultWidth = 1280;
    static constexpr int k_defaultHeight = 720;

    static int width();
    static int height();
    static float aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }
    // Sizes below one pixel read as one.
    static void SetSize(int width, int height);

    // Full screen or windowed, as the game asks for it; the window follows at the next frame.
    static bool fullScreen();
    static void SetFullScreen(bool on);
};

}  // namespace engine
