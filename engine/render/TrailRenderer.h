#pragma once
// A ribbon left behind a moving object: it records where the object was for the last `time` seconds
// (scaled time) and the renderer draws a camera-facing strip through those points, narrowing from
// `width` to `endWidth` and fading out towards the tail. Points are kept in a fixed ring.
//
//   {"type": "TrailRenderer", "emitting": true, "time": 0.35, "width": 0.3, "endWidth": 0,
//    "color": "#FFFFFFC0", "minVertexDistance": 0.05}
//
// With `emitting` off no new points are added; the ones already there age out.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/ComponentSet.h"

#include <array>

namespace engine {

class TrailRenderer : public Component {
public:
    static constexpr int k_capacity = 128;

    struct Point {
        Vector3 position;
        double time = 0;  // when it was recorded
    };

    bool emitting = true;
    float time = 0.5f;
    float width = 0.25f;
    float endWidth = 0.f;
    Color color = Color::white();
    float minVertexDistance = 0.1f;

    static void Describe(Schema<TrailRenderer>& s);

    // Removes every point.
    void Clear();
    int pointCount() const { return m_count; }
    // Oldest first.
    const Point& point(int i) const { return m_points[static_cast<size_t>((m_first + i) % k_capacity)]; }
    // Where the object is now (the head of the ribbon), while it has points.
    Vector3 head() const { return m_head; }

    // Ages points out and records the object's position; the engine's frame calls it after the updates.
    void Sample();

    static const std::vector<TrailRenderer*>& enabledTrails() { return s_enabled.items(); }

protected:
    void OnEnable() override { s_enabled.Add(this); }
    void OnDisable() override { s_enabled.Remove(this); }
    void LateUpdate() override { Sample(); }

public:
    ~TrailRenderer() override { s_enabled.Remove(this); }

private:
    std::array<Point, k_capacity> m_points{};
    int m_first = 0;
    int m_count = 0;
    Vector3 m_head;
    static inline ComponentSet<TrailRenderer> s_enabled;
};

}  // namespace engine
