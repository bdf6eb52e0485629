#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectsPass.h"
#include "engine/render/GlUtil.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPass.h"
#include "engine/render/Png.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextureCache.h"
#include "engine/render/UiPass.h"
#include "engine/render/Window.h"
#include "engine/ui/Font.h"

#include <array>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
Renderer* g_renderer = nullptr;

// Texture copies of deleted assets are dropped this often.
constexpr uint64_t k_collectInterval = 600;

Vector3 Squared(Color c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }
Vector3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// Planes of the view volume from the combined matrix (rows of clip = M * world).
void ExtractFrustum(const Matrix4x4& m, Plane* out) {
    auto row = [&](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const std::array<float, 4> planes[6] = {
        {r3[0] + r0[0], r3[1] + r0[1], r3[2] + r0[2], r3[3] + r0[3]}, {r3[0] - r0[0], r3[1] - r0[1], r3[2] - r0[2], r3[3] - r0[3]},
        {r3[0] + r1[0], r3[1] + r1[1], r3[2] + r1[2], r3[3] + r1[3]}, {r3[0] - r1[0], r3[1] - r1[1], r3[2] - r1[2], r3[3] - r1[3]},
        {r3[0] + r2[0], r3[1] + r2[1], r3[2] + r2[2], r3[3] + r2[3]}, {r3[0] - r2[0], r3[1] - r2[1], r3[2] - r2[2], r3[3] - r2[3]}};
    for (int i = 0; i < 6; ++i) {
        const Vector3 n{planes[i][0], planes[i][1], planes[i][2]};
        const float l = n.magnitude();
        out[i] = l > 0.f ? Plane{n / l, planes[i][3] / l} : Plane{Vector3::zero(), 1.f};
    }
}
}  // namespace

struct Renderer::Impl {
    Window* window = nullptr;
    MeshPass mesh;
    EffectsPass effects;
    UiPass ui;
    TextureCache textures;
    GLuint skyProgram = 0, emptyVao = 0;
    struct {
        GLint inverseViewProj, cameraPos, top, horizon, ground, sunDir, sunColor, fogColor, fogHaze;
    } sky{};
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int targetWidth = 0, targetHeight = 0;
    GLuint shadowFbo = 0, shadowMap = 0;
    RenderFrame frame;
    RenderStats stats;
    uint64_t frames = 0;
    bool ready = false;

    bool Init(std::string& error);
    void Release();
    bool EnsureTarget(int width, int height, std::string& error);
    bool SetUpFrame(const Camera& camera);
    void SetUpShadows(const Camera& camera);
    void DrawSky();
};

bool Renderer::Impl::Init(std::string& error) {
    if (!textures.Init() || !mesh.Init(error) || !effects.Init(error) || !ui.Init(error)) {
        if (error.empty()) error = "cannot make GPU textures";
        return false;
    }
    skyProgram = gl::BuildProgram("sky", shaders::k_skyVertex, shaders::k_skyFragment, error);
    if (!skyProgram) return false;
    auto u = [this](const char* n) { return glGetUniformLocation(skyProgram, n); };
    sky = {u("uInverseViewProj"), u("uCameraPos"), u("uTop"), u("uHorizon"), u("uGround"),
           u("uSunDir"), u("uSunColor"), u("uFogColor"), u("uFogHaze")};
    glGenVertexArrays(1, &emptyVao);

    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, k_shadowMapSize, k_shadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering makes each compare a 2x2 blend: edges soften over one texel. Edge clamping is
    // far cheaper than a border colour on llvmpipe; beyond the map's reach shadows have faded anyway.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Impl::Release() {
    if (!ready) return;
    mesh.Release();
    effects.Release();
    ui.Release();
    textures.Release();
    gl::DeleteProgram(skyProgram);
    gl::DeleteVertexArray(emptyVao);
    gl::DeleteFramebuffer(sceneFbo);
    gl::DeleteRenderbuffer(sceneColor);
    gl::DeleteRenderbuffer(sceneDepth);
    gl::DeleteFramebuffer(shadowFbo);
    gl::DeleteTexture(shadowMap);
    targetWidth = targetHeight = 0;
    ready = false;
}

bool Renderer::Impl::EnsureTarget(int width, int height, std::string& error) {
    if (sceneFbo && width == targetWidth && height == targetHeight) return true;
    gl::DeleteFramebuffer(sceneFbo);
    gl::DeleteRenderbuffer(sceneColor);
    gl::DeleteRenderbuffer(sceneDepth);
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &sceneDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &sceneFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the scene framebuffer is incomplete";
        return false;
    }
    targetWidth = width;
    targetHeight = height;
    return true;
}

bool Renderer::Impl::SetUpFrame(const Camera& camera) {
    RenderFrame& f = frame;
    const Transform& ct = camera.transform();
    f.cameraPosition = ct.position();
    f.cameraForward = ct.forward();
    f.cameraRight = ct.right();
    f.cameraUp = ct.up();
    f.view = Matrix4x4::LookAt(f.cameraPosition, f.cameraPosition + f.cameraForward, f.cameraUp);
    const float nearPlane = Mathf::Max(camera.nearClipPlane, 1e-4f);
    const float farPlane = Mathf::Max(camera.farClipPlane, nearPlane + 1e-3f);
    f.projection = Matrix4x4::Perspective(Mathf::Clamp(camera.fieldOfView, 1e-2f, 179.f),
                                          static_cast<float>(f.width) / static_cast<float>(f.height), nearPlane, farPlane);
    f.viewProj = f.projection * f.view;
    f.inverseViewProj = f.viewProj.inverse();
    ExtractFrustum(f.viewProj, f.frustum);
    return true;
}

void Renderer::Impl::SetUpShadows(const Camera& camera) {
    RenderFrame& f = frame;
    const float nearPlane = Mathf::Max(camera.nearClipPlane, 1e-4f);
    const float reach = Mathf::Min(Mathf::Max(f.env.shadowDistance, nearPlane + 1.f), Mathf::Max(camera.farClipPlane, nearPlane + 1.f));
    // The smallest sphere around the view volume up to the shadow distance: it does not change size
    // as the camera turns, so shadow edges stay still.
    const float tanHalf = std::tan(Mathf::Clamp(camera.fieldOfView, 1e-2f, 179.f) * Mathf::Deg2Rad * 0.5f);
    const float aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
    const float diagonal = tanHalf * std::sqrt(1.f + aspect * aspect);
    const float kn = nearPlane * diagonal, kf = reach * diagonal;
    float along = (reach * reach + kf * kf - nearPlane * nearPlane - kn * kn) / (2.f * (reach - nearPlane));
    along = Mathf::Min(along, reach);
    float radius = std::sqrt((reach - along) * (reach - along) + kf * kf);
    radius = std::ceil(radius * 4.f) / 4.f;
    Vector3 center = f.cameraPosition + f.cameraForward * along;

    const Vector3 l = f.lightForward;
    const Vector3 up = Mathf::Abs(l.y) > 0.99f ? Vector3::forward() : Vector3::up();
    // Whole shadow-map texels only, so edges do not crawl while the camera moves.
    const float texel = 2.f * radius / static_cast<float>(k_shadowMapSize);
    const Matrix4x4 axes = Matrix4x4::LookAt(Vector3::zero(), l, up);
    Vector3 c = axes.MultiplyPoint3x4(center);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    center = axes.inverse().MultiplyPoint3x4(c);

    const Matrix4x4 lightView = Matrix4x4::LookAt(center - l * (2.f * radius), center, up);
    const Matrix4x4 lightProj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.f, 4.f * radius);
    f.lightViewProj = lightProj * lightView;
    f.shadowMatrix = Matrix4x4::TRS({0.5f, 0.5f, 0.5f}, Quaternion::identity(), {0.5f, 0.5f, 0.5f}) * f.lightViewProj;
    f.shadowCenter = center;
    f.shadowRadius = radius;
    f.shadowTexelWorld = texel;
}

void Renderer::Impl::DrawSky() {
    const RenderFrame& f = frame;
    glUseProgram(skyProgram);
    gl::SetMatrix(sky.inverseViewProj, f.inverseViewProj.m);
    glUniform3f(sky.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    const Vector3 top = Rgb(f.env.skyTopColor), horizon = Rgb(f.env.skyHorizonColor);
    const Vector3 ground = Vector3::Lerp(horizon, Rgb(f.env.ambientGroundColor), 0.5f);
    glUniform3f(sky.top, top.x, top.y, top.z);
    glUniform3f(sky.horizon, horizon.x, horizon.y, horizon.z);
    glUniform3f(sky.ground, ground.x, ground.y, ground.z);
    glUniform3f(sky.sunDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
    const Vector3 sun{std::sqrt(f.lightColorLinear.x), std::sqrt(f.lightColorLinear.y), std::sqrt(f.lightColorLinear.z)};
    glUniform3f(sky.sunColor, sun.x, sun.y, sun.z);
    glUniform3f(sky.fogColor, f.fogColor.x, f.fogColor.y, f.fogColor.z);
    glUniform1f(sky.fogHaze, f.env.fog ? 1.f : 0.f);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

Renderer::Renderer(Token) : m_impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    Font::SaveCaches(true);
    if (m_impl->window) {
        m_impl->window->MakeCurrent();
        m_impl->Release();
        m_impl->window->m_renderer = nullptr;
    }
    if (g_renderer == this) g_renderer = nullptr;
}

Renderer* Renderer::Attach(Window& window, std::string& error) {
    if (window.m_renderer) return window.m_renderer;
    window.MakeCurrent();
    auto r = std::make_unique<Renderer>(Token{});
    r->m_impl->window = &window;
    if (!r->m_impl->Init(error) || !r->m_impl->EnsureTarget(window.width(), window.height(), error)) {
        r->m_impl->Release();
        r->m_impl->window = nullptr;
        return nullptr;
    }
    window.m_renderer = r.get();
    g_renderer = r.get();
    return static_cast<Renderer*>(&Runtime::Current().AdoptSubsystem(std::move(r)));
}

Renderer* Renderer::TryGet() { return g_renderer; }

void Renderer::DetachWindow() {
    m_impl->Release();
    m_impl->window = nullptr;
}

const RenderStats& Renderer::stats() const { return m_impl->stats; }
uint64_t Renderer::framesRendered() const { return m_impl->frames; }
Window* Renderer::window() const { return m_impl->window; }

void Renderer::Render() {
    Impl& r = *m_impl;
    if (!r.window || !r.ready) return;
    std::string error;
    if (!r.EnsureTarget(r.window->width(), r.window->height(), error)) {
        Log::Error("Renderer: " + error);
        return;
    }
    RenderFrame& f = r.frame;
    f.width = r.targetWidth;
    f.height = r.targetHeight;
    f.time = Time::timeAsDouble();
    f.env = RenderSettings::current();
    f.fogColor = Rgb(f.env.fogColor);
    f.fogColorLinear = Squared(f.env.fogColor);
    f.fog[0] = !f.env.fog ? 0.f : f.env.fogMode == FogMode::Linear ? 1.f : f.env.fogMode == FogMode::Exponential ? 2.f : 3.f;
    f.fog[1] = f.env.fogStartDistance;
    f.fog[2] = f.env.fogEndDistance;
    f.fog[3] = f.env.fogDensity;
    f.ambientSkyLinear = Squared(f.env.ambientColor);
    f.ambientGroundLinear = Squared(f.env.ambientGroundColor);

    const Light* light = Light::main();
    // Without a light: a sun high behind the left shoulder of a camera looking along +Z.
    f.lightForward = light ? light->transform().forward() : Quaternion::Euler(50.f, 30.f, 0.f) * Vector3::forward();
    f.lightDirection = -f.lightForward;
    const Color lc = light ? light->color : Color{1.f, 0.96f, 0.9f, 1.f};
    const float intensity = light ? Mathf::Max(light->intensity, 0.f) : 1.f;
    f.lightColorLinear = Squared(lc) * intensity;
    f.shadowStrength = light ? Mathf::Clamp01(light->shadowStrength) : 0.8f;
    f.shadowMap = r.shadowMap;
    f.shadowMapSize = k_shadowMapSize;

    Camera* camera = Camera::main();
    RenderStats& s = r.stats;
    s = RenderStats{};

    glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (camera) {
        r.SetUpFrame(*camera);
        f.shadows = (light ? light->shadows : true) && f.env.shadowDistance > 0.f;
        if (f.shadows) r.SetUpShadows(*camera);
        r.mesh.Prepare(f, r.textures);

        if (f.shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
            glViewport(0, 0, k_shadowMapSize, k_shadowMapSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDisable(GL_CULL_FACE);
            glEnable(GL_DEPTH_CLAMP);  // casters between the light and the map's near plane still cast
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.f);
            r.mesh.DrawShadows(f);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_DEPTH_CLAMP);
            glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
            glViewport(0, 0, f.width, f.height);
        }

        const bool skybox = camera->clearFlags == CameraClearFlags::Skybox;
        const Color bg = camera->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.f);
        glClear(skybox ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // front faces wind clockwise in our left-handed world, and on screen
        r.mesh.DrawOpaque(f);

        if (skybox) {
            // After the opaque surfaces, so only the uncovered pixels pay for the sky.
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            r.DrawSky();
            glDepthFunc(GL_LESS);
        }

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        r.mesh.DrawTransparent(f);
        glDisable(GL_CULL_FACE);
        r.effects.Draw(f);
        r.ui.DrawWorldCanvases(f, r.textures);
        s.drawCalls += r.ui.drawCalls();
        s.meshes = r.mesh.visibleCount();
        s.shadowCasters = r.mesh.casterCount();
        s.drawCalls += r.mesh.drawCalls() + (skybox ? 1 : 0) + (r.effects.particleCount() ? 1 : 0) + (r.effects.trailCount() ? 1 : 0);
        s.particles = r.effects.particleCount();
        s.trails = r.effects.trailCount();
    } else {
        // Nothing to look through: the horizon colour behind the UI.
        const Color h = f.env.skyHorizonColor;
        glClearColor(h.r, h.g, h.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    r.ui.DrawScreenCanvases(f.width, f.height, r.textures);
    s.drawCalls += r.ui.drawCalls();
    s.uiQuads = r.ui.quadCount();
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    if (!r.window->offscreen()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, r.window->width(), r.window->height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        r.window->Present();
    } else {
        // Offscreen there is no swap to hand the frame over: submit it, so each frame is drawn in its
        // own turn as in a window (and a benchmark measures what a window would show).
        glFlush();
    }
    ++r.frames;
    if (r.frames % k_collectInterval == 0) r.textures.Collect();
    Font::SaveCaches();
}

bool Renderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
    const Impl& r = *m_impl;
    if (!r.window || !r.ready || r.frames == 0) return false;
    width = r.targetWidth;
    height = r.targetHeight;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's first row is the bottom one.
    std::vector<uint8_t> line(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file, std::string& error) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadFrame(rgba, w, h)) {
        error = "no frame has been drawn yet";
        return false;
    }
    return WritePng(file, w, h, rgba, error);
}

}  // namespace engine
