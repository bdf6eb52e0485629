/*
 * Answers ray, sweep and box queries from a short array of raw proxy pointers when it can, and
 * from the base class's tree walk otherwise. Gather fills the array through aabbTest and records
 * the shrunken region it vouches for; Within then decides for each later query which of the two
 * paths it takes. The array is valid while m_count is not k_none, so the overrides that alter the
 * trees call Drop before they forward to the base.
 */
#include "engine/physics/CandidateBroadphase.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Rounding in the walk's box tests moves a box's faces by a few ulps of its coordinates; this is well
// clear of that (16 ulps and more), and well under the millimetre a controller keeps from what it stands on.
constexpr btScalar k_margin = 2e-4f;
constexpr btScalar k_relativeMargin = 2e-6f;

struct Lister : btBroadphaseAabbCallback {
    const btDbvtProxy** out;
    int capacity;
    // Keeps rising past capacity, so that Gather can tell a full list from one that overflowed: 65
    // hits store 64 pointers and leave 65 here.
    int count = 0;
    Lister(const btDbvtProxy** o, int c) : out(o), capacity(c) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (count < capacity) out[count] = static_cast<const btDbvtProxy*>(proxy);
        ++count;
        return true;
    }
};

}  // namespace

bool CandidateBroadphase::Within(const btVector3& lo, const btVector3& hi) const {
    // A count of zero is still a gathered region, one known to be empty.
    if (m_count == k_none) return false;
    for (int i = 0; i < 3; ++i)
        if (!(lo[i] >= m_innerMin[i] && hi[i] <= m_innerMax[i])) return false;  // NaN is outside too
    return true;
}

bool CandidateBroadphase::Gather(const btVector3& lo, const btVector3& hi) {
    // Must come first: aabbTest below is this class's override, and with an old list in force it
    // could answer from that instead of the trees.
    Drop();
    Lister lister(m_listed, k_capacity);
    aabbTest(lo, hi, lister);  // walks the dynamic set, then the fixed one, as rayTest does
    if (lister.count > k_capacity) return false;
    btScalar extent = 0;
    for (int i = 0; i < 3; ++i) extent = std::max({extent, std::abs(lo[i]), std::abs(hi[i])});
    // At coordinates up to 100 this gives 2e-4 + 2e-4 = 4e-4.
    m_margin = k_margin + k_relativeMargin * extent;
    m_innerMin = lo + btVector3(m_margin, m_margin, m_margin);
    m_innerMax = hi - btVector3(m_margin, m_margin, m_margin);
    m_count = lister.count;
    return true;
}

// False means not proven clear, so the caller still has to make its query.
bool CandidateBroadphase::Clear(const btVector3& lo, const btVector3& hi, Ignored ignored, const void* context) const {
    if (!Within(lo, hi)) return false;
    const btVector3 grow(m_margin, m_margin, m_margin);
    const btDbvtVolume near = btDbvtVolume::FromMM(lo - grow, hi + grow);
    for (int i = 0; i < m_count; ++i)
        if (Intersect(m_listed[i]->leaf->volume, near) && !ignored(*m_listed[i], context)) return false;
    return true;
}

void CandidateBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                                  const btVector3& aabbMin, const btVector3& aabbMax) {
    // The box swept by the whole cast: from x = 0 to 5 with extents of -0.5 to 0.5, it spans -0.5
    // to 5.5.
    btVector3 lo = rayFrom, hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    if (!Within(lo + aabbMin, hi + aabbMax)) return btDbvtBroadphase::rayTest(rayFrom, rayTo, callback, aabbMin, aabbMax);
    // The walk's own leaf test, with its limit read once before the first leaf as the walk does.
    const btScalar lambdaMax = callback.m_lambda_max;
    for (int i = 0; i < m_count; ++i) {
        const btDbvtVolume& volume = m_listed[i]->leaf->volume;
        // Growing the volume by the cast box's opposite extents lets a plain ray stand for the
        // sweep: 2 to 3 with extents -0.2 to 0.5 becomes 1.5 to 3.2.
        const btVector3 bounds[2] = {volume.Mins() - aabbMax, volume.Maxs() - aabbMin};
        btScalar tmin = 1;
        if (btRayAabb2(rayFrom, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0, lambdaMax))
            callback.process(m_listed[i]);  // its answer does not stop the walk either
    }
}

void CandidateBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    if (!Within(aabbMin, aabbMax)) return btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (int i = 0; i < m_count; ++i)
        if (Intersect(m_listed[i]->leaf->volume, bounds)) callback.process(m_listed[i]);
}

btBroadphaseProxy* CandidateBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                    void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                    btDispatcher* dispatcher) {
    Drop();
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                         collisionFilterMask, dispatcher);
}

void CandidateBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // The base frees the proxy, and the list may still point to it.
    Drop();
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void CandidateBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                  btDispatcher* dispatcher) {
    // A box moved into the region would be missing from the list.
    Drop();
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void CandidateBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    Drop();
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void CandidateBroadphase::resetPool(btDispatcher* dispatcher) {
    Drop();
    btDbvtBroadphase::resetPool(dispatcher);
}

}  // namespace engine::detail
