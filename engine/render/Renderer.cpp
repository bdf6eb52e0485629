#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/EdgeFilterPass.h"
#include "engine/render/EffectsPass.h"
#include "engine/render/GlUtil.h"
#include "engine/render/Light.h"
#include "engine/render/MeshPass.h"
#include "engine/render/Png.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/ShadowCascade.h"
#include "engine/render/SkyPass.h"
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

// High quality: the near cascade on the left, the far one in the lower right.
constexpr int k_highShadowWidth = Renderer::k_nearCascadeSize + Renderer::k_farCascadeSize;
constexpr int k_highShadowHeight = Renderer::k_nearCascadeSize;

// Where each cascade lies in the shadow map (as shares of it). Low quality's map is its one cascade.
ShadowCascade::Region CascadeRegion(bool high, int cascade) {
    if (!high) return {0.f, 0.f, 1.f, 1.f};
    const float w = static_cast<float>(k_highShadowWidth), h = static_cast<float>(k_highShadowHeight);
    if (cascade == 0) return {0.f, 0.f, Renderer::k_nearCascadeSize / w, 1.f};
    return {Renderer::k_nearCascadeSize / w, 0.f, Renderer::k_farCascadeSize / w, Renderer::k_farCascadeSize / h};
}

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
    SkyPass sky;
    EdgeFilterPass edges;
    EffectsPass effects;
    UiPass ui;
    TextureCache textures;
    // The frame is drawn into `finalColor`. At high quality the edge filter reads a copy of the scene
    // (`edgeSource`) and rewrites only the pixels on triangle edges, which the scene pass marks in the
    // stencil buffer: a software rasteriser skips the rest at the cost of a stencil test.
    GLuint finalFbo = 0, finalColor = 0, depthStencil = 0, edgeFbo = 0, edgeSource = 0;
    int targetWidth = 0, targetHeight = 0;
    // Made for the quality in use, and made again when it changes.
    GLuint shadowFbo = 0, shadowMap = 0;
    int shadowWidth = 0, shadowHeight = 0;
    bool shadowHigh = false;
    RenderQuality quality = RenderQuality::High;
    RenderFrame frame;
    RenderStats stats;
    uint64_t frames = 0;
    bool ready = false;

    bool Init(std::string& error);
    void Release();
    void ReleaseTargets();
    bool EnsureTarget(int width, int height, std::string& error);
    bool EnsureShadowMap(bool high, std::string& error);
    void ReleaseShadowMap();
    bool SetUpFrame(const Camera& camera);
    void SetUpShadows(const Camera& camera);
    void SetUpSurroundings(const Light* light);
    void DrawShadowMap();
    void MarkEdges();
    void SmoothEdges();
};

bool Renderer::Impl::Init(std::string& error) {
    if (!textures.Init() || !mesh.Init(error) || !sky.Init(error) || !edges.Init(error) || !effects.Init(error) ||
        !ui.Init(error)) {
        if (error.empty()) error = "cannot make GPU textures";
        return false;
    }
    if (!EnsureShadowMap(quality == RenderQuality::High, error)) return false;
    ready = true;
    return true;
}

bool Renderer::Impl::EnsureShadowMap(bool high, std::string& error) {
    const int width = high ? k_highShadowWidth : Renderer::k_lowShadowSize;
    const int height = high ? k_highShadowHeight : Renderer::k_lowShadowSize;
    if (shadowMap && shadowHigh == high) return true;
    ReleaseShadowMap();
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    // Clearing the map is a good part of a software rasteriser's frame: at low quality it holds only its
    // one cascade, in 16 bits (the light's projection is orthographic, so depth is linear and 16 bits
    // resolve a few millimetres over the cascade): a third of the bytes of the high quality map.
    if (high)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering makes each compare a 2x2 blend, four reads; low quality's hard edges take one.
    // Edge clamping is far cheaper than a border colour on llvmpipe; the shaders leave points outside a
    // cascade lit.
    const GLint filter = high ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the shadow map framebuffer is incomplete";
        ReleaseShadowMap();
        return false;
    }
    shadowWidth = width;
    shadowHeight = height;
    shadowHigh = high;
    return true;
}

void Renderer::Impl::ReleaseShadowMap() {
    gl::DeleteFramebuffer(shadowFbo);
    gl::DeleteTexture(shadowMap);
    shadowWidth = shadowHeight = 0;
}

void Renderer::Impl::Release() {
    if (!ready) return;
    mesh.Release();
    sky.Release();
    edges.Release();
    effects.Release();
    ui.Release();
    textures.Release();
    ReleaseTargets();
    ReleaseShadowMap();
    ready = false;
}

void Renderer::Impl::ReleaseTargets() {
    gl::DeleteFramebuffer(finalFbo);
    gl::DeleteRenderbuffer(finalColor);
    gl::DeleteRenderbuffer(depthStencil);
    gl::DeleteFramebuffer(edgeFbo);
    gl::DeleteTexture(edgeSource);
    targetWidth = targetHeight = 0;
}

bool Renderer::Impl::EnsureTarget(int width, int height, std::string& error) {
    if (finalFbo && width == targetWidth && height == targetHeight) return true;
    ReleaseTargets();
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenRenderbuffers(1, &finalColor);
    glBindRenderbuffer(GL_RENDERBUFFER, finalColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &finalFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, finalColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    glGenTextures(1, &edgeSource);
    glBindTexture(GL_TEXTURE_2D, edgeSource);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &edgeFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, edgeFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, edgeSource, 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        error = "the frame's framebuffers are incomplete";
        ReleaseTargets();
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
    ShadowCascade::View view;
    view.position = f.cameraPosition;
    view.forward = f.cameraForward;
    view.fieldOfView = camera.fieldOfView;
    view.aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
    if (f.softShadows) {
        const float split = Mathf::Clamp(f.env.shadowNearDistance, nearPlane + 0.5f, reach);
        f.cascades[0] = ShadowCascade::Fit(view, nearPlane, split, f.lightForward, k_nearCascadeSize, CascadeRegion(true, 0));
        // The far cascade starts a little inside the near one, so no point falls between the two.
        f.cascades[1] = ShadowCascade::Fit(view, split * 0.9f, reach, f.lightForward, k_farCascadeSize, CascadeRegion(true, 1));
        f.cascadeCount = 2;
    } else {
        f.cascades[0] = ShadowCascade::Fit(view, nearPlane, reach, f.lightForward, shadowWidth, CascadeRegion(false, 0));
        f.cascadeCount = 1;
    }
}

void Renderer::Impl::SetUpSurroundings(const Light* light) {
    RenderFrame& f = frame;
    f.env = RenderSettings::current();
    f.fog[0] = !f.env.fog ? 0.f : f.env.fogMode == FogMode::Linear ? 1.f : f.env.fogMode == FogMode::Exponential ? 2.f : 3.f;
    f.fog[1] = f.env.fogStartDistance;
    f.fog[2] = f.env.fogEndDistance;
    f.fog[3] = f.env.fogDensity;
    f.ambientSkyLinear = Squared(f.env.ambientColor);
    f.ambientGroundLinear = Squared(f.env.ambientGroundColor);

    // Without a light: a sun high behind the left shoulder of a camera looking along +Z.
    f.lightForward = light ? light->transform().forward() : Quaternion::Euler(50.f, 30.f, 0.f) * Vector3::forward();
    f.lightDirection = -f.lightForward;
    const Color lc = light ? light->color : Color{1.f, 0.96f, 0.9f, 1.f};
    const float intensity = light ? Mathf::Max(light->intensity, 0.f) : 1.f;
    f.lightColorLinear = Squared(lc) * intensity;
    f.shadowStrength = light ? Mathf::Clamp01(light->shadowStrength) : 0.8f;

    f.skyTop = Rgb(f.env.skyTopColor);
    f.skyHorizon = Rgb(f.env.skyHorizonColor);
    f.skyBottom = Rgb(f.env.skyBottomColor);
    f.sunGlow = Rgb(lc) * Mathf::Min(intensity, 1.5f);
    const Color haze = f.env.fog ? f.env.fogColor : f.env.skyHorizonColor;
    f.skyHaze[0] = haze.r;
    f.skyHaze[1] = haze.g;
    f.skyHaze[2] = haze.b;
    f.skyHaze[3] = f.env.fog ? 1.f : 0.f;
}

void Renderer::Impl::DrawShadowMap() {
    RenderFrame& f = frame;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowWidth, shadowHeight);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Only the faces towards the sun: a closed shape's far side would fill the same texels again.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // Casters between the light and the map's near plane still cast: clamped by the context or, where
    // it cannot, by the shadow program.
    gl::SetDepthClamp(true);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    for (int c = 0; c < f.cascadeCount; ++c) {
        const ShadowCascade::Region& r = f.cascades[c].region;
        glViewport(static_cast<GLint>(r.x * shadowWidth + 0.5f), static_cast<GLint>(r.y * shadowHeight + 0.5f),
                   static_cast<GLsizei>(r.width * shadowWidth + 0.5f), static_cast<GLsizei>(r.height * shadowHeight + 0.5f));
        mesh.DrawShadows(f, c);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    gl::SetDepthClamp(false);
}

void Renderer::Impl::MarkEdges() {
    // Visible edges only: the lines are pulled a little towards the camera and depth tested.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    // Where the context cannot draw triangles as outlines, MeshPass draws their edges as lines.
    gl::SetPolygonLines(true, -1.f, -2.f);
    mesh.DrawEdges(frame);
    gl::SetPolygonLines(false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_STENCIL_TEST);
}

void Renderer::Impl::SmoothEdges() {
    const RenderFrame& f = frame;
    // A plain copy where the context has one, far cheaper than a blit.
    if (gl::capabilities().copyImage) {
        gl::CopyRenderbufferToTexture(finalColor, edgeSource, f.width, f.height);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, finalFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, edgeFbo);
        glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    edges.Draw(edgeSource);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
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
    r->m_impl->quality = RenderQualitySetting::FromPreferences();
    if (!r->m_impl->Init(error) || !r->m_impl->EnsureTarget(window.width(), window.height(), error)) {
        r->m_impl->Release();
        r->m_impl->window = nullptr;
        return nullptr;
    }
    // A browser drawing WebGL without a graphics processor keeps a phone-sized page smooth only on the
    // light path; a choice the player stored still wins, and so does --quality.
    if (gl::capabilities().softwareWebGl && !Preferences::HasKey(RenderQualitySetting::k_preferenceKey)) {
        r->m_impl->quality = RenderQuality::Low;
        Log::Info("The browser draws WebGL in software: drawing at low quality (preference \"" +
                  std::string(RenderQualitySetting::k_preferenceKey) + "\" = \"high\" to change)");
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

RenderQuality Renderer::quality() const { return m_impl->quality; }
void Renderer::SetQuality(RenderQuality quality) { m_impl->quality = quality; }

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
    f.shaderTime = static_cast<float>(std::fmod(f.time, 600.0));
    const Light* light = Light::main();
    r.SetUpSurroundings(light);
    const bool high = r.quality == RenderQuality::High;
    if (!r.EnsureShadowMap(high, error)) {
        Log::Error("Renderer: " + error);
        return;
    }
    f.softShadows = high;
    f.shadowMap = r.shadowMap;
    f.shadowMapWidth = r.shadowWidth;
    f.shadowMapHeight = r.shadowHeight;
    f.cascadeCount = 0;

    Camera* camera = Camera::main();
    RenderStats& s = r.stats;
    s = RenderStats{};
    const bool smooth = high && camera;

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (camera) {
        r.SetUpFrame(*camera);
        f.shadows = (light ? light->shadows : true) && f.env.shadowDistance > 0.f;
        if (f.shadows) r.SetUpShadows(*camera);
        r.mesh.Prepare(f, r.textures);
        // Shadows and edges are of the meshes in view: with none (a menu over a plain backdrop) nothing
        // reads the shadow map or has edges to smooth, and the map's clear and the frame copy the filter
        // reads would be most of the frame.
        const bool meshes = r.mesh.visibleCount() > 0;
        const bool edges = smooth && meshes;
        if (f.shadows && meshes) r.DrawShadowMap();

        glBindFramebuffer(GL_FRAMEBUFFER, r.finalFbo);
        glViewport(0, 0, f.width, f.height);
        const bool skybox = camera->clearFlags == CameraClearFlags::Skybox;
        const Color bg = camera->backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.f);
        glClearStencil(0);
        glClear((skybox ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // front faces wind clockwise in our left-handed world, and on screen
        r.mesh.DrawOpaque(f);
        if (edges) r.MarkEdges();

        if (skybox) {
            // After the opaque surfaces, so only the uncovered pixels pay for the sky.
            glDepthMask(GL_FALSE);
            r.sky.Draw(f);
            s.drawCalls += r.sky.drawCalls();
        }

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_CULL_FACE);
        r.mesh.DrawTransparent(f);
        glDisable(GL_CULL_FACE);

        if (edges) {
            r.SmoothEdges();
            ++s.drawCalls;
            glEnable(GL_BLEND);
        }
        // Soft sprites and text need no smoothing: they come after it, still behind the scene's surfaces.
        r.effects.Draw(f);
        r.ui.DrawWorldCanvases(f, r.textures);
        s.drawCalls += r.ui.drawCalls();
        s.meshes = r.mesh.visibleCount();
        s.shadowCasters = r.mesh.casterCount();
        s.drawCalls += r.mesh.drawCalls() + (r.effects.particleCount() ? 1 : 0) + (r.effects.trailCount() ? 1 : 0);
        s.particles = r.effects.particleCount();
        s.trails = r.effects.trailCount();
    } else {
        // Nothing to look through: the horizon colour behind the UI.
        glBindFramebuffer(GL_FRAMEBUFFER, r.finalFbo);
        glViewport(0, 0, f.width, f.height);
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
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.finalFbo);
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
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.finalFbo);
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

void Renderer::WaitUntilDrawn() const {
    if (m_impl->window && m_impl->ready) glFinish();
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
