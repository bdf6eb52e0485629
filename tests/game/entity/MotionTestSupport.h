#pragma once
// A small entity for motion tests: one state that walks towards `input`, jumps on request, falls with
// gravity and sticks to the ground; it slides down slopes that are too steep.

#include "game/entity/Entity.h"
#include "game/entity/EntityStateManager.h"

#include "engine/assets/Schema.h"
#include "engine/math/Vector3.h"

namespace motion {

using namespace KESTRELBAY::StrideKit;

class Walker : public Entity<Walker> {
public:
    engine::Vector3 input;
    bool jumpRequested = false;
    float gravity = 30;
    int groundEnters = 0, groundExits = 0, highLedges = 0, slopeLimits = 0;
    engine::Vector3 lastSlopeNormal;

    void HandleSlopeLimit(const engine::RaycastHit& hit) override {
        ++slopeLimits;
        lastSlopeNormal = hit.normal;
        // Slide: the part of gravity along the slope.
        velocity = velocity + engine::Vector3::ProjectOnPlane(engine::Vector3::down(), hit.normal) * gravity *
                                  engine::Time::deltaTime();
    }
    void HandleHighLedge(const engine::RaycastHit&) override { ++highLedges; }

protected:
    void OnCreate() override {
        Entity<Walker>::OnCreate();
        entityEvents.OnGroundEnter.AddListener(*this, [this] { ++groundEnters; });
        entityEvents.OnGroundExit.AddListener(*this, [this] { ++groundExits; });
    }
};

class MoveState : public EntityState<Walker> {
public:
    void OnContact(Walker&, engine::Collider&) override { ++contacts; }
    int contacts = 0;

protected:
    void OnEnter(Walker&) override {}
    void OnExit(Walker&) override {}
    void OnStep(Walker& w) override {
        if (w.input.sqrMagnitude() > 0) w.Accelerate(w.input, 40, 30, 6);
        else w.Decelerate(60);
        if (w.jumpRequested && w.isGrounded()) {
            w.velocity.y = 12;
            w.jumpRequested = false;
        }
        w.Gravity(w.gravity);
        w.SnapToGround(5);
    }
};

class WalkerStateManager : public EntityStateManager<Walker> {
protected:
    StateList GetStateList() override {
        StateList list;
        list.push_back(std::make_unique<MoveState>());
        return list;
    }
};

// Moves its object at a constant velocity (a platform on rails).
class PlatformMover : public engine::Component {
public:
    engine::Vector3 velocity;
    template <class S>
    static void Describe(S& s) { s.Field("velocity", &PlatformMover::velocity); }

protected:
    void Update() override { transform().SetPosition(transform().position() + velocity * engine::Time::deltaTime()); }
};

// A level object that counts entity contacts.
class ContactCounter : public engine::Component, public IEntityContact {
public:
    int contacts = 0;
    void OnEntityContact(Entity<>&) override { ++contacts; }
};

}  // namespace motion
