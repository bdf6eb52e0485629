#pragma once
// An enemy's parameter set: how it moves, how it hurts on contact, how far it sees and how it chases
// and patrols. A settings asset shared by every enemy of a kind.

#include "game/entity/EntityStats.h"

#include "engine/assets/SchemaFwd.h"

namespace KESTRELBAY::StrideKit {

class EnemyStats : public EntityStats<EnemyStats> {
public:
    float gravity = 35;
    float snapForce = 15;
    float rotationSpeed = 970;  // degrees per second
    float deceleration = 28;
    float friction = 16;
    float turningDrag = 28;

    bool canAttackOnContact = true;
    bool contactPushback = true;
    float contactOffset = 0.15f;  // how far beyond the capsule the contact overlap reaches
    int contactDamage = 1;
    float contactPushBackForce = 18;
    // How far below the enemy's top the player's step position may be and still count as standing on it.
    float contactSteppingTolerance = 0.1f;

    float spotRange = 5;  // spotting
    float viewRange = 8;  // keeping track of a spotted player

    float followAcceleration = 10;
    float followTopSpeed = 4;

    bool faceWaypoint = true;
    float waypointMinDistance = 0.5f;  // horizontal
    float waypointAcceleration = 10;
    float waypointTopSpeed = 2;

    static void Describe(engine::Schema<EnemyStats>& s);
};

}  // namespace KESTRELBAY::StrideKit
