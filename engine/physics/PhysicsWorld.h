#pragma once
// The physics world of the running engine: every enabled collider and rigid body on an active object.
// It is made by the first collider or body (or by Get()) and owned by the Runtime, which destroys it
// after its scenes.
//
// One FixedStep (0.02 s, on scaled time, so none at time scale 0):
//   sync moved and edited colliders → one Bullet step of exactly dt → simulated bodies write their pose
//   back to their Transform → contact and trigger pairs → callbacks.
// The pairs are those the step's collision detection found, at the poses the step started from (moves
// and teleports made since the last step included), with the impulses the step's solver applied.
//
// Callbacks go to every active and enabled component of both objects (and of the object carrying the
// Rigidbody, when the collider sits on a child of it), in this order within a step: exits of pairs that
// ended because a collider left the world, exits of pairs that stopped touching, enters, then stays.
// A pair gets Enter on the first step it touches, Stay on each later step, Exit on the first step it no
// longer does. Pairs are ordered by the creation order of their colliders, so runs repeat exactly.
// Whether a pair has anyone to hear it is settled when the step queues its callbacks: a pair no component
// of its objects took then is not sent in that step, even to a component one of the step's callbacks
// made meanwhile. A pair whose two sides slept through the step keeps its record as it was (Bullet
// neither tested nor solved it), and costs next to nothing.
//
// Which pairs report (as mainstream engines do):
//   - trigger with anything (controller, body, trigger, static collider) when at least one of the two
//     moves as a body or is a character controller: two static triggers, or a static trigger and a static
//     collider, never pair;
//   - solid with solid when at least one has a non-kinematic Rigidbody (a character controller counts as
//     a kinematic solid): kinematic or static against static or kinematic never reports;
//   - never two colliders of the same body.
// Triggers touch when they overlap; solids when they are within Physics::defaultContactOffset.
//
// Leaving the world: disabling a collider (or its Rigidbody's collider set changing), deactivating its
// object, or destroying it takes it out at once: queries no longer see it. Its current pairs end with
// Exit on the next step, to both sides (components of a deactivated object receive nothing, as for every
// hook, so there only the other side hears it). Enabling it again gives Enter on the next step where it
// overlaps. A destroyed collider cannot be named at the next step, so its partners get their Exit when the
// destruction is carried out (end of frame).
// Teleports need no call: a collider moved by setting its Transform is where it is at the next step, and
// its pairs end or begin there.
//
// A world in which nothing is awake (every body asleep since the step before, no kinematic body, no
// character controller, nothing woken, added, removed or rebuilt since the last step) steps cheaply: Bullet
// would test, solve and move nothing, so only its broad phase is kept up to date and the pair table stands.
// Field edits are still looked at every step. Runs are the same either way.

#include "engine/core/Runtime.h"

#include <cstddef>
#include <memory>

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld final : public Subsystem {
public:
    static PhysicsWorld& Get();
    static PhysicsWorld* TryGet();
    ~PhysicsWorld() override;

    void FixedStep(float dt) override;
    // Brings colliders and bodies moved or edited since the last sync up to date. Steps and queries call it.
    void SyncTransforms();

    size_t colliderCount() const;
    size_t bodyCount() const;
    // Current trigger and contact pairs.
    size_t pairCount() const;
    // Whether the next step is one of a world in which nothing is awake (as far as is known now).
    bool allAsleep() const;
    // Off, every step is a full one (to compare the two).
    void SetStepsAsleep(bool on);

    // Colliders and bodies come and go through these, as they are enabled, disabled, destroyed or edited.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Forget(Collider& c);
    void Rebuild(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);

    // Its three parts (the binding into Bullet, the transform sync, the pair table), for the physics
    // sources only.
    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    PhysicsWorld();
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
