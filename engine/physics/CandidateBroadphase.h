#pragma once
// Bullet's tree broad phase, which can answer a run of rays and sweeps through one small region from a
// list of the objects there, gathered once, instead of walking its trees for each. A character's move
// sweeps and probes several times around the same few objects, and the walk cost more than the tests.
//
// The list holds the region's objects in the order a walk of the trees visits them, and each query tests
// every listed object exactly as the walk tests a leaf, so it visits the same objects in the same order
// and its results are the walk's, bit for bit. A query reaching outside the region, any change to the
// trees (an object added, removed or moved, a pair update), or a region holding more objects than the
// list keeps, all go back to the walk. Box queries are answered the same way.

#include "engine/physics/BulletIncludes.h"

namespace engine::detail {

class CandidateBroadphase final : public btDbvtBroadphase {
public:
    // Lists what touches [lo, hi]; false (and nothing listed) when that is more than the list holds.
    bool Gather(const btVector3& lo, const btVector3& hi);
    void Drop() { m_count = k_none; }
    bool gathered() const { return m_count != k_none; }
    // True when [lo, hi] lies within the listed region and no listed entry comes near it but those
    // `ignored` says the asking query leaves out: such a query within it can meet nothing.
    using Ignored = bool (*)(const btBroadphaseProxy& proxy, const void* context);
    bool Clear(const btVector3& lo, const btVector3& hi, Ignored ignored, const void* context) const;

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;

    // Everything that changes the trees drops the list.
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

private:
    bool Within(const btVector3& lo, const btVector3& hi) const;

    static constexpr int k_capacity = 64;
    static constexpr int k_none = -1;
    const btDbvtProxy* m_listed[k_capacity] = {};
    int m_count = k_none;
    // The region less a margin for rounding: a query whose reach stays inside it can only meet listed objects.
    btVector3 m_innerMin{0, 0, 0}, m_innerMax{0, 0, 0};
    btScalar m_margin = 0;
};

}  // namespace engine::detail
