#pragma once
// Helpers for physics tests: object builders and a component that writes every physics callback it
// receives into a shared journal as "receiver.Event(partner)".

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

constexpr float k_dt = 1.0f / 60.0f;
using Lines = std::vector<std::string>;

inline Lines& Journal() {
    static Lines j;
    return j;
}
inline Lines TakeJournal() {
    Lines j;
    j.swap(Journal());
    return j;
}

class Recorder : public Component {
public:
    std::vector<Collision> collisions;  // every collision callback's argument, in order

    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override { NoteCollision("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { NoteCollision("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { NoteCollision("CollisionExit", c); }

private:
    void Note(const char* what, Collider& other) {
        Journal().push_back(sceneObject().name() + "." + what + "(" + other.sceneObject().name() + ")");
    }
    void NoteCollision(const char* what, const Collision& c) {
        collisions.push_back(c);
        Note(what, *c.collider);
    }
};

template <class C = BoxCollider>
C& Box(Runtime& rt, const char* name, Vector3 position, Vector3 size, bool trigger = false) {
    auto& o = rt.CreateObject(name);
    o.transform().SetPosition(position);
    auto& c = o.AddComponent<C>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

inline CharacterController& Controller(Runtime& rt, const char* name, Vector3 feet) {
    auto& o = rt.CreateObject(name);
    o.transform().SetPosition(feet);
    auto& c = o.AddComponent<CharacterController>();
    c.center = {0, 1, 0};  // feet at the object's position
    return c;
}

// The controller's feet: its object's position less the distance it floats above what it stands on.
inline float FeetHeight(const CharacterController& c) { return c.transform().position().y; }

// Frames of walking: a horizontal displacement plus a fall that grows as gravity would make it.
struct Walk {
    CharacterController& c;
    Runtime& rt;
    float fallSpeed = 0;
    CollisionFlags Frame(Vector3 horizontalVelocity, float gravity = 20) {
        fallSpeed = c.isGrounded() ? 2.0f : fallSpeed + gravity * k_dt;
        const CollisionFlags f = c.Move((horizontalVelocity - Vector3::up() * fallSpeed) * k_dt);
        rt.Frame(k_dt);
        return f;
    }
};

}  // namespace physics_test
