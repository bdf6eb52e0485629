#pragma once
// Draws the scene into the window each frame (the runtime calls Render after the late updates):
// the sun's shadow cascades, every mesh renderer seen by Camera::main(), the sky, transparent
// surfaces, then (at high quality) the edge-smoothing post pass, then particles and trails,
// world-space canvases, and screen-space canvases on top.
//
// It draws into a framebuffer of its own (RGBA8, 24-bit depth, 8-bit stencil) that is copied to the
// window, so a frame looks the same in a window and offscreen, and the last frame can be read back at
// any time. The stencil marks the pixels on triangle edges, the only ones the post pass rewrites.
// Attach it once a window is open; without one, components keep their state and nothing is drawn.

#include "engine/core/Runtime.h"
#include "engine/render/RenderQuality.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Window;

struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;         // mesh renderers in view
    int shadowCasters = 0;
    int particles = 0;
    int trails = 0;
    int uiQuads = 0;
};

class Renderer final : public Subsystem {
public:
    // Texels across the near shadow cascade and the far one; the map holds both side by side.
    static constexpr int k_nearCascadeSize = 1024;
    static constexpr int k_farCascadeSize = 512;
    // Texels across low quality's one cascade, which has a map of its own.
    static constexpr int k_lowShadowSize = 1024;

    // Sets up the GPU side on the window's context and gives the renderer to the current runtime,
    // which owns it from then on. Null, with the reason, when the GPU side cannot be set up.
    static Renderer* Attach(Window& window, std::string& error);
    static Renderer* TryGet();
    ~Renderer() override;

    void Render() override;

    // The last frame drawn: RGBA, rows from the top, alpha 255. False before the first frame.
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) const;
    // Returns once the driver has finished every frame handed to it (for start-up timings).
    void WaitUntilDrawn() const;

    // Starts at the player's preference (RenderQualitySetting); takes effect from the next frame.
    RenderQuality quality() const;
    void SetQuality(RenderQuality quality);

    const RenderStats& stats() const;
    uint64_t framesRendered() const;
    Window* window() const;

    // Only Attach makes renderers (the token keeps the constructor out of reach).
    struct Token {
        explicit Token() = default;
    };
    explicit Renderer(Token);

private:
    friend class Window;
    // The window is going away: GPU objects are deleted now and nothing is drawn any more.
    void DetachWindow();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
