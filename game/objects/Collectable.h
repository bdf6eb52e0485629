#pragma once
// Something the player gathers (a coin, a heart, a star): touching its trigger plays a sound, raises
// onCollect once or several times and makes it vanish; what it gives is whatever the authored listeners
// of onCollect do. It can start hidden and pop up briefly when collected (the content of a box), fall and
// bounce under its own simple physics (coins bursting out of something), vanish by itself after a
// lifetime, and refuses collection while ghosting, its first moments in play.
//
// Life: ghosting → collectable → vanished (hidden, collider off) → destroyed 1 s later.

#include "game/player/PlayerEvent.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

namespace KESTRELBAY::StrideKit {

class Player;

class Collectable : public engine::Component {
public:
    bool collectOnContact = true;       // collected while the player stays in the trigger
    int times = 1;                      // collect steps: each plays `clip` and raises onCollect
    float ghostingDuration = 0.5f;      // s of updates before it can be collected
    engine::Ref<engine::SceneObject> display;  // the visible part (a child)
    engine::Ref<engine::AudioClip> clip;
    engine::Ref<engine::ParticleSystem> particle;  // played when a collectable that is not hidden is taken
    bool hidden = false;                // starts hidden; collecting runs the quick show first
    float quickShowHeight = 2;          // units the quick show lifts it
    float quickShowDuration = 0.25f;    // s of the lift
    float hideDuration = 0.5f;          // s at the top before it vanishes
    bool hasLifeTime = false;
    float lifeTimeDuration = 5;
    bool usePhysics = false;            // falls and bounces off solid geometry
    float collisionRadius = 0.5f;
    float gravity = 15;                 // units/s²
    float bounciness = 0.98f;           // share of the speed kept at each bounce
    float maxBounceYVelocity = 10;      // cap of the upward speed after a bounce
    bool randomizeInitialDirection = true;
    engine::Vector3 initialVelocity{0, 12, 0};
    engine::Ref<engine::AudioClip> collisionClip;  // played at each bounce
    PlayerEvent onCollect;              // at each collect step, with the collecting player

    static constexpr int k_verticalMinRotation = 0;
    static constexpr int k_verticalMaxRotation = 30;
    static constexpr int k_horizontalMinRotation = 0;
    static constexpr int k_horizontalMaxRotation = 360;
    static constexpr float k_collectStepInterval = 0.1f;
    static constexpr float k_destroyDelay = 1.0f;

    static void Describe(engine::Schema<Collectable>& s);

    bool vanished() const { return m_vanished; }
    bool ghosting() const { return m_ghosting; }
    engine::Vector3 currentVelocity() const { return m_velocity; }
    engine::Collider* collider() const { return m_collider.get(); }
    engine::AudioSource* audio() const { return m_audio.get(); }

    virtual void InitializeAudio();
    virtual void InitializeCollider();
    virtual void InitializeTransform();
    virtual void InitializeDisplay();
    virtual void InitializeVelocity();
    virtual engine::Sequence CollectRoutine(Player& player);
    virtual engine::Sequence QuickShowRoutine();
    // Nothing while vanished or ghosting.
    virtual void Collect(Player& player);
    // Hides it, stops it colliding and destroys its object 1 s later (a pooled one is kept); once only.
    virtual void Vanish();
    // A pooled collectable belongs to something that reuses it (a piece of the endless course): it is
    // kept when it vanishes, and Restore brings it back as it was made.
    void SetPooled(bool pooled) { m_pooled = pooled; }
    bool pooled() const { return m_pooled; }
    virtual void Restore();
    virtual void HandleGhosting();
    virtual void HandleLifeTime();
    virtual void HandleMovement();
    virtual void HandleSweep();
    void DestroyObj();

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnCreate() override;
    void Update() override;

    // Enables the first component of the named class on `object`: the spin (Rotator) and bob (Floater)
    // of a display are reached by class name, so collectables build without those classes.
    static void EnableNamedComponent(engine::SceneObject& object, std::string_view className);

    engine::Ref<engine::Collider> m_collider;
    engine::Ref<engine::AudioSource> m_audio;
    bool m_vanished = false;
    bool m_ghosting = true;
    bool m_pooled = false;
    float m_elapsedLifeTime = 0;
    float m_elapsedGhostingTime = 0;
    engine::Vector3 m_velocity;
};

}  // namespace KESTRELBAY::StrideKit
