#pragma once
// The player's parameter set: every tunable number and ability switch of the character, as one
// settings asset shared by reference. Readers go through PlayerStatsManager::current() each time, so
// switching sets takes effect at once.
//
// Units: speeds in units/s, accelerations in units/s², times in s, angles in degrees. Fields named
// ...Height or ...Force that are applied as a velocity are speeds. Layer sets are bit masks over the
// 32 layers (authored as an integer, 0 = none); skin offsets are in the player's local frame.

#include "game/entity/EntityStats.h"

#include "engine/math/Vector3.h"

#include <cstdint>

namespace KESTRELBAY::StrideKit {

class PlayerStats : public EntityStats<PlayerStats> {
public:
    // General Stats
    float pushForce = 4;          // rigid bodies walked into gain lateral velocity × pushForce ÷ mass × Δt
    float snapForce = 15;
    float slideForce = 10;        // down slopes steeper than the controller's slope limit
    float rotationSpeed = 970;
    float gravity = 38;           // while rising
    float fallGravity = 65;
    float gravityTopSpeed = 50;

    // Pick'n Throw Stats
    bool canPickUp = true;
    bool canPickUpOnAir = false;
    bool canJumpWhileHolding = true;
    float pickDistance = 0.5f;
    float throwVelocityMultiplier = 1.5f;

    // Motion Stats
    float acceleration = 13;
    float deceleration = 28;
    float friction = 16;
    float topSpeed = 6;
    float turningDrag = 28;
    float airAcceleration = 32;

    // Running Stats
    float runningAcceleration = 16;
    float runningTopSpeed = 7.5f;
    float runningTurningDrag = 14;

    // Jump Stats
    int multiJumps = 1;           // per airborne phase, the first jump included
    float coyoteJumpThreshold = 0.15f;
    float maxJumpHeight = 17;
    float minJumpHeight = 10;     // a jump released early is cut to this upward speed

    // Crouch Stats
    float crouchHeight = 1;
    float crouchFriction = 10;

    // Crawling Stats
    float crawlingAcceleration = 8;
    float crawlingFriction = 32;
    float crawlingTopSpeed = 2.5f;
    float crawlingTurningSpeed = 3;

    // Wall Drag Stats
    bool canWallDrag = true;
    uint32_t wallDragLayers = 0;
    engine::Vector3 wallDragSkinOffset = engine::Vector3::zero();
    float wallDragGravity = 12;
    float wallJumpDistance = 8;
    float wallJumpHeight = 15;

    // Pole Climb Stats
    bool canPoleClimb = true;
    engine::Vector3 poleClimbSkinOffset = engine::Vector3::zero();
    float climbUpSpeed = 3;
    float climbDownSpeed = 8;
    float climbRotationSpeed = 2;  // sideways speed around the pole per unit of input
    float poleJumpDistance = 8;
    float poleJumpHeight = 15;

    // Swimming Stats
    float waterConversion = 0.35f;  // applied to the whole velocity on entering water
    float waterRotationSpeed = 360;
    float waterUpwardsForce = 8;    // buoyancy, an acceleration
    float waterJumpHeight = 15;
    float waterTurningDrag = 2.5f;
    float swimAcceleration = 4;
    float swimDeceleration = 3;
    float swimTopSpeed = 4;
    float swimDiveForce = 15;       // downward acceleration

    // Spin Stats
    bool canSpin = true;
    bool canAirSpin = true;
    float spinDuration = 0.5f;
    float airSpinUpwardForce = 10;
    int allowedAirSpins = 1;        // also gates ground spins: 0 disables spinning altogether

    // Hurt Stats
    float hurtUpwardForce = 10;
    float hurtBackwardsForce = 5;
    float hurtRightForce = 15;      // along world +X and up, for HurtDirection::UP

    // Air Dive Stats
    bool canAirDive = true;
    float airDiveForwardForce = 16;
    float airDiveGroundDeceleration = 32;
    float airDiveGroundLeapHeight = 10;

    // Stomp Attack Stats
    bool canStompAttack = true;
    float stompDownwardForce = 20;
    float stompAirTime = 0.8f;
    float stompGroundTime = 0.5f;
    float stompGroundLeapHeight = 10;

    // Ledge Hanging Stats
    bool canLedgeHang = true;
    uint32_t ledgeHangingLayers = 0;
    engine::Vector3 ledgeHangingSkinOffset = engine::Vector3::zero();
    float ledgeMaxForwardDistance = 0.25f;
    float ledgeMaxDownwardDistance = 0.25f;  // also the height of the hanging check ray above the head
    float ledgeSideMaxDistance = 0.5f;       // beyond the capsule radius
    float ledgeSideHeightOffset = 0.15f;     // below the top of the capsule
    float ledgeSideCollisionRadius = 0.25f;
    float ledgeMovementSpeed = 1.5f;

    // Ledge Climbing Stats
    bool canClimbLedges = true;
    uint32_t ledgeClimbingLayers = 0;
    engine::Vector3 ledgeClimbingSkinOffset = engine::Vector3::zero();
    float ledgeClimbingDuration = 1;         // both halves of the climb together

    // Backflip Stats
    bool canBackflip = true;
    float backflipJumpHeight = 23;
    float backflipGravity = 35;              // no fall-speed cap during a backflip
    float backflipBackwardForce = 4;         // from a crouch
    float backflipBackwardTurnForce = 8;     // from a brake

    // A template, so that anything with a Field(name, member) can walk the authored fields.
    template <class S>
    static void Describe(S& s) {
        s.Field("pushForce", &PlayerStats::pushForce);
        s.Field("snapForce", &PlayerStats::snapForce);
        s.Field("slideForce", &PlayerStats::slideForce);
        s.Field("rotationSpeed", &PlayerStats::rotationSpeed);
        s.Field("gravity", &PlayerStats::gravity);
        s.Field("fallGravity", &PlayerStats::fallGravity);
        s.Field("gravityTopSpeed", &PlayerStats::gravityTopSpeed);

        s.Field("canPickUp", &PlayerStats::canPickUp);
        s.Field("canPickUpOnAir", &PlayerStats::canPickUpOnAir);
        s.Field("canJumpWhileHolding", &PlayerStats::canJumpWhileHolding);
        s.Field("pickDistance", &PlayerStats::pickDistance);
        s.Field("throwVelocityMultiplier", &PlayerStats::throwVelocityMultiplier);

        s.Field("acceleration", &PlayerStats::acceleration);
        s.Field("deceleration", &PlayerStats::deceleration);
        s.Field("friction", &PlayerStats::friction);
        s.Field("topSpeed", &PlayerStats::topSpeed);
        s.Field("turningDrag", &PlayerStats::turningDrag);
        s.Field("airAcceleration", &PlayerStats::airAcceleration);

        s.Field("runningAcceleration", &PlayerStats::runningAcceleration);
        s.Field("runningTopSpeed", &PlayerStats::runningTopSpeed);
        s.Field("runningTurningDrag", &PlayerStats::runningTurningDrag);

        s.Field("multiJumps", &PlayerStats::multiJumps);
        s.Field("coyoteJumpThreshold", &PlayerStats::coyoteJumpThreshold);
        s.Field("maxJumpHeight", &PlayerStats::maxJumpHeight);
        s.Field("minJumpHeight", &PlayerStats::minJumpHeight);

        s.Field("crouchHeight", &PlayerStats::crouchHeight);
        s.Field("crouchFriction", &PlayerStats::crouchFriction);

        s.Field("crawlingAcceleration", &PlayerStats::crawlingAcceleration);
        s.Field("crawlingFriction", &PlayerStats::crawlingFriction);
        s.Field("crawlingTopSpeed", &PlayerStats::crawlingTopSpeed);
        s.Field("crawlingTurningSpeed", &PlayerStats::crawlingTurningSpeed);

        s.Field("canWallDrag", &PlayerStats::canWallDrag);
        s.Field("wallDragLayers", &PlayerStats::wallDragLayers);
        s.Field("wallDragSkinOffset", &PlayerStats::wallDragSkinOffset);
        s.Field("wallDragGravity", &PlayerStats::wallDragGravity);
        s.Field("wallJumpDistance", &PlayerStats::wallJumpDistance);
        s.Field("wallJumpHeight", &PlayerStats::wallJumpHeight);

        s.Field("canPoleClimb", &PlayerStats::canPoleClimb);
        s.Field("poleClimbSkinOffset", &PlayerStats::poleClimbSkinOffset);
        s.Field("climbUpSpeed", &PlayerStats::climbUpSpeed);
        s.Field("climbDownSpeed", &PlayerStats::climbDownSpeed);
        s.Field("climbRotationSpeed", &PlayerStats::climbRotationSpeed);
        s.Field("poleJumpDistance", &PlayerStats::poleJumpDistance);
        s.Field("poleJumpHeight", &PlayerStats::poleJumpHeight);

        s.Field("waterConversion", &PlayerStats::waterConversion);
        s.Field("waterRotationSpeed", &PlayerStats::waterRotationSpeed);
        s.Field("waterUpwardsForce", &PlayerStats::waterUpwardsForce);
        s.Field("waterJumpHeight", &PlayerStats::waterJumpHeight);
        s.Field("waterTurningDrag", &PlayerStats::waterTurningDrag);
        s.Field("swimAcceleration", &PlayerStats::swimAcceleration);
        s.Field("swimDeceleration", &PlayerStats::swimDeceleration);
        s.Field("swimTopSpeed", &PlayerStats::swimTopSpeed);
        s.Field("swimDiveForce", &PlayerStats::swimDiveForce);

        s.Field("canSpin", &PlayerStats::canSpin);
        s.Field("canAirSpin", &PlayerStats::canAirSpin);
        s.Field("spinDuration", &PlayerStats::spinDuration);
        s.Field("airSpinUpwardForce", &PlayerStats::airSpinUpwardForce);
        s.Field("allowedAirSpins", &PlayerStats::allowedAirSpins);

        s.Field("hurtUpwardForce", &PlayerStats::hurtUpwardForce);
        s.Field("hurtBackwardsForce", &PlayerStats::hurtBackwardsForce);
        s.Field("hurtRightForce", &PlayerStats::hurtRightForce);

        s.Field("canAirDive", &PlayerStats::canAirDive);
        s.Field("airDiveForwardForce", &PlayerStats::airDiveForwardForce);
        s.Field("airDiveGroundDeceleration", &PlayerStats::airDiveGroundDeceleration);
        s.Field("airDiveGroundLeapHeight", &PlayerStats::airDiveGroundLeapHeight);

        s.Field("canStompAttack", &PlayerStats::canStompAttack);
        s.Field("stompDownwardForce", &PlayerStats::stompDownwardForce);
        s.Field("stompAirTime", &PlayerStats::stompAirTime);
        s.Field("stompGroundTime", &PlayerStats::stompGroundTime);
        s.Field("stompGroundLeapHeight", &PlayerStats::stompGroundLeapHeight);

        s.Field("canLedgeHang", &PlayerStats::canLedgeHang);
        s.Field("ledgeHangingLayers", &PlayerStats::ledgeHangingLayers);
        s.Field("ledgeHangingSkinOffset", &PlayerStats::ledgeHangingSkinOffset);
        s.Field("ledgeMaxForwardDistance", &PlayerStats::ledgeMaxForwardDistance);
        s.Field("ledgeMaxDownwardDistance", &PlayerStats::ledgeMaxDownwardDistance);
        s.Field("ledgeSideMaxDistance", &PlayerStats::ledgeSideMaxDistance);
        s.Field("ledgeSideHeightOffset", &PlayerStats::ledgeSideHeightOffset);
        s.Field("ledgeSideCollisionRadius", &PlayerStats::ledgeSideCollisionRadius);
        s.Field("ledgeMovementSpeed", &PlayerStats::ledgeMovementSpeed);

        s.Field("canClimbLedges", &PlayerStats::canClimbLedges);
        s.Field("ledgeClimbingLayers", &PlayerStats::ledgeClimbingLayers);
        s.Field("ledgeClimbingSkinOffset", &PlayerStats::ledgeClimbingSkinOffset);
        s.Field("ledgeClimbingDuration", &PlayerStats::ledgeClimbingDuration);

        s.Field("canBackflip", &PlayerStats::canBackflip);
        s.Field("backflipJumpHeight", &PlayerStats::backflipJumpHeight);
        s.Field("backflipGravity", &PlayerStats::backflipGravity);
        s.Field("backflipBackwardForce", &PlayerStats::backflipBackwardForce);
        s.Field("backflipBackwardTurnForce", &PlayerStats::backflipBackwardTurnForce);
    }
};

}  // namespace KESTRELBAY::StrideKit
