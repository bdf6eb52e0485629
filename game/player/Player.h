#pragma once
// The player character: an entity whose states (idle, walk, fall, ...) call the movement primitives and
// actions below every frame. It announces itself to the level when it starts, takes damage with a
// knock-back and a short steering lock, dies and respawns, notices water volumes, and rides, pushes,
// carries and grabs what the level offers.
//
// Its scene object also carries the capsule controller, a PlayerStateManager, a PlayerStatsManager, a
// PlayerInputManager and a Health.

#include "game/entity/Entity.h"
#include "game/misc/Health.h"
#include "game/misc/HurtDirection.h"
#include "game/player/PlayerEvents.h"
#include "game/player/PlayerInputManager.h"
#include "game/player/PlayerStats.h"
#include "game/player/PlayerStatsManager.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace KESTRELBAY::StrideKit {

class Pole;
class Pickable;

class Player : public Entity<Player> {
public:
    PlayerEvents playerEvents;
    engine::Ref<engine::Transform> pickableSlot;  // where a held object is carried
    engine::Ref<engine::Transform> skin;          // the visual model, a child of the player; may be none

    HurtDirection currentHurtDirection = HurtDirection::NONE;

    static constexpr float k_waterExitOffset = 0.25f;

    // The level-wide announcement: raised once, when the player starts, with its transform. Subscribers
    // must start before the player; nothing is stored for those that come later.
    static inline engine::Event<engine::Transform&> playerReference;

    // While set, the player's own steering is ignored; knock-back, gravity and actions still work.
    bool isHurtDelayInput = false;
    float hurtDelayTime = 0.5f;  // real (unscaled) seconds
    // While set, hits do nothing at all (the no-damage assist); a kill zone still ends the life.
    bool ignoreDamage = false;

    static void Describe(engine::Schema<Player>& s);

    // The player that announced itself last (null before any did, or once it is gone); for tools and
    // reports, not for level code, which subscribes to playerReference.
    static Player* active() { return s_active.get(); }
    // Every player component that exists, started or not: what a search for "the player" could find.
    static std::span<Player* const> all();
    // The colliders on the player's object (a search finds the player through one of them).
    std::span<engine::Collider* const> colliders() const;

    Player();
    ~Player() override;

    PlayerInputManager* inputs() const { return m_inputs.get(); }
    PlayerStatsManager* stats() const { return m_stats.get(); }
    Health* health() const { return m_health.get(); }
    bool onWater() const { return m_onWater; }
    bool holding() const { return m_holding; }
    int jumpCounter() const { return m_jumpCounter; }
    int airSpinCounter() const { return m_airSpinCounter; }
    engine::Vector3 lastWallNormal() const { return m_lastWallNormal; }
    Pole* pole() const { return m_pole.get(); }
    engine::Collider* water() const { return m_water.get(); }
    Pickable* pickable() const { return m_pickable.get(); }

    // The entity's primitives stay reachable next to the player's own overloads.
    using Entity<Player>::Accelerate;
    using Entity<Player>::Decelerate;
    using Entity<Player>::Gravity;
    using Entity<Player>::SnapToGround;

    virtual bool isAlive() const;
    // A low ceiling keeps the player crouched.
    virtual bool canStandUp();

    virtual void InitializeInputs();
    virtual void InitializeStats();
    virtual void InitializeHealth();
    virtual void InitializeTag();
    virtual void InitializeRespawn();
    virtual void InitializeSkin();

    virtual void Respawn();
    virtual void SetRespawn(engine::Vector3 position, engine::Quaternion rotation);
    // Empties the health and raises OnDie; the level's respawner takes it from there.
    virtual void Die();
    virtual void EnterWater(engine::Collider& water);
    virtual void ExitWater();
    virtual void GrabPole(engine::Collider& other);

    // Movement primitives, fed by the current stats.
    virtual void Accelerate(engine::Vector3 direction);
    virtual void WaterAcceleration(engine::Vector3 direction);
    virtual void CrawlingAccelerate(engine::Vector3 direction);
    virtual void Decelerate();
    virtual void Friction();
    virtual void Gravity();
    virtual void SnapToGround();
    virtual void FaceDirectionSmooth(engine::Vector3 direction);
    virtual void WaterFaceDirection(engine::Vector3 direction);
    virtual void Fall();

    // The jump input: a ground, grace (coyote) or air jump, and the early-release cut.
    virtual void Jump();
    virtual void Jump(float height);
    virtual void DirectionalJump(engine::Vector3 direction, float height, float distance);
    virtual void ResetJumps();
    virtual void ResetAirSpins();

    // Actions: each does nothing unless its own conditions hold, and switches state when it does.
    virtual void Spin();
    virtual void PickAndThrow();
    virtual void PickUp(Pickable& pickable);
    virtual void Throw();
    virtual void RemovePickable();
    virtual void AirDive();
    virtual void StompAttack();
    virtual void LedgeGrab();
    virtual void Backflip(float force);

    virtual void SetSkinParent(engine::Transform* parent);
    virtual void ResetSkinParent();

    // Contact reactions, called by states with a touched solid collider.
    virtual void WallDrag(engine::Collider& other);
    virtual void PushRigidbody(engine::Collider& other);

    // A ray down from the top of the capsule, moved forward past its front: the ledge top, if any.
    virtual bool DetectingLedge(float forwardDistance, float downwardDistance, engine::RaycastHit& ledgeHit);

    void ApplyDamage(int amount) override;
    void ApplyDamage(int damage, HurtDirection hurtdirection) override;

    bool EvaluateLanding(const engine::RaycastHit& hit) override;
    void HandleSlopeLimit(const engine::RaycastHit& hit) override;
    void HandleHighLedge(const engine::RaycastHit& hit) override;

    // Water volumes are found by their tag while the player's capsule stays in them.
    void OnTriggerStay(engine::Collider& other) override;

protected:
    void OnCreate() override;
    void Start() final;
    void Update() override;
    void OnDisable() override;

    // Switches to a state known only by its class name (states that may be missing from the list).
    void ChangeToNamedState(std::string_view qualifiedName);
    bool ContainsNamedState(std::string_view qualifiedName) const;

private:
    engine::Sequence DelayInputOnHurt();
    // Every sibling the states rely on is there.
    bool ready() const;
    const PlayerStats& currentStats() const { return *m_stats->current(); }
    void StopListeningToPickable();

    static inline engine::Ref<Player> s_active;
    static inline std::vector<Player*> s_all;

    mutable std::vector<engine::Collider*> m_colliders;
    mutable uint64_t m_collidersVersion = UINT64_MAX;  // the hierarchy's version they were found at

    engine::Vector3 m_respawnPosition;
    engine::Quaternion m_respawnRotation;
    engine::Vector3 m_skinInitialPosition;
    engine::Quaternion m_skinInitialRotation;

    static constexpr int k_standUpSlots = 5;
    engine::Collider* m_standUpOverlaps[k_standUpSlots] = {};

    engine::Ref<PlayerInputManager> m_inputs;
    engine::Ref<PlayerStatsManager> m_stats;
    engine::Ref<Health> m_health;
    engine::ListenerId m_pickableRespawnListener = 0;
    engine::SequenceId m_hurtDelaySequence = 0;
    bool m_warnedNotReady = false;

protected:
    bool m_onWater = false;
    bool m_holding = false;
    int m_jumpCounter = 0;
    int m_airSpinCounter = 0;
    engine::Vector3 m_lastWallNormal;
    engine::Ref<Pole> m_pole;
    engine::Ref<engine::Collider> m_water;
    engine::Ref<Pickable> m_pickable;
};

}  // namespace KESTRELBAY::StrideKit
