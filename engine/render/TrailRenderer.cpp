/*
 * Records the object's positions in a ring buffer, where m_first is the oldest point and m_count
 * the number in use. Sample first drops expired points, then adds the current position if it is
 * far enough from the newest one.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

void TrailRenderer::Describe(Schema<TrailRenderer>& s) {
    s.Field("emitting", &TrailRenderer::emitting);
    s.Field("time", &TrailRenderer::time);
    s.Field("width", &TrailRenderer::width);
    s.Field("endWidth", &TrailRenderer::endWidth);
    s.Field("color", &TrailRenderer::color);
    s.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    s.Operation("Clear", &TrailRenderer::Clear);
}

void TrailRenderer::Clear() {
    m_first = 0;
    m_count = 0;
}

void TrailRenderer::Sample() {
    const double now = Time::timeAsDouble();
    while (m_count > 0 && now - point(0).time >= static_cast<double>(time)) {
        m_first = (m_first + 1) % k_capacity;
        --m_count;
    }
    if (!emitting) return;
    m_head = transform().position();
    const float minDistance = minVertexDistance > 0.f ? minVertexDistance : 0.f;
    // Compares squares to avoid a root: with a minimum of 0.1, a move of 0.05 gives 0.0025 < 0.01
    // and adds nothing. m_head has already been updated, so the ribbon still reaches the object.
    if (m_count > 0 && (m_head - point(m_count - 1).position).sqrMagnitude() < minDistance * minDistance) return;
    if (m_count == k_capacity) {  // the oldest point makes room
        m_first = (m_first + 1) % k_capacity;
        --m_count;
    }
    // The slot wraps around: m_first 127 with 2 points in use writes to 129 % 128 = 1.
    m_points[static_cast<size_t>((m_first + m_count) % k_capacity)] = Point{m_head, now};
    ++m_count;
}

}  // namespace engine
