/*
 * Gives the player its movement, damage, water, jump, carrying and grabbing primitives, which read
 * the current stats and the inputs, set the velocity and ask the state machine for a new state.
 * OnCreate() collects the components, and Update() runs the base entity only while ready() holds;
 * many primitives use stats and inputs unchecked and count on that gate. Shared state ties the
 * parts together: landing clears the jump and spin counters, m_holding bars spins, dives and
 * grabs, and isHurtDelayInput shuts off steering in Accelerate().
 */
#include "game/player/Player.h"

#include "engine/assets/Schema.h"

#include "game/camera/CameraShakeSimple.h"
#include "game/misc/GameTags.h"
#include "game/objects/Pickable.h"
#include "game/objects/Pole.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/AirDivePlayerState.h"
#include "game/player/states/BackflipPlayerState.h"
#include "game/player/states/DiePlayerState.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/HurtPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/SpinPlayerState.h"
#include "game/player/states/StompPlayerState.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace KESTRELBAY::StrideKit {

namespace {

// States that arrive with the ledge, pole, wall and water work: known here by name only, so that a
// player whose list lacks them simply never enters them.
constexpr std::string_view k_ledgeHangingState = "KESTRELBAY.StrideKit.LedgeHangingPlayerState";
constexpr std::string_view k_poleClimbingState = "KESTRELBAY.StrideKit.PoleClimbingPlayerState";
constexpr std::string_view k_wallDragState = "KESTRELBAY.StrideKit.WallDragPlayerState";
constexpr std::string_view k_swimState = "KESTRELBAY.StrideKit.SwimPlayerState";

// Gives an empty StateType, which tests false, both for an unknown name and for a class that is
// known but not registered. Callers test the result before they use it.
StateType NamedState(std::string_view qualifiedName) {
    const StateClassInfo* info = StateClasses::Find(qualifiedName);
    return StateType(info && info->registered ? info : nullptr);
}

}  // namespace

void Player::Describe(engine::Schema<Player>& s) {
    s.Base<Entity<>>();
    s.Field("playerEvents", &Player::playerEvents);
    s.Field("pickableSlot", &Player::pickableSlot);
    s.Field("skin", &Player::skin);
    s.Field("hurtDelayTime", &Player::hurtDelayTime);
    // For authored events (kill zones, checkpoints, pickups of health and the like).
    s.Operation("Respawn", &Player::Respawn);
    s.Operation("Die", &Player::Die);
    s.Operation("ResetJumps", &Player::ResetJumps);
    s.Operation("ResetAirSpins", &Player::ResetAirSpins);
    s.Operation("ExitWater", &Player::ExitWater);
    s.Operation("Throw", &Player::Throw);
    s.Operation("ResetSkinParent", &Player::ResetSkinParent);
    // ApplyDamage is overloaded, so the cast picks the version that takes only an amount.
    s.Operation("ApplyDamage", static_cast<void (Player::*)(int)>(&Player::ApplyDamage));
}

// A stats manager is not enough: it must also have a current stats set, because the primitives
// read from it directly.
bool Player::ready() const { return m_inputs && m_stats && m_stats->current() && m_health && controller(); }

// A player without a Health component counts as not alive.
bool Player::isAlive() const { return m_health && !m_health->isEmpty(); }

// Tests whether the full-height capsule would fit where the player is now. With a present height
// of 1, an original height of 2 and a radius of 0.5, the sphere centres lie 0.52 and 1.5 above the
// feet.
bool Player::canStandUp() {
    // The whole standing capsule, its bottom where the crouched one's is; lifted a little, so the ground
    // it stands on is not taken for a ceiling.
    constexpr float k_groundClearance = 0.02f;
    const float r = radius();
    const engine::Vector3 bottom = position() - engine::Vector3::up() * height() * 0.5f;
    const engine::Vector3 low = bottom + engine::Vector3::up() * (r + k_groundClearance);
    engine::Vector3 high = bottom + engine::Vector3::up() * (originalHeight() - r);
    // A capsule no taller than it is wide would put the upper centre below the lower one; it then
    // shrinks to a single sphere.
    if (high.y < low.y) high = low;
    const int n = engine::Physics::OverlapCapsuleNonAlloc(low, high, r, m_standUpOverlaps, k_standUpSlots,
                                                          engine::Layers::DefaultRaycastLayers,
                                                          engine::QueryTriggerInteraction::Ignore);
    // The player's own colliders overlap the test capsule too, so hits on its own object are
    // passed over.
    for (int i = 0; i < n; ++i)
        if (m_standUpOverlaps[i] && &m_standUpOverlaps[i]->sceneObject() != &sceneObject()) return false;
    return true;
}

// Creation -------------------------------------------------------------------------------------------

void Player::InitializeInputs() { m_inputs.Reset(GetComponent<PlayerInputManager>()); }
void Player::InitializeStats() { m_stats.Reset(GetComponent<PlayerStatsManager>()); }
void Player::InitializeHealth() { m_health.Reset(GetComponent<Health>()); }
void Player::InitializeTag() { sceneObject().SetTag(GameTags::Player); }

// The starting pose serves as the respawn point until SetRespawn() replaces it.
void Player::InitializeRespawn() {
    m_respawnPosition = transform().position();
    m_respawnRotation = transform().rotation();
}

// Remembers the skin's authored local pose, which ResetSkinParent() puts back after the skin has
// been attached elsewhere.
void Player::InitializeSkin() {
    if (!skin) return;
    m_skinInitialPosition = skin->localPosition();
    m_skinInitialRotation = skin->localRotation();
}

// Players are listed from construction to destruction, so all() also returns ones whose OnCreate()
// or Start() has not run. Creating or destroying a player can invalidate a span taken earlier.
Player::Player() { s_all.push_back(this); }

Player::~Player() { std::erase(s_all, this); }

std::span<Player* const> Player::all() { return s_all; }

// Searches the components only when the scene's structure version has changed since the last
// search. The span points into that cache, so it must not be kept across a change of structure.
std::span<engine::Collider* const> Player::colliders() const {
    if (m_collidersVersion != engine::SceneObject::structureVersion()) {
        m_colliders.clear();
        for (const auto& c : sceneObject().components())
            if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) m_colliders.push_back(collider);
        m_collidersVersion = engine::SceneObject::structureVersion();
    }
    return m_colliders;
}

void Player::OnCreate() {
    Entity<Player>::OnCreate();
    InitializeInputs();
    InitializeStats();
    InitializeHealth();
    InitializeTag();
    InitializeRespawn();
    InitializeSkin();
    // Landing gives back the jumps and air spins. Without these listeners the counters would stay
    // used up after the first flight.
    entityEvents.OnGroundEnter.AddListener(this, &Player::ResetJumps);
    entityEvents.OnGroundEnter.AddListener(this, &Player::ResetAirSpins);
    // Names only the first component found missing, in the order inputs, stats, health.
    const char* missing = !m_inputs ? "PlayerInputManager" : !m_stats ? "PlayerStatsManager" : !m_health ? "Health" : nullptr;
    if (missing)
        engine::Log::Error("Player on \"" + sceneObject().name() + "\" has no " + missing +
                           " on its object: it will not move");
}

// The player that started last becomes the active one, and listeners of playerReference are handed
// its transform.
void Player::Start() {
    s_active.Reset(this);
    if (playerReference.HasListeners()) playerReference.Invoke(transform());
}

void Player::Update() {
    if (!ready()) {
        // A missing stats manager was already reported by OnCreate(), so only an empty one is
        // reported here. The flag is set on the first frame that is not ready, which keeps the log
        // from filling up each frame.
        if (!m_warnedNotReady && m_stats && !m_stats->current())
            engine::Log::Error("Player on \"" + sceneObject().name() + "\" has no stats set: it will not move");
        m_warnedNotReady = true;
        return;
    }
    Entity<Player>::Update();
}

void Player::OnDisable() {
    // The lock's sequence dies with the object; so must the lock, or the player could never steer again.
    if (m_hurtDelaySequence) StopSequence(m_hurtDelaySequence);
    // The id is cleared along with the lock, so the next hit after enabling can start a fresh
    // delay.
    m_hurtDelaySequence = 0;
    isHurtDelayInput = false;
}

// Life cycle -----------------------------------------------------------------------------------------

void Player::Respawn() {
    // Both parts of the velocity are cleared, or the player would carry the speed of its fall to
    // the respawn point.
    SetLateralVelocity(engine::Vector3::zero());
    SetVerticalVelocity(engine::Vector3::zero());
    if (m_health) m_health->Reset();
    transform().SetPositionAndRotation(m_respawnPosition, m_respawnRotation);
    if (states()) states()->Change<IdlePlayerState>();
}

void Player::SetRespawn(engine::Vector3 position, engine::Quaternion rotation) {
    m_respawnPosition = position;
    m_respawnRotation = rotation;
}

void Player::Die() {
    // Health is emptied before the event, so that listeners of OnDie find it already at 0.
    if (m_health) m_health->Set(0);
    playerEvents.OnDie.Invoke();
}

// The direction reaches the other overload through currentHurtDirection, which a hit that lands
// sets back to NONE at its end.
void Player::ApplyDamage(int damage, HurtDirection hurtdirection) {
    currentHurtDirection = hurtdirection;
    ApplyDamage(damage);
}

void Player::ApplyDamage(int amount) {
    // A hit is dropped whole while the player is already dead or still recovering: no knockback,
    // no event and no steering lock.
    if (!ready() || ignoreDamage || m_health->isEmpty() || m_health->recovering()) return;
    const PlayerStats& s = currentStats();
    m_health->Damage(amount);

    // A hit from UP pushes along the world's right axis; other directions push the player
    // backwards from where it faces.
    const bool up = currentHurtDirection == HurtDirection::UP;
    if (up) SetLateralVelocity(engine::Vector3::right() * s.hurtRightForce);
    else SetLateralVelocity(-transform().forward() * s.hurtBackwardsForce);
    // In water the hit keeps the vertical speed and the current state, so swimming goes on.
    if (!m_onWater) {
        SetVerticalVelocity(engine::Vector3::up() * (up ? s.hurtRightForce : s.hurtUpwardForce));
        if (states()) states()->Change<HurtPlayerState>();
    }
    playerEvents.OnHurt.Invoke();

    // A further hit during the lock does not extend it: with a delay of 1 s and hits at 0 and 0.4
    // s, steering returns at 1 s.
    if (!isHurtDelayInput) {
        isHurtDelayInput = true;
        m_hurtDelaySequence = StartSequence(DelayInputOnHurt());
    }

    if (CameraShakeSimple* shaker = CameraShakeSimple::instance()) shaker->ShakeCamera(5, 0.3f);  // a hit jolts the view

    // Checked after the hurt reaction, so on a fatal hit OnHurt comes before OnDie and the die
    // state is requested last, replacing the hurt state. What the player carries is let go first.
    if (m_health->isEmpty()) {
        Throw();
        playerEvents.OnDie.Invoke();
        if (states()) states()->Change<DiePlayerState>();
    }
    currentHurtDirection = HurtDirection::NONE;
}

engine::Sequence Player::DelayInputOnHurt() {
    if (isHurtDelayInput) {
        co_await engine::WaitForSecondsRealtime{hurtDelayTime};
        isHurtDelayInput = false;
    }
    // The sequence is over, so its id is dropped and OnDisable() has nothing left to stop.
    m_hurtDelaySequence = 0;
}

// Water ----------------------------------------------------------------------------------------------

void Player::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag(GameTags::VolumeWater) || !controller()) return;
    const engine::Bounds box = other.bounds();
    // Entering and leaving test different points, which keeps a player at the surface from
    // flipping between the two. With an exit offset of 0.5 and the surface at 10, it leaves
    // through the top once its position is above 10.5.
    if (!m_onWater) {
        if (box.Contains(unsizedPosition())) EnterWater(other);
    } else if (!box.Contains(position() - engine::Vector3::up() * k_waterExitOffset)) {
        ExitWater();
    }
}

void Player::EnterWater(engine::Collider& water) {
    if (m_onWater || !m_health || m_health->isEmpty()) return;
    // Swimming needs free hands, so a carried object is let go before the state changes.
    Throw();
    m_onWater = true;
    m_water.Reset(&water);
    ChangeToNamedState(k_swimState);
}

// Clears only the flag; the state machine is left in its present state.
void Player::ExitWater() { m_onWater = false; }

// Movement primitives --------------------------------------------------------------------------------

void Player::Accelerate(engine::Vector3 direction) {
    const PlayerStats& s = currentStats();
    const bool running = m_inputs->GetRun();
    // Running changes the turning drag and the acceleration only on the ground, but it raises the
    // top speed in the air as well.
    const float turningDrag = isGrounded() && running ? s.runningTurningDrag : s.turningDrag;
    const float acceleration = isGrounded() ? (running ? s.runningAcceleration : s.acceleration) : s.airAcceleration;
    const float topSpeed = running ? s.runningTopSpeed : s.topSpeed;
    if (!isHurtDelayInput) Entity<Player>::Accelerate(direction, turningDrag, acceleration, topSpeed);
    // The lane: the player keeps to a narrow band around x = 0, also while it cannot steer.
    engine::Vector3 p = transform().position();
    const float x = engine::Mathf::Clamp(p.x, -0.01f, 0.1f);
    // Written back only when the clamp changed something: x = 0.5 becomes 0.1 and x = -0.3 becomes
    // -0.01, while 0.05 is left alone.
    if (x != p.x) {
        p.x = x;
        transform().SetPosition(p);
    }
    m_inputs->GetRunUp();
}

void Player::WaterAcceleration(engine::Vector3 direction) {
    const PlayerStats& s = currentStats();
    Entity<Player>::Accelerate(direction, s.waterTurningDrag, s.swimAcceleration, s.swimTopSpeed);
}

void Player::CrawlingAccelerate(engine::Vector3 direction) {
    const PlayerStats& s = currentStats();
    Entity<Player>::Accelerate(direction, s.crawlingTurningSpeed, s.crawlingAcceleration, s.crawlingTopSpeed);
}

// Decelerate() and Friction() brake in the same way and differ only in the stat that sets the
// strength.
void Player::Decelerate() { Entity<Player>::Decelerate(currentStats().deceleration); }
void Player::Friction() { Entity<Player>::Decelerate(currentStats().friction); }

// Rising and falling use different strengths, and the fall speed is capped. With a cap of 50, a
// speed of -49.8 and a step of 0.5, the result is -50, not -50.3. A fall already faster than the
// cap is left as it is.
void Player::Gravity() {
    const PlayerStats& s = currentStats();
    if (isGrounded() || velocity.y <= -s.gravityTopSpeed) return;
    const float g = velocity.y > 0 ? s.gravity : s.fallGravity;
    velocity.y = std::max(velocity.y - g * gravityMultiplier * engine::Time::deltaTime(), -s.gravityTopSpeed);
}

void Player::SnapToGround() { Entity<Player>::SnapToGround(currentStats().snapForce); }

void Player::FaceDirectionSmooth(engine::Vector3 direction) { FaceDirection(direction, currentStats().rotationSpeed); }
void Player::WaterFaceDirection(engine::Vector3 direction) { FaceDirection(direction, currentStats().waterRotationSpeed); }

// Does nothing on the ground, so callers need not check first.
void Player::Fall() {
    if (!isGrounded() && states()) states()->Change<FallPlayerState>();
}

// Jumps ----------------------------------------------------------------------------------------------

void Player::Jump() {
    // The counter separates the cases. With multiJumps at 2, a ground jump makes it 1, which
    // allows one more in the air; at 2 no more follow. Walking off an edge leaves it at 0, so only
    // the short coyote time after the last ground contact allows a jump.
    const PlayerStats& s = currentStats();
    const bool multiJump = m_jumpCounter > 0 && m_jumpCounter < s.multiJumps;
    const bool coyoteJump = m_jumpCounter == 0 && engine::Time::time() < lastGroundTime() + s.coyoteJumpThreshold;
    const bool holdAllows = !m_holding || s.canJumpWhileHolding;
    if (holdAllows && (isGrounded() || multiJump || coyoteJump) && m_inputs->GetJumpDown()) Jump(s.maxJumpHeight);
    // Letting go early cuts the rise.
    if (m_inputs->GetJumpUp() && m_jumpCounter > 0 && velocity.y > s.minJumpHeight)
        SetVerticalVelocity(engine::Vector3::up() * s.minJumpHeight);
}

// The height is used directly as the upward speed, not as a distance to reach: 17 means rising at
// 17 units per second. The jump is counted here, without any check of whether it is allowed.
void Player::Jump(float height) {
    ++m_jumpCounter;
    SetVerticalVelocity(engine::Vector3::up() * height);
    if (states()) states()->Change<FallPlayerState>();
    playerEvents.OnJump.Invoke();
}

// Unlike Jump(), this leaves the state alone, so the caller chooses it. The sideways speed is the
// direction's length times the distance, so a unit direction gives exactly that distance per
// second.
void Player::DirectionalJump(engine::Vector3 direction, float height, float distance) {
    ++m_jumpCounter;
    SetVerticalVelocity(engine::Vector3::up() * height);
    SetLateralVelocity(direction * distance);
    playerEvents.OnJump.Invoke();
}

void Player::ResetJumps() { m_jumpCounter = 0; }
void Player::ResetAirSpins() { m_airSpinCounter = 0; }

// Actions --------------------------------------------------------------------------------------------

void Player::Spin() {
    const PlayerStats& s = currentStats();
    if (!(isGrounded() || s.canAirSpin) || m_airSpinCounter >= s.allowedAirSpins || !s.canSpin || m_holding ||
        !m_inputs->GetSpinDown())
        return;
    // Only spins started in the air use up the allowance: with one allowed, a second air spin has
    // to wait until landing clears the counter.
    if (!isGrounded()) ++m_airSpinCounter;
    if (states()) states()->Change<SpinPlayerState>();
    playerEvents.OnSpin.Invoke();
}

void Player::AirDive() {
    const PlayerStats& s = currentStats();
    if (!s.canAirDive || isGrounded() || m_holding || !m_inputs->GetAirDiveDown()) return;
    if (states()) states()->Change<AirDivePlayerState>();
    playerEvents.OnAirDive.Invoke();
}

void Player::StompAttack() {
    const PlayerStats& s = currentStats();
    if (isGrounded() || m_holding || !s.canStompAttack || !m_inputs->GetStompDown()) return;
    if (states()) states()->Change<StompPlayerState>();
}

// Reads no input, so the caller decides when to flip. The force is the backward speed, while the
// upward speed comes from the stats.
void Player::Backflip(float force) {
    const PlayerStats& s = currentStats();
    if (!s.canBackflip || m_holding) return;
    SetVerticalVelocity(engine::Vector3::up() * s.backflipJumpHeight);
    SetLateralVelocity(-transform().forward() * force);
    if (states()) states()->Change<BackflipPlayerState>();
    playerEvents.OnBackflip.Invoke();
}

void Player::PickAndThrow() {
    const PlayerStats& s = currentStats();
    if (!s.canPickUp || !m_inputs->GetPickAndDropDown()) return;
    // One button does both jobs: with something in hand it throws, otherwise it looks ahead for
    // something to pick up.
    if (m_holding) {
        Throw();
        return;
    }
    engine::RaycastHit hit;
    if (!CapsuleCast(transform().forward(), s.pickDistance, hit) || !hit.collider) return;
    if (auto* found = hit.collider->sceneObject().GetComponent<Pickable>()) PickUp(*found);
}

void Player::PickUp(Pickable& pickable) {
    if (m_holding || (!isGrounded() && !currentStats().canPickUpOnAir)) return;
    // An object that vanished in the hand can leave an old listener id behind; it is cleared
    // before a new one is stored over it.
    StopListeningToPickable();
    m_holding = true;
    m_pickable.Reset(&pickable);
    pickable.PickUp(pickableSlot.get());
    // Only the object in hand matters: this listener goes again when it leaves the hand.
    m_pickableRespawnListener = pickable.onRespawn.AddListener(*this, [this] { RemovePickable(); });
    playerEvents.OnPickUp.Invoke();
}

// Works even when the carried object no longer exists: the hand is freed and OnThrow is raised all
// the same. The release speed follows the player's own, so 5 units per second with a multiplier of
// 1.5 gives 7.5, and standing still gives 0.
void Player::Throw() {
    if (!m_holding) return;
    if (Pickable* held = m_pickable.get()) {
        StopListeningToPickable();
        held->Release(transform().forward(), lateralVelocity().magnitude() * currentStats().throwVelocityMultiplier);
    }
    m_pickable.Reset();
    m_holding = false;
    playerEvents.OnThrow.Invoke();
}

// Frees the hand when the object has respawned by itself, so there is no release and no OnThrow.
void Player::RemovePickable() {
    if (!m_holding) return;
    StopListeningToPickable();
    m_pickable.Reset();
    m_holding = false;
}

// Has to run before m_pickable is reset, because the listener can only be removed through the
// object that holds it.
void Player::StopListeningToPickable() {
    if (!m_pickableRespawnListener) return;
    if (Pickable* held = m_pickable.get()) held->onRespawn.RemoveListener(m_pickableRespawnListener);
    m_pickableRespawnListener = 0;
}

// Casts a ray down from the height of the capsule's top, just ahead of its front. With a height of
// 2, a radius of 0.5 and a forward distance of 0.2, it starts 1 above the centre and 0.7 ahead.
bool Player::DetectingLedge(float forwardDistance, float downwardDistance, engine::RaycastHit& ledgeHit) {
    const engine::Transform& t = transform();
    const engine::Vector3 origin = position() + t.up() * height() * 0.5f + t.forward() * (radius() + forwardDistance);
    return engine::Physics::Raycast(origin, engine::Vector3::down(), ledgeHit, downwardDistance,
                                    currentStats().ledgeHangingLayers, engine::QueryTriggerInteraction::Ignore);
}

void Player::LedgeGrab() {
    const PlayerStats& s = currentStats();
    if (!s.canLedgeHang || velocity.y >= 0 || m_holding) return;
    // Checked before anything is changed: without the hanging state the player would be stopped
    // and moved to the edge with nothing to hold it there.
    if (!ContainsNamedState(k_ledgeHangingState)) return;
    engine::RaycastHit hit;
    if (!DetectingLedge(s.ledgeMaxForwardDistance, s.ledgeMaxDownwardDistance, hit) || !hit.collider) return;
    // Curved shapes are never ledges.
    if (dynamic_cast<engine::CapsuleCollider*>(hit.collider) || dynamic_cast<engine::SphereCollider*>(hit.collider))
        return;
    velocity = engine::Vector3::zero();
    // Hanging from a platform makes the player its child, so that it is carried along when the
    // platform moves.
    if (hit.collider->CompareTag(GameTags::Platform)) transform().SetParent(hit.transform());
    else transform().SetParent(nullptr);
    // The top of the capsule level with the ledge top, its front against the wall.
    transform().SetPosition(hit.point - transform().forward() * (radius() + s.ledgeMaxForwardDistance) +
                            engine::Vector3::down() * height() * 0.5f - center());
    ChangeToNamedState(k_ledgeHangingState);
    playerEvents.OnLedgeGrabbed.Invoke();
}

// Skin -----------------------------------------------------------------------------------------------

void Player::SetSkinParent(engine::Transform* parent) {
    if (skin) skin->SetParent(parent, true);
}

void Player::ResetSkinParent() {
    if (!skin) return;
    skin->SetParent(&transform(), true);
    // The recorded pose is relative to the player, so it can be restored only after the skin is
    // its child again.
    skin->SetLocalPosition(m_skinInitialPosition);
    skin->SetLocalRotation(m_skinInitialRotation);
}

// Contact reactions ----------------------------------------------------------------------------------

void Player::WallDrag(engine::Collider& other) {
    const PlayerStats& s = currentStats();
    // Walls that belong to a rigidbody are not slid down, and neither is any wall while the player
    // is still rising.
    if (!s.canWallDrag || velocity.y > 0 || m_holding || other.attachedRigidbody()) return;
    engine::RaycastHit hit;
    if (!CapsuleCast(transform().forward(), 0.25f, hit, s.wallDragLayers)) return;
    // A ledge within reach is grabbed rather than slid down.
    engine::RaycastHit ledge;
    if (DetectingLedge(0.25f, height(), ledge)) return;
    // Stored before the change of state, so the wall is already known when the new state begins.
    m_lastWallNormal = hit.normal;
    ChangeToNamedState(k_wallDragState);
}

void Player::GrabPole(engine::Collider& other) {
    const PlayerStats& s = currentStats();
    if (!s.canPoleClimb || velocity.y > 0 || m_holding) return;
    Pole* found = other.sceneObject().GetComponent<Pole>();
    if (!found) return;
    // The pole is likewise recorded before the change to the climbing state.
    m_pole.Reset(found);
    ChangeToNamedState(k_poleClimbingState);
}

void Player::PushRigidbody(engine::Collider& other) {
    // Objects low enough to step onto are walked over, not pushed.
    if (IsPointUnderStep(other.bounds().max())) return;
    engine::Rigidbody* body = other.attachedRigidbody();
    // The mass check also guards the division below.
    if (!body || body->isKinematic || body->mass <= 0) return;
    // Heavier bodies gain less speed: a player moving at 4 with a push force of 10 against a mass
    // of 2 adds 0.4 in a frame of 0.02 s.
    body->SetVelocity(body->velocity() +
                      lateralVelocity() * currentStats().pushForce / body->mass * engine::Time::deltaTime());
}

// Ground hooks ---------------------------------------------------------------------------------------

bool Player::EvaluateLanding(const engine::RaycastHit& hit) {
    // Never lands on a spring: the spring's own contact launches the player.
    return Entity<Player>::EvaluateLanding(hit) && !(hit.collider && hit.collider->CompareTag(GameTags::Spring));
}

void Player::HandleSlopeLimit(const engine::RaycastHit& hit) {
    const engine::Vector3 n = hit.normal;
    // Crossing the normal twice with up gives the downhill direction along the slope: a normal of
    // (0.6, 0.8, 0) gives (0.8, -0.6, 0).
    const engine::Vector3 down = engine::Vector3::Cross(n, engine::Vector3::Cross(n, engine::Vector3::up())).normalized();
    controller()->Move(down * currentStats().slideForce * engine::Time::deltaTime());
}

void Player::HandleHighLedge(const engine::RaycastHit& hit) {
    // Not normalised: the further the edge sits under the capsule's side, the harder the push.
    const engine::Vector3 d = hit.point - position();
    // The push points away from the edge and a little down: an edge at (0.3, -1, 0) from the
    // centre gives (-0.3, -0.09, 0), one at (0.1, -1, 0) only (-0.1, -0.01, 0).
    const engine::Vector3 push = engine::Vector3::Cross(d, engine::Vector3::Cross(d, engine::Vector3::up()));
    controller()->Move(push * currentStats().gravity * engine::Time::deltaTime());
}

// Named states ---------------------------------------------------------------------------------------

void Player::ChangeToNamedState(std::string_view qualifiedName) {
    if (!states()) return;
    // A name that does not resolve leaves the current state as it is.
    if (const StateType type = NamedState(qualifiedName)) states()->Change(type);
}

bool Player::ContainsNamedState(std::string_view qualifiedName) const {
    const StateType type = NamedState(qualifiedName);
    // Being registered is not enough here: this player's own state machine must hold the state
    // too.
    return type && states() && states()->ContainsStateOfType(type);
}

}  // namespace KESTRELBAY::StrideKit
