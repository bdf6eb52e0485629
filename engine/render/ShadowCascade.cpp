#include "engine/render/ShadowCascade.h"

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

#include <cmath>

namespace engine {

ShadowCascade ShadowCascade::Fit(const View& view, float from, float to, Vector3 lightForward, int texels, Region region) {
    ShadowCascade c;
    from = Mathf::Max(from, 0.f);
    to = Mathf::Max(to, from + 1e-3f);
    c.from = from;
    c.to = to;
    // The slice is bounded by two rectangles across the view; the smallest sphere through their corners
    // has its centre on the view axis, unless the far rectangle alone needs a larger one.
    const float tanHalf = std::tan(Mathf::Clamp(view.fieldOfView, 1e-2f, 179.f) * Mathf::Deg2Rad * 0.5f);
    const float diagonal = tanHalf * std::sqrt(1.f + view.aspect * view.aspect);
    const float kn = from * diagonal, kf = to * diagonal;
    float along = (to * to + kf * kf - from * from - kn * kn) / (2.f * (to - from));
    along = Mathf::Min(along, to);
    float radius = std::sqrt((to - along) * (to - along) + kf * kf);
    // Rounded up, so tiny changes of the view (a wobbling field of view) do not resize the texels.
    radius = std::ceil(radius * 4.f) / 4.f;
    Vector3 center = view.position + view.forward * along;

    const Vector3 l = lightForward;
    const Vector3 up = Mathf::Abs(l.y) > 0.99f ? Vector3::forward() : Vector3::up();
    // Whole shadow-map texels only, so edges do not crawl while the camera moves.
    const float texel = 2.f * radius / static_cast<float>(texels);
    const Matrix4x4 axes = Matrix4x4::LookAt(Vector3::zero(), l, up);
    Vector3 local = axes.MultiplyPoint3x4(center);
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    center = axes.inverse().MultiplyPoint3x4(local);

    const Matrix4x4 lightView = Matrix4x4::LookAt(center - l * (2.f * radius), center, up);
    const Matrix4x4 lightProj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.f, 4.f * radius);
    c.lightViewProj = lightProj * lightView;
    // Clip space to the cascade's region of the atlas, depth into [0, 1].
    const Matrix4x4 toAtlas = Matrix4x4::TRS({region.x + 0.5f * region.width, region.y + 0.5f * region.height, 0.5f},
                                             Quaternion::identity(), {0.5f * region.width, 0.5f * region.height, 0.5f});
    c.shadowMatrix = toAtlas * c.lightViewProj;
    c.region = region;
    c.center = center;
    c.radius = radius;
    c.texelWorld = texel;
    return c;
}

}  // namespace engine
