/*
 * Draws particles as instanced quads and trails as ribbons, both gathered on the CPU at every Draw
 * from the enabled components. Init makes the vertex arrays and buffers and must come before Draw.
 * Each half of Draw collects its data, returns if there is none, uploads it, and then asks Program
 * for its shader, which is built on first need. The gathering vectors are members, cleared at each
 * draw, so their room serves the next one.
 */
#include "engine/render/EffectsPass.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shaders.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

// Built at the first draw that needs it; false (said once in the log) when it cannot be.
bool EffectsPass::Program(GLuint& id, Uniforms& u, const char* name, const char* vertex, const char* fragment) {
    // tried is kept apart from id so that a failed build is not repeated at each draw: id stays 0
    // and later calls return false without logging again.
    if (!u.tried) {
        u.tried = true;
        std::string error;
        id = gl::BuildProgram(name, vertex, fragment, error);
        if (!id) {
            Log::Error("Renderer: " + error + "; no " + name + "s are drawn");
            return false;
        }
        u.viewProj = glGetUniformLocation(id, "uViewProj");
        u.right = glGetUniformLocation(id, "uCameraRight");
        u.up = glGetUniformLocation(id, "uCameraUp");
        u.cameraPos = glGetUniformLocation(id, "uCameraPos");
        u.fog = glGetUniformLocation(id, "uFog");
        u.sky.Locate(id);
    }
    return id != 0;
}

bool EffectsPass::Init(std::string& error) {
    (void)error;

    glGenVertexArrays(1, &m_particleVao);
    glGenBuffers(1, &m_particleBuffer);
    glBindVertexArray(m_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_particleBuffer);
    glEnableVertexAttribArray(0);
    // Two groups of four floats, position with size and then colour with alpha, so the second
    // starts at byte 16. The call records the buffer bound at that moment, so uploads must refill
    // this same buffer. Divisor 1 then steps once per particle, not per vertex.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(0));
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(16));
    glVertexAttribDivisor(1, 1);

    glGenVertexArrays(1, &m_trailVao);
    glGenBuffers(1, &m_trailBuffer);
    glBindVertexArray(m_trailVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_trailBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    return true;
}

void EffectsPass::Release() {
    gl::DeleteProgram(m_particleProgram);
    gl::DeleteProgram(m_trailProgram);
    m_p.tried = m_t.tried = false;
    gl::DeleteVertexArray(m_particleVao);
    gl::DeleteVertexArray(m_trailVao);
    gl::DeleteBuffer(m_particleBuffer);
    gl::DeleteBuffer(m_trailBuffer);
    // The buffers are gone, so a capacity kept from before would claim room that a new buffer does
    // not have.
    m_particleCapacity = m_trailCapacity = 0;
}

void EffectsPass::Draw(const RenderFrame& f) {
    DrawParticles(f);
    DrawTrails(f);
}

void EffectsPass::DrawParticles(const RenderFrame& f) {
    m_particles.clear();
    for (const ParticleSystem* ps : ParticleSystem::enabledSystems()) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
        const bool local = ps->simulationSpace == SimulationSpace::Local;
        const Transform& t = ps->transform();
        for (const ParticleSystem::Particle& p : ps->particles()) {
            const float life = Mathf::Clamp01(p.age / p.lifetime);
            // A short fade-in keeps new particles from popping; the fade-out follows the life.
            float alpha = ps->color.a * Mathf::Clamp01(life * 12.f);
            // The fade-in is over at 1/12 of the life; with fadeOut the factor at half life is 1 -
            // 0.25 = 0.75, and it reaches 0 at the end.
            if (ps->fadeOut) alpha *= 1.f - life * life;
            const Vector3 w = local ? t.TransformPoint(p.position) : p.position;
            // endSize is a factor on the particle's own size: size 0.2 with endSize 0.5 ends at
            // 0.1.
            const float size = p.size * Mathf::LerpUnclamped(1.f, ps->endSize, life);
            if (size <= 0.f || alpha <= 0.f) continue;
            if (!f.SphereVisible(w, size)) continue;
            m_particles.push_back({{w.x, w.y, w.z}, size, {ps->color.r, ps->color.g, ps->color.b, alpha}});
        }
    }
    if (m_particles.empty()) return;
    gl::StreamUpload(GL_ARRAY_BUFFER, m_particleBuffer, m_particleCapacity, m_particles.data(),
                     m_particles.size() * sizeof(ParticleInstance));
    if (!Program(m_particleProgram, m_p, "particle", shaders::k_particleVertex, shaders::k_particleFragment)) return;
    glUseProgram(m_particleProgram);
    gl::SetMatrix(m_p.viewProj, f.viewProj.m);
    glUniform3f(m_p.right, f.cameraRight.x, f.cameraRight.y, f.cameraRight.z);
    glUniform3f(m_p.up, f.cameraUp.x, f.cameraUp.y, f.cameraUp.z);
    glUniform3f(m_p.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    glUniform4f(m_p.fog, f.fog[0], f.fog[1], f.fog[2], f.fog[3]);
    m_p.sky.Set(f);
    glBindVertexArray(m_particleVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(m_particles.size()));
}

void EffectsPass::DrawTrails(const RenderFrame& f) {
    m_trailVertices.clear();
    m_firsts.clear();
    m_counts.clear();
    for (const TrailRenderer* tr : TrailRenderer::enabledTrails()) {
        if (!tr->isActiveAndEnabled() || tr->pointCount() == 0) continue;
        const int n = tr->pointCount();
        // The head joins as an extra last point only while emitting and more than 0.0001 away from
        // the newest stored point; a closer one would give a segment with almost no direction.
        const bool withHead = tr->emitting && (tr->head() - tr->point(n - 1).position).sqrMagnitude() > 1e-8f;
        const int total = n + (withHead ? 1 : 0);
        if (total < 2) continue;
        auto at = [&](int i) { return i < n ? tr->point(i).position : tr->head(); };
        auto age = [&](int i) {
            const double when = i < n ? tr->point(i).time : f.time;
            // 0 for a point just laid, 1 once it is tr->time old; the head counts as laid now. The
            // floor keeps a zero time from dividing by zero.
            return Mathf::Clamp01(static_cast<float>((f.time - when) / Mathf::Max(tr->time, 1e-4f)));
        };
        const GLint first = static_cast<GLint>(m_trailVertices.size());
        for (int i = 0; i < total; ++i) {
            const Vector3 p = at(i);
            // Runs from the previous point to the next, so the ribbon bends evenly at a joint; the
            // first and last points use their single neighbour.
            const Vector3 tangent = at(i + 1 < total ? i + 1 : i) - at(i > 0 ? i - 1 : i);
            const Vector3 toCamera = f.cameraPosition - p;
            // At right angles to both the trail and the line to the camera, so the ribbon turns
            // its width to the viewer.
            Vector3 side = Vector3::Cross(tangent, toCamera).normalized();
            const float a = age(i);
            // Halved because the edges lie on either side of the point: a width of 0.4 puts each
            // 0.2 away.
            const float halfWidth = Mathf::LerpUnclamped(tr->width, tr->endWidth, a) * 0.5f;
            side *= halfWidth;
            const float alpha = tr->color.a * (1.f - a);
            const Vector3 l = p - side, r = p + side;
            m_trailVertices.push_back({{l.x, l.y, l.z}, {tr->color.r, tr->color.g, tr->color.b, alpha}});
            m_trailVertices.push_back({{r.x, r.y, r.z}, {tr->color.r, tr->color.g, tr->color.b, alpha}});
        }
        m_firsts.push_back(first);
        // Each point gave two vertices, so a trail of 5 points is a strip of 10, that is 8
        // triangles.
        m_counts.push_back(static_cast<GLsizei>(total * 2));
    }
    if (m_firsts.empty()) return;
    gl::StreamUpload(GL_ARRAY_BUFFER, m_trailBuffer, m_trailCapacity, m_trailVertices.data(),
                     m_trailVertices.size() * sizeof(TrailVertex));
    if (!Program(m_trailProgram, m_t, "trail", shaders::k_trailVertex, shaders::k_trailFragment)) return;
    glUseProgram(m_trailProgram);
    gl::SetMatrix(m_t.viewProj, f.viewProj.m);
    glUniform3f(m_t.cameraPos, f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
    glUniform4f(m_t.fog, f.fog[0], f.fog[1], f.fog[2], f.fog[3]);
    m_t.sky.Set(f);
    glBindVertexArray(m_trailVao);
    // A ribbon is a single sheet; where it bends sharply a triangle can turn over, and culling
    // would leave a hole there.
    glDisable(GL_CULL_FACE);
    // What glMultiDrawArrays does, which ES lacks.
    for (size_t i = 0; i < m_firsts.size(); ++i) glDrawArrays(GL_TRIANGLE_STRIP, m_firsts[i], m_counts[i]);
}

}  // namespace engine
