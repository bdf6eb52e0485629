#pragma once
// A particle emitter simulated on the engine's frame (scaled time), in a pool of maxParticles made
// once, with its own random sequence, so the same run gives the same particles, with or without a
// window. The renderer draws them as soft round camera-facing sprites.
//
//   {"type": "ParticleSystem", "color": "#D9C7A0", "startSize": [0.2, 0.35], "startSpeed": 1.5,
//    "lifetime": [0.4, 0.7], "rateOverTime": 20, "burstCount": 0, "duration": 1, "looping": true,
//    "playOnAwake": false, "gravityModifier": 0.2, "maxParticles": 64, "direction": [0, 1, 0],
//    "shapeAngle": 30, "shapeRadius": 0.2, "endSize": 1.5, "fadeOut": true, "simulationSpace": "World"}
//
// startSize, startSpeed and lifetime are a number or a [min, max] range. Particles leave the emitter
// inside a cone of shapeAngle degrees around `direction` (local to the object), from a disc of
// shapeRadius. Each cycle of `duration` seconds starts with burstCount particles; rateOverTime adds
// more per second while the system plays. A system that does not loop stops emitting after one cycle.

#include "engine/assets/SchemaFwd.h"

#include <nlohmann/json_fwd.hpp>
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/math/Vector3.h"
#include "engine/render/ComponentSet.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A value picked uniformly between min and max for each particle.
struct FloatRange {
    float min = 0.f;
    float max = 0.f;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}
    FloatRange(float a, float b) : min(a), max(b) {}
};

template <>
struct FieldCodec<FloatRange> {
    static void Read(FloatRange& out, const nlohmann::json& v, LoadContext& ctx);
};

enum class SimulationSpace { World, Local };

template <>
struct EnumTraits<SimulationSpace> {
    static const std::vector<std::pair<const char*, SimulationSpace>>& entries();
};

class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position;  // world space, or local to the object with SimulationSpace::Local
        Vector3 velocity;
        float age = 0.f;
        float lifetime = 1.f;
        float size = 1.f;
    };

    Color color = Color::white();
    FloatRange startSize{0.25f};
    FloatRange startSpeed{2.f};
    FloatRange lifetime{1.f};
    float rateOverTime = 10.f;
    int burstCount = 0;
    float duration = 1.f;
    bool looping = true;
    bool playOnAwake = true;
    float gravityModifier = 0.f;
    int maxParticles = 200;
    Vector3 direction = Vector3::up();
    float shapeAngle = 25.f;
    float shapeRadius = 0.f;
    float endSize = 1.f;  // size at the end of a particle's life, relative to its start size
    bool fadeOut = true;  // alpha falls to 0 over each particle's life
    SimulationSpace simulationSpace = SimulationSpace::World;
    uint32_t seed = 0;  // 0: derived from the object's name

    static void Describe(Schema<ParticleSystem>& s);

    // Starts emitting (a stopped system starts a new cycle, with its burst); no effect while playing.
    void Play();
    // Stops emitting; particles already out live on until their lifetime ends.
    void Stop();
    // Removes every particle at once.
    void Clear();
    // Sends out `count` particles now, playing or not, as far as the pool has room.
    void Emit(int count);

    // From Play until Stop, or until a system that does not loop has finished and its particles are gone.
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing && m_emitting; }
    int particleCount() const { return m_count; }
    std::span<const Particle> particles() const { return {m_pool.data(), static_cast<size_t>(m_count)}; }
    // Time into the current cycle.
    float time() const { return m_time; }

    // One step of the simulation; the engine's frame calls it through Update.
    void Simulate(float dt);

    static const std::vector<ParticleSystem*>& enabledSystems() { return s_enabled.items(); }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override { s_enabled.Remove(this); }
    void Update() override { Simulate(Time::deltaTime()); }

public:
    ~ParticleSystem() override { s_enabled.Remove(this); }

private:
    void EnsurePool();
    void Spawn(int count);

    std::vector<Particle> m_pool;
    int m_count = 0;
    bool m_playing = false;
    bool m_emitting = false;
    float m_time = 0.f;
    float m_emitDebt = 0.f;  // fractional particles carried to the next step
    bool m_seeded = false;
    Random m_random;
    static inline ComponentSet<ParticleSystem> s_enabled;
};

}  // namespace engine
