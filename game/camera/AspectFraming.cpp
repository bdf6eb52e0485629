/*
 * Computes the lens in tangents of the half angle, since the visible width grows in proportion to
 * them; widening comes first and distance makes up the rest.
 */
#include "game/camera/AspectFraming.h"

#include "engine/math/Mathf.h"

#include <cmath>

AspectFraming AspectFraming::For(float aspect, float fieldOfView) {
    AspectFraming f;
    f.fieldOfView = fieldOfView;
    if (!(aspect > 0.f) || !(fieldOfView > 0.f) || aspect >= k_referenceAspect) return f;
    const float toRad = engine::Mathf::Deg2Rad * 0.5f;
    const float base = std::tan(fieldOfView * toRad);
    const float coverage = std::pow(aspect / k_referenceAspect, k_coverageExponent);
    // Tangent of the vertical half angle that shows `coverage` of the landscape width.
    const float wanted = base * k_referenceAspect * coverage / aspect;
    const float widest = std::tan(engine::Mathf::Max(k_maxFieldOfView, fieldOfView) * toRad);
    const float used = engine::Mathf::Clamp(wanted, base, widest);
    f.fieldOfView = 2.f * std::atan(used) * engine::Mathf::Rad2Deg;
    // At 9:16 with a 60 degree lens, wanted is about 1.37 and widest about 0.77: the view opens to
    // 75 degrees and the distance grows about 1.78 times.
    f.distanceScale = engine::Mathf::Max(wanted / used, 1.f);
    return f;
}
