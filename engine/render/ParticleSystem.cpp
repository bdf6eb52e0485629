/*
 * Reads particle settings from scene data and runs the emitter as a fixed pool whose first m_count
 * entries are the live particles. Play, Emit and Simulate all create particles through Spawn,
 * which fills free slots at the end of the live range; Simulate ages and moves them and closes the
 * gaps left by the dead. EnsurePool must run before Spawn, since it sizes the pool and seeds the
 * random sequence that Spawn draws from.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Fixed gravity rather than the physics setting: effects should not change when physics is tuned.
constexpr float k_gravity = -9.81f;
// A pool larger than this is an authoring mistake, not an effect.
constexpr int k_poolLimit = 10000;

// 32-bit FNV-1a. The multiplication is meant to wrap, and the result depends only on the bytes of
// the name, so a seed made from it repeats from run to run.
uint32_t NameHash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Two unit vectors perpendicular to d and to each other.
void Basis(Vector3 d, Vector3& u, Vector3& v) {
    // The helper must not be nearly parallel to d, or the cross product shrinks towards zero and
    // cannot be normalized. For d = (0, 1, 0) the helper is right, giving u = (0, 0, 1) and v =
    // (1, 0, 0). d has to be a unit vector, as v is not normalized.
    const Vector3 helper = Mathf::Abs(d.y) < 0.9f ? Vector3::up() : Vector3::right();
    u = Vector3::Cross(helper, d).normalized();
    v = Vector3::Cross(d, u);
}
}  // namespace

// A single number sets min and max alike. On an error the message goes to ctx and out keeps the
// value it had.
void FieldCodec<FloatRange>::Read(FloatRange& out, const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_number()) {
        double d = 0;
        std::string why;
        if (detail::ReadReal(v, true, d, why)) out = FloatRange(static_cast<float>(d));
        else ctx.Error(why);
        return;
    }
    float f[2];
    size_t n;
    std::string why;
    if (detail::ReadFloats(v, f, 2, 2, n, &why)) out = FloatRange(f[0], f[1]);
    else ctx.Error(why.empty() ? "expected a number or [min, max], found " + JsonTypeName(v) : why);
}

const std::vector<std::pair<const char*, SimulationSpace>>& EnumTraits<SimulationSpace>::entries() {
    static const std::vector<std::pair<const char*, SimulationSpace>> k{{"World", SimulationSpace::World},
                                                                        {"Local", SimulationSpace::Local}};
    return k;
}

void ParticleSystem::Describe(Schema<ParticleSystem>& s) {
    s.Field("color", &ParticleSystem::color);
    s.Field("startSize", &ParticleSystem::startSize);
    s.Field("startSpeed", &ParticleSystem::startSpeed);
    s.Field("lifetime", &ParticleSystem::lifetime);
    s.Field("rateOverTime", &ParticleSystem::rateOverTime);
    s.Field("burstCount", &ParticleSystem::burstCount);
    s.Field("duration", &ParticleSystem::duration);
    s.Field("looping", &ParticleSystem::looping);
    s.Field("playOnAwake", &ParticleSystem::playOnAwake);
    s.Field("gravityModifier", &ParticleSystem::gravityModifier);
    s.Field("maxParticles", &ParticleSystem::maxParticles);
    s.Field("direction", &ParticleSystem::direction);
    s.Field("shapeAngle", &ParticleSystem::shapeAngle);
    s.Field("shapeRadius", &ParticleSystem::shapeRadius);
    s.Field("endSize", &ParticleSystem::endSize);
    s.Field("fadeOut", &ParticleSystem::fadeOut);
    s.Field("simulationSpace", &ParticleSystem::simulationSpace);
    s.Field("seed", &ParticleSystem::seed);
    s.Operation("Play", &ParticleSystem::Play);
    s.Operation("Stop", &ParticleSystem::Stop);
    s.Operation("Clear", &ParticleSystem::Clear);
    s.Operation("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::OnCreate() { EnsurePool(); }

void ParticleSystem::OnEnable() {
    s_enabled.Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::EnsurePool() {
    if (!m_seeded) {
        // A seed of 0 falls back to the name, so objects with the same name share a sequence.
        // Seeding happens once; a later change to seed has no effect.
        m_random.Seed(seed ? seed : NameHash(created() ? sceneObject().name() : std::string_view{}));
        m_seeded = true;
    }
    const size_t want = static_cast<size_t>(std::clamp(maxParticles, 0, k_poolLimit));
    if (m_pool.size() != want) {
        m_pool.resize(want);
        // Shrinking the pool cuts off the live particles past its new end, so m_count must follow
        // or it would index outside the pool.
        m_count = std::min(m_count, static_cast<int>(want));
    }
}

void ParticleSystem::Play() {
    if (m_playing) return;
    EnsurePool();
    m_playing = true;
    m_emitting = true;
    m_time = 0.f;
    m_emitDebt = 0.f;
    // The first cycle's burst comes from here; Simulate adds those of later cycles.
    Spawn(burstCount);
}

void ParticleSystem::Stop() {
    m_playing = false;
    m_emitting = false;
}

void ParticleSystem::Clear() { m_count = 0; }

void ParticleSystem::Emit(int count) {
    EnsurePool();
    Spawn(count);
}

// Adds up to count particles and drops whatever the pool has no room for.
void ParticleSystem::Spawn(int count) {
    if (count <= 0) return;
    const bool local = simulationSpace == SimulationSpace::Local;
    Vector3 origin = Vector3::zero();
    Vector3 axis = direction.sqrMagnitude() > 1e-12f ? direction.normalized() : Vector3::up();
    // World particles take the object's place and rotation at birth and then move independently.
    // Local ones start around zero in the object's own frame.
    if (!local && created()) {
        origin = transform().position();
        axis = transform().TransformDirection(axis);
    }
    Vector3 u, v;
    Basis(axis, u, v);
    // An angle of 0 gives cosMax = 1, so every particle follows the axis; 180 gives -1 and covers
    // the whole sphere.
    const float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0.f, 180.f) * Mathf::Deg2Rad);
    for (int i = 0; i < count && m_count < static_cast<int>(m_pool.size()); ++i) {
        Particle& p = m_pool[static_cast<size_t>(m_count++)];
        // Uniform over the cone's cap: cos(theta) uniform in [cos(max), 1].
        const float cosT = m_random.Range(cosMax, 1.f);
        // Rounding can push 1 - cosT * cosT just below zero, which would make the root NaN.
        const float sinT = std::sqrt(Mathf::Max(0.f, 1.f - cosT * cosT));
        const float phi = m_random.Range(0.f, 2.f * Mathf::PI);
        const Vector3 dir = axis * cosT + u * (sinT * std::cos(phi)) + v * (sinT * std::sin(phi));
        const Vector2 disc = m_random.insideUnitCircle() * shapeRadius;
        p.position = origin + u * disc.x + v * disc.y;
        p.velocity = dir * m_random.Range(startSpeed.min, startSpeed.max);
        p.lifetime = Mathf::Max(m_random.Range(lifetime.min, lifetime.max), 1e-3f);
        p.size = m_random.Range(startSize.min, startSize.max);
        p.age = 0.f;
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0.f) dt = 0.f;
    // Gravity points down in the world; local particles take it in the object's frame.
    Vector3 gravity{0.f, k_gravity * gravityModifier * dt, 0.f};
    if (simulationSpace == SimulationSpace::Local && created()) gravity = transform().InverseTransformDirection(gravity);
    for (int i = 0; i < m_count;) {
        Particle& p = m_pool[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap. i stays put so that the moved particle is aged
            // in this step too.
            p = m_pool[static_cast<size_t>(--m_count)];
            continue;
        }
        // gravity already includes dt. Velocity changes before position, so the new speed counts
        // within the same step.
        p.velocity += gravity;
        p.position += p.velocity * dt;
        ++i;
    }
    // Particles left after Stop, or sent by Emit without Play, have been moved above; only
    // emission needs a playing system.
    if (!m_playing) return;
    if (m_emitting) {
        m_time += dt;
        // At 20 per second and dt = 0.016 each step adds 0.32: the fourth reaches 1.28, spawns one
        // and carries 0.28.
        m_emitDebt += Mathf::Max(rateOverTime, 0.f) * dt;
        // The tolerance keeps float sums such as 50 x 0.4 from falling just short of a whole particle.
        const int n = static_cast<int>(m_emitDebt + 1e-4f);
        m_emitDebt -= static_cast<float>(n);
        Spawn(n);
        const float cycle = Mathf::Max(duration, 1e-3f);
        // A long step can cross several cycles: with a duration of 1, going from 0 to 2.5 gives
        // two bursts and leaves m_time at 0.5. The floor on cycle keeps this loop finite when
        // duration is 0.
        while (m_emitting && m_time >= cycle) {
            if (looping) {
                m_time -= cycle;
                Spawn(burstCount);
            } else {
                m_emitting = false;
            }
        }
    }
    if (!m_emitting && m_count == 0) m_playing = false;
}

}  // namespace engine
