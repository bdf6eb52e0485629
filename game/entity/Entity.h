#pragma once
// A character on a capsule controller: owns a velocity, moves the capsule by it once per frame, probes
// for ground, lands and leaves, rides platforms, reports contacts to its states and to level objects, and
// pushes itself out of colliders it has sunk into while standing still.
//
// Entity<> is the base without the concrete type (hazards, hitboxes and volumes talk to any entity);
// Entity<T> (T = Player or Enemy) adds the state machine and the per-frame algorithm.

#include "game/entity/EntityEvents.h"
#include "game/entity/EntityStateManager.h"
#include "game/entity/IEntityContact.h"
#include "game/misc/GameTags.h"
#include "game/misc/HurtDirection.h"

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <span>

namespace KESTRELBAY::StrideKit {

template <class T = void>
class Entity;

// The latest ground hit of an entity. Kept across frames, so its collider is a checked reference: a ground
// destroyed under the entity (a falling platform, a removed object) reads as none, never as freed memory.
struct GroundHit {
    engine::Vector3 point;
    engine::Vector3 normal;
    float distance = 0;
    engine::Ref<engine::Collider> collider;

    GroundHit() = default;
    GroundHit(const engine::RaycastHit& hit)
        : point(hit.point), normal(hit.normal), distance(hit.distance), collider(hit.collider) {}
    engine::Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

template <>
class Entity<void> : public engine::Component {
public:
    EntityEvents entityEvents;

    // World velocity in units per second.
    engine::Vector3 velocity;
    // Set by movement-tuning volumes, reset to 1 when the entity leaves them.
    float accelerationMultiplier = 1;
    float gravityMultiplier = 1;
    float topSpeedMultiplier = 1;
    float turningDragMultiplier = 1;
    float decelerationMultiplier = 1;
    // The latest ground hit (footstep sounds read its collider).
    GroundHit groundHit;

    template <class S>
    static void Describe(engine::Schema<S>& s) {
        s.Field("entityEvents", &Entity::entityEvents);
    }

    engine::CharacterController* controller() const { return m_controller.get(); }
    float lastGroundTime() const { return m_lastGroundTime; }
    bool isGrounded() const { return m_isGrounded; }
    float originalHeight() const { return m_originalHeight; }

    engine::Vector3 lateralVelocity() const { return {velocity.x, 0, velocity.z}; }
    void SetLateralVelocity(engine::Vector3 v) {
        velocity.x = v.x;
        velocity.z = v.z;
    }
    engine::Vector3 verticalVelocity() const { return {0, velocity.y, 0}; }
    void SetVerticalVelocity(engine::Vector3 v) { velocity.y = v.y; }

    // The capsule's middle: the object's world position plus the controller's centre.
    engine::Vector3 position() const { return transform().position() + center(); }
    // Where the middle would be at the original height with the bottom where it is now.
    engine::Vector3 unsizedPosition() const {
        const engine::Vector3 up = transform().up();
        return position() - up * height() * 0.5f + up * m_originalHeight * 0.5f;
    }
    // The highest point the entity can step onto.
    engine::Vector3 stepPosition() const {
        return position() - transform().up() * (height() * 0.5f - m_controller->stepOffset);
    }
    float height() const { return m_controller->height; }
    float radius() const { return m_controller->radius; }
    engine::Vector3 center() const { return m_controller->center; }

    virtual bool IsPointUnderStep(engine::Vector3 point) const { return point.y < stepPosition().y; }

    // Crouching and crawling: the capsule's bottom stays where it is.
    virtual void ResizeCollider(float newHeight) {
        const float old = m_controller->height;
        m_controller->height = newHeight;
        m_controller->center = m_controller->center + engine::Vector3::up() * (newHeight - old) * 0.5f;
    }

    virtual bool CapsuleCast(engine::Vector3 direction, float distance,
                             uint32_t layer = engine::Layers::DefaultRaycastLayers,
                             engine::QueryTriggerInteraction triggers = engine::QueryTriggerInteraction::Ignore) {
        engine::RaycastHit hit;
        return CapsuleCast(direction, distance, hit, layer, triggers);
    }
    // The centre offset enters twice (position already holds it): the game's probes are tuned to that.
    // The casts start inside the entity's own capsule, which a cast never reports: it is left out of
    // them, which spares testing it.
    virtual bool CapsuleCast(engine::Vector3 direction, float distance, engine::RaycastHit& hit,
                             uint32_t layer = engine::Layers::DefaultRaycastLayers,
                             engine::QueryTriggerInteraction triggers = engine::QueryTriggerInteraction::Ignore) {
        const engine::Vector3 origin = position() - direction * radius() + center();
        const engine::Vector3 offset = transform().up() * (height() * 0.5f - radius());
        return engine::Physics::CapsuleCast(origin + offset, origin - offset, radius(), direction, hit,
                                            distance + radius(), layer, triggers, m_controller.get());
    }
    virtual bool SphereCast(engine::Vector3 direction, float distance,
                            uint32_t layer = engine::Layers::DefaultRaycastLayers,
                            engine::QueryTriggerInteraction triggers = engine::QueryTriggerInteraction::Ignore) {
        engine::RaycastHit hit;
        return SphereCast(direction, distance, hit, layer, triggers);
    }
    virtual bool SphereCast(engine::Vector3 direction, float distance, engine::RaycastHit& hit,
                            uint32_t layer = engine::Layers::DefaultRaycastLayers,
                            engine::QueryTriggerInteraction triggers = engine::QueryTriggerInteraction::Ignore) {
        return engine::Physics::SphereCast(position(), radius(), direction, hit, engine::Mathf::Abs(distance - radius()),
                                           layer, triggers, m_controller.get());
    }
    // Every collider the capsule (grown by its skin, the offset and the contact offset) touches, its own
    // included; up to result.size() of them. The own capsule keeps its place in the results: it takes one
    // of the buffer's places, which decides which colliders a crowded frame leaves out.
    virtual int OverlapEntity(std::span<engine::Collider*> result, float skinOffset = 0) {
        const float c = m_controller->skinWidth + skinOffset + engine::Physics::defaultContactOffset;
        const float r = radius() + c;
        const engine::Vector3 offset = engine::Vector3::up() * ((height() + c) * 0.5f - r);
        const engine::Vector3 p = position();
        return engine::Physics::OverlapCapsuleNonAlloc(p + offset, p - offset, r, result.data(),
                                                       static_cast<int>(result.size()), engine::Layers::AllLayers,
                                                       engine::QueryTriggerInteraction::UseGlobal);
    }
    // How far from position() the capsule of OverlapEntity reaches at most.
    float OverlapEntityReach(float skinOffset = 0) const {
        const float c = m_controller->skinWidth + skinOffset + engine::Physics::defaultContactOffset;
        const float r = radius() + c;
        return engine::Mathf::Abs((height() + c) * 0.5f - r) + r;
    }

    // Players and enemies override these.
    virtual void ApplyDamage(int damage) { (void)damage; }
    virtual void ApplyDamage(int damage, HurtDirection hurtdirection) {
        (void)damage;
        (void)hurtdirection;
    }

protected:
    engine::Collider* m_contactBuffer[10] = {};
    engine::Collider* m_penetrationBuffer[5] = {};
    float m_groundOffset = 0.1f;
    float m_penetrationOffset = -0.1f;

    engine::Ref<engine::CharacterController> m_controller;
    float m_lastGroundTime = 0;
    bool m_isGrounded = true;
    float m_originalHeight = 0;
};

template <class T>
class Entity : public Entity<> {
public:
    EntityStateManager<T>* states() const { return m_states.get(); }

    virtual void InitializeController() {
        engine::CharacterController* c = GetComponent<engine::CharacterController>();
        if (!c) c = &sceneObject().template AddComponent<engine::CharacterController>();
        c->skinWidth = 0.005f;
        c->minMoveDistance = 0;
        m_controller.Reset(c);
        m_originalHeight = c->height;
    }
    virtual void InitializeStateManager() { m_states.Reset(GetComponent<EntityStateManager<T>>()); }

    virtual void HandleStates() {
        if (m_states) m_states->Step();
    }
    virtual void HandleController() { m_controller->Move(velocity * engine::Time::deltaTime()); }

    virtual void HandleGround() {
        engine::RaycastHit hit;
        const bool found = SphereCast(engine::Vector3::down(), height() * 0.5f + m_groundOffset, hit);
        if (!found || velocity.y > 0) {
            ExitGround();
            return;
        }
        // The landing frame itself does not update the ground: riding a platform starts the next frame.
        if (!m_isGrounded) {
            if (EvaluateLanding(hit)) EnterGround(hit);
            else HandleHighLedge(hit);
        } else if (IsPointUnderStep(hit.point)) {
            UpdateGround(hit);
            if (engine::Vector3::Angle(hit.normal, engine::Vector3::up()) >= m_controller->slopeLimit) HandleSlopeLimit(hit);
        } else {
            HandleHighLedge(hit);
        }
    }

    virtual void HandleContacts() {
        const int n = OverlapEntity(m_contactBuffer, 0);
        for (int i = 0; i < n; ++i) {
            engine::Collider* other = m_contactBuffer[i];
            if (other->isTrigger || &other->sceneObject() == &sceneObject()) continue;
            OnContact(*other);
            const auto& comps = other->sceneObject().components();
            for (size_t k = 0; k < comps.size(); ++k)
                if (auto* contact = dynamic_cast<IEntityContact*>(comps[k].get())) contact->OnEntityContact(*this);
            // A ceiling: the middle is below the collider's bottom.
            if (position().y < other->bounds().min().y) velocity.y = std::min(velocity.y, 0.0f);
        }
    }

    virtual void HandlePenetration() {
        if (velocity.x != 0 || velocity.z != 0) return;
        const int n = OverlapEntity(m_penetrationBuffer, m_penetrationOffset);
        for (int i = 0; i < n; ++i) {
            engine::Collider* other = m_penetrationBuffer[i];
            if (other->isTrigger || &other->sceneObject() == &sceneObject()) continue;
            engine::Vector3 direction;
            float distance = 0;
            // The collider adds its own centre: pass the object's position so the capsule's middle is position().
            if (engine::Physics::ComputePenetration(*m_controller, transform().position(), transform().rotation(), *other,
                                                    other->transform().position(), other->transform().rotation(),
                                                    direction, distance))
                transform().SetPosition(transform().position() + direction * distance);
        }
    }

    virtual void EnterGround(const engine::RaycastHit& hit) {
        if (m_isGrounded) return;
        groundHit = hit;
        m_isGrounded = true;
        entityEvents.OnGroundEnter.Invoke();
    }

    virtual void ExitGround() {
        if (!m_isGrounded) return;
        m_isGrounded = false;
        transform().SetParent(nullptr);
        m_lastGroundTime = engine::Time::time();
        velocity.y = std::max(velocity.y, 0.0f);
        entityEvents.OnGroundExit.Invoke();
    }

    virtual void UpdateGround(const engine::RaycastHit& hit) {
        if (!m_isGrounded) return;
        groundHit = hit;
        if (hit.collider && hit.collider->CompareTag(GameTags::Platform)) transform().SetParent(hit.transform());
        else transform().SetParent(nullptr);
    }

    // An angle exactly at the slope limit is not a landing.
    virtual bool EvaluateLanding(const engine::RaycastHit& hit) {
        return IsPointUnderStep(hit.point) &&
               engine::Vector3::Angle(hit.normal, engine::Vector3::up()) < m_controller->slopeLimit;
    }
    virtual void HandleSlopeLimit(const engine::RaycastHit& hit) { (void)hit; }
    virtual void HandleHighLedge(const engine::RaycastHit& hit) { (void)hit; }

    // Runs after contacts every frame.
    virtual void OnUpdate() {}

    virtual void OnContact(engine::Collider& other) {
        if (m_states) m_states->OnContact(other);
    }

    // `direction` is not normalised: input vectors shorter than 1 accelerate less.
    virtual void Accelerate(engine::Vector3 direction, float turningDrag, float acceleration, float topSpeed) {
        if (direction.sqrMagnitude() <= 0) return;
        const engine::Vector3 lateral = lateralVelocity();
        float speed = engine::Vector3::Dot(direction, lateral);
        engine::Vector3 turning = lateral - direction * speed;
        const float top = topSpeed * topSpeedMultiplier;
        // A faster entity moving along the direction is not slowed here.
        if (lateral.magnitude() < top || speed < 0)
            speed = engine::Mathf::Clamp(speed + acceleration * accelerationMultiplier * engine::Time::deltaTime(), -top, top);
        turning = engine::Vector3::MoveTowards(turning, engine::Vector3::zero(),
                                               turningDrag * turningDragMultiplier * engine::Time::deltaTime());
        SetLateralVelocity(direction * speed + turning);
    }

    virtual void Decelerate(float deceleration) {
        SetLateralVelocity(engine::Vector3::MoveTowards(lateralVelocity(), engine::Vector3::zero(),
                                                        deceleration * decelerationMultiplier * engine::Time::deltaTime()));
    }

    virtual void Gravity(float gravity) {
        if (!m_isGrounded) velocity.y -= gravity * gravityMultiplier * engine::Time::deltaTime();
    }

    // Keeps the capsule pressed onto slopes and down steps.
    virtual void SnapToGround(float force) {
        if (m_isGrounded && velocity.y <= 0) velocity.y = -force;
    }

    virtual void FaceDirection(engine::Vector3 direction) {
        if (direction.sqrMagnitude() > 0) transform().SetRotation(engine::Quaternion::LookRotation(direction, engine::Vector3::up()));
    }

    virtual void FaceDirection(engine::Vector3 direction, float degreesPerSecond) {
        if (direction.sqrMagnitude() <= 0) return;
        const engine::Quaternion from = transform().rotation();
        const engine::Quaternion to = engine::Quaternion::LookRotation(direction, engine::Vector3::up());
        const float angle = engine::Quaternion::Angle(from, to);
        if (angle == 0 || engine::Mathf::Abs(engine::Quaternion::Dot(from, to)) > 0.999999f) {
            transform().SetRotation(to);
            return;
        }
        const float t = std::min(1.0f, degreesPerSecond * engine::Time::deltaTime() / angle);
        transform().SetRotation(engine::Quaternion::Slerp(from, to, t));
    }

protected:
    void OnCreate() override {
        InitializeController();
        InitializeStateManager();
        PrepareRides();
    }

    // A ride parents the entity to the platform: the platforms get room for their riders now, not at
    // the first landing in play.
    void PrepareRides() {
        engine::Runtime* rt = engine::Runtime::TryCurrent();
        if (!rt) return;
        for (engine::Scene* scene : {&rt->persistentScene(), &rt->activeScene()})
            for (const auto& o : scene->objects())
                if (o->CompareTag(GameTags::Platform))
                    o->transform().ReserveChildren(o->transform().children().size() + k_ridersPerPlatform);
    }

    // A disabled controller freezes the entity completely.
    void Update() override {
        if (!m_controller || !m_controller->enabled()) return;
        HandleStates();
        HandleController();
        HandleGround();
        HandleContacts();
        OnUpdate();
        HandlePenetration();
    }

private:
    static constexpr size_t k_ridersPerPlatform = 4;
    engine::Ref<EntityStateManager<T>> m_states;
};

}  // namespace KESTRELBAY::StrideKit
