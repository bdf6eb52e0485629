/*
 * Runs a pick-up from creation through contact to removal. OnCreate prepares sound, trigger, pose,
 * display and starting velocity, and Update advances ghosting, life time and optional bouncing
 * until the item has vanished. Contact with the player leads to Collect, which starts the sequence
 * raising onCollect and either vanishes the item at once or, if it is hidden, pops it up first.
 * Vanish hides the item and leaves destruction to a delayed DestroyObj; a pooled item is kept
 * instead, and Restore makes it collectable again.
 */
#include "game/objects/Collectable.h"

#include "game/misc/GameTags.h"
#include "game/player/Player.h"

#include "engine/assets/Schema.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"

namespace KESTRELBAY::StrideKit {

void Collectable::Describe(engine::Schema<Collectable>& s) {
    s.Field("collectOnContact", &Collectable::collectOnContact);
    s.Field("times", &Collectable::times);
    s.Field("ghostingDuration", &Collectable::ghostingDuration);
    s.Field("display", &Collectable::display);
    s.Field("clip", &Collectable::clip);
    s.Field("particle", &Collectable::particle);
    s.Field("hidden", &Collectable::hidden);
    s.Field("quickShowHeight", &Collectable::quickShowHeight);
    s.Field("quickShowDuration", &Collectable::quickShowDuration);
    s.Field("hideDuration", &Collectable::hideDuration);
    s.Field("hasLifeTime", &Collectable::hasLifeTime);
    s.Field("lifeTimeDuration", &Collectable::lifeTimeDuration);
    s.Field("usePhysics", &Collectable::usePhysics);
    s.Field("collisionRadius", &Collectable::collisionRadius);
    s.Field("gravity", &Collectable::gravity);
    s.Field("bounciness", &Collectable::bounciness);
    s.Field("maxBounceYVelocity", &Collectable::maxBounceYVelocity);
    s.Field("randomizeInitialDirection", &Collectable::randomizeInitialDirection);
    s.Field("initialVelocity", &Collectable::initialVelocity);
    s.Field("collisionClip", &Collectable::collisionClip);
    s.Event("onCollect", &Collectable::onCollect);
    s.Operation("Vanish", &Collectable::Vanish);
    s.Operation("DestroyObj", &Collectable::DestroyObj);
}

// Creation ---------------------------------------------------------------------------------------------

void Collectable::OnCreate() {
    InitializeAudio();
    InitializeCollider();
    InitializeTransform();
    InitializeDisplay();
    InitializeVelocity();
}

void Collectable::InitializeAudio() {
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    m_audio.Reset(audio ? audio : &sceneObject().AddComponent<engine::AudioSource>());
}

void Collectable::InitializeCollider() {
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
}

// A collectable authored inside a box or on a moving object stays where it was placed.
void Collectable::InitializeTransform() {
    transform().SetParent(nullptr, true);
    // With no parent and no rotation, local and world axes coincide, so m_velocity means the same
    // in either.
    transform().SetRotation(engine::Quaternion::identity());
}

void Collectable::InitializeDisplay() {
    if (display) display->SetActive(!hidden);
}

void Collectable::InitializeVelocity() {
    const float speed = initialVelocity.magnitude();
    // Speed and direction are kept apart so that the rotations below act on a unit vector; a
    // near-zero velocity gives a zero direction instead of a division by zero.
    engine::Vector3 direction = speed > 0.00001f ? initialVelocity / speed : engine::Vector3::zero();
    if (randomizeInitialDirection) {
        engine::Random& random = engine::Random::Global();
        const int tilt = random.Range(k_verticalMinRotation, k_verticalMaxRotation);
        const int turn = random.Range(k_horizontalMinRotation, k_horizontalMaxRotation);
        // Tilt comes first, then the turn about the vertical. A velocity of (0, 12, 0) tilted by
        // 30 degrees keeps about 10.4 upwards and gets 6 sideways; the turn then swings those 6
        // round without changing the height reached.
        direction = engine::Quaternion::AngleAxis(static_cast<float>(tilt), engine::Vector3::forward()) * direction;
        direction = engine::Quaternion::AngleAxis(static_cast<float>(turn), engine::Vector3::up()) * direction;
    }
    m_velocity = direction * speed;
}

// Every frame ------------------------------------------------------------------------------------------

void Collectable::Update() {
    if (m_vanished) return;
    HandleGhosting();
    HandleLifeTime();
    if (usePhysics) {
        HandleMovement();
        HandleSweep();
    }
}

// While ghosting lasts, Collect refuses the player. The timer is cleared at the end so that the
// next ghosting counts from 0.
void Collectable::HandleGhosting() {
    if (!m_ghosting) return;
    m_elapsedGhostingTime += engine::Time::deltaTime();
    if (m_elapsedGhostingTime >= ghostingDuration) {
        m_elapsedGhostingTime = 0;
        m_ghosting = false;
    }
}

void Collectable::HandleLifeTime() {
    if (!hasLifeTime) return;
    m_elapsedLifeTime += engine::Time::deltaTime();
    if (m_elapsedLifeTime >= lifeTimeDuration) Vanish();
}

void Collectable::HandleMovement() { m_velocity.y -= gravity * engine::Time::deltaTime(); }

// Moves the item by one frame, first casting a sphere along the distance it is about to cover, so
// that a fast item doesn't pass through a thin surface between two frames.
void Collectable::HandleSweep() {
    const float dt = engine::Time::deltaTime();
    const float speed = m_velocity.magnitude();
    const engine::Vector3 direction = speed > 0.00001f ? m_velocity / speed : engine::Vector3::zero();
    engine::RaycastHit hit;
    // Triggers are ignored, which also leaves out the item's own collider, and a hit on the player
    // causes no bounce.
    if (engine::Physics::SphereCast(transform().position(), collisionRadius, direction, hit, speed * dt,
                                    engine::Layers::DefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore) &&
        hit.collider && !hit.collider->CompareTag(GameTags::Player)) {
        // Mirrors the direction about the surface: falling along (0, -1, 0) onto a normal of (0,
        // 1, 0), the dot product is -1 and the result is (0, 1, 0). At speed 10 with bounciness
        // 0.5 the item leaves at 5 upwards.
        const engine::Vector3 reflected = direction - hit.normal * (2 * engine::Vector3::Dot(direction, hit.normal));
        m_velocity = reflected * speed * bounciness;
        // Caps the upward part alone; sideways and downward speed pass unchanged.
        m_velocity.y = std::min(m_velocity.y, maxBounceYVelocity);
        if (m_audio && collisionClip) m_audio->PlayOneShot(collisionClip.get());
    }
    // Uses the velocity after any bounce, so on a hit the item already moves away in this frame.
    transform().Translate(m_velocity * dt);
}

// Contact ----------------------------------------------------------------------------------------------

void Collectable::OnTriggerStay(engine::Collider& other) {
    // Tested for as long as the contact lasts, not just on entry, so a player already standing in
    // the item when ghosting ends still collects it.
    if (!collectOnContact || !other.CompareTag(GameTags::Player)) return;
    if (auto* player = other.GetComponent<Player>()) Collect(*player);
}

// The display's spin is authored off and switched on when an "Optimizer" object reaches it.
void Collectable::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(GameTags::Optimizer) && display) EnableNamedComponent(*display, "Rotator");
}

// Enables the first component whose class name matches and stops there; components without a
// componentClass are passed over before their name is read.
void Collectable::EnableNamedComponent(engine::SceneObject& object, std::string_view className) {
    for (const auto& c : object.components())
        if (c->componentClass() && c->className() == className) {
            c->SetEnabled(true);
            return;
        }
}

// Collecting -------------------------------------------------------------------------------------------

void Collectable::Collect(Player& player) {
    if (m_vanished || m_ghosting) return;
    // A hidden item has to be seen before it goes, so its Vanish is left to the end of
    // QuickShowRoutine.
    if (hidden) {
        StartSequence(QuickShowRoutine());
    } else {
        Vanish();
        if (particle) particle->Play();
    }
    StartSequence(CollectRoutine(player));
}

engine::Sequence Collectable::CollectRoutine(Player& player) {
    // The player outlives a collect sequence in practice; a removed one ends it.
    engine::Ref<Player> collector(&player);
    // The player is tested again after each wait. With times = 3 the event is raised three times,
    // k_collectStepInterval apart; with 0 it isn't raised at all.
    for (int i = 0; i < times && collector; ++i) {
        if (m_audio) {
            m_audio->Stop();
            if (clip) m_audio->PlayOneShot(clip.get());
        }
        onCollect.Invoke(*collector);
        co_await engine::WaitForSeconds{k_collectStepInterval};
    }
}

engine::Sequence Collectable::QuickShowRoutine() {
    const engine::Vector3 p0 = transform().position();
    const engine::Vector3 p1 = p0 + engine::Vector3::up() * quickShowHeight;
    if (display) display->SetActive(true);
    // m_vanished stays false until the pop-up ends, so switching the collider off is what keeps
    // further contact from collecting the item again.
    if (m_collider) m_collider->SetEnabled(false);
    float t = 0;
    while (t < quickShowDuration) {
        // Rises linearly: with a height of 2 and a duration of 0.2 s, t = 0.05 puts the item 0.5
        // above its start. A duration of 0 skips the loop and its division.
        transform().SetPosition(p0 + (p1 - p0) * engine::Mathf::Clamp(t / quickShowDuration, 0.f, 1.f));
        t += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    transform().SetPosition(p1);
    co_await engine::WaitForSeconds{hideDuration};
    // Back to the start before vanishing, since Restore doesn't reset the position.
    transform().SetPosition(p0);
    Vanish();
}

void Collectable::Vanish() {
    if (m_vanished) return;
    // Makes Vanish take effect once, whether the life time, a collect or an authored event gets
    // here first, and stops Update's work from the next frame.
    m_vanished = true;
    m_elapsedLifeTime = 0;
    if (display) display->SetActive(false);
    if (m_collider) m_collider->SetEnabled(false);
    if (!m_pooled) Invoke("DestroyObj", k_destroyDelay);
}

void Collectable::Restore() {
    // Running sequences go first; otherwise an old pop-up could still move and vanish the restored
    // item, or an old collect could go on raising onCollect.
    StopAllSequences();
    // Withdraws a destruction that Vanish may have scheduled.
    CancelInvoke("DestroyObj");
    m_vanished = false;
    // Starts a new ghosting period, so a player standing there doesn't take the restored item at
    // once.
    m_ghosting = true;
    m_elapsedGhostingTime = 0;
    m_elapsedLifeTime = 0;
    InitializeDisplay();
    if (m_collider) m_collider->SetEnabled(true);
    // Draws a new random direction if randomizeInitialDirection is set, and drops the speed left
    // from the last use.
    InitializeVelocity();
}

// Vanish and Restore refer to this method by the string "DestroyObj", so a rename has to change
// those too.
void Collectable::DestroyObj() { engine::Destroy(&sceneObject()); }

}  // namespace KESTRELBAY::StrideKit
