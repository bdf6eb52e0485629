#pragma once
// What OnCollisionEnter/Stay/Exit receive: the other side of a contact pair, seen from the receiver.

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct Collision {
    struct Contact {
        Vector3 point;
        Vector3 normal;          // points from the other collider toward the receiver
        float separation = 0;    // negative while the two overlap
    };
    static constexpr int k_maxContacts = 4;

    Collider* collider = nullptr;        // the other collider
    Rigidbody* rigidbody = nullptr;      // the other collider's body, if it has one
    Collider* thisCollider = nullptr;    // the receiver's own collider of the pair
    Vector3 relativeVelocity;            // the other's velocity minus the receiver's, before the step
    Vector3 impulse;                     // total impulse the step applied to the receiver through this pair
    Contact contacts[k_maxContacts];
    int contactCount = 0;                // 0 in OnCollisionExit

    Transform* transform() const;
};

}  // namespace engine
