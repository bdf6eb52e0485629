#pragma once
// Queries against the physics world, and its global settings.
//
// Layer masks: bit n stands for layer n of the collider's object; the default for casts leaves out
// layer 2 (Layers::IgnoreRaycast). Triggers are reported according to the QueryTriggerInteraction, where
// UseGlobal reads queriesHitTriggers. Disabled colliders and colliders on inactive objects are not there.
//
// Casts report the nearest hit, and never a collider that already overlaps the ray's origin or the cast
// shape where it starts (so a character's own capsule never shows up in its casts). Mesh colliders are
// hit by rays from their front side only. Overlaps report every collider they touch, the caller's own
// included, up to the size of the caller's buffer. No query allocates; each first brings moved colliders
// up to date.
//
// `ignore` leaves one collider out of a query altogether. A caller that starts a cast inside its own
// collider passes it: the result is the same, and testing the start overlap against it costs more than
// the rest of the query.

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>

namespace engine {

class Collider;

class Physics {
public:
    // Solid colliders closer than this count as touching for collision callbacks.
    static inline float defaultContactOffset = 0.01f;
    static inline bool queriesHitTriggers = true;
    static inline Vector3 gravity{0, -9.81f, 0};

    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        uint32_t layerMask = Layers::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const Collider* ignore = nullptr);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        uint32_t layerMask = Layers::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const Collider* ignore = nullptr);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, uint32_t layerMask = Layers::DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                           const Collider* ignore = nullptr);
    // point1 and point2 are the centres of the capsule's end spheres.
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                            float maxDistance = Mathf::Infinity, uint32_t layerMask = Layers::DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                            const Collider* ignore = nullptr);

    static int OverlapSphereNonAlloc(Vector3 center, float radius, Collider** results, int maxResults,
                                     uint32_t layerMask = Layers::AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                     const Collider* ignore = nullptr);
    static int OverlapCapsuleNonAlloc(Vector3 point1, Vector3 point2, float radius, Collider** results,
                                      int maxResults, uint32_t layerMask = Layers::AllLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                                      const Collider* ignore = nullptr);
    static bool CheckSphere(Vector3 center, float radius, uint32_t layerMask = Layers::AllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                            const Collider* ignore = nullptr);

    // The shortest translation that separates collider a, placed at posA/rotA, from collider b at
    // posB/rotB (each pose stands for its object's Transform; centres and scale apply as usual):
    // move a by direction * distance. False, with distance 0, when they do not overlap. A mesh collider is
    // resolved against its deepest triangle; two meshes never report.
    static bool ComputePenetration(const Collider& a, Vector3 posA, Quaternion rotA, const Collider& b, Vector3 posB,
                                   Quaternion rotB, Vector3& direction, float& distance);

    static void SyncTransforms();
};

}  // namespace engine
