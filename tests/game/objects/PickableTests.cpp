/*
 * Takes one box through being picked up, thrown, respawned and used as a weapon, and checks its
 * body, collider, parent and events after each step. The fixture records the box's starting pose
 * and counts its three events. Carrying, throwing, falling and hazard tests let physics run for
 * some frames, while the enemy test calls OnEntityContact directly with a set speed. PickUp has to
 * come before Release, which ignores a box that is not held.
 */
#include "GadgetTestSupport.h"

#include "game/enemy/Enemy.h"
#include "game/entity/Entity.h"
#include "game/objects/Pickable.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;
using KESTRELBAY::StrideKit::Pickable;

namespace {

// An entity that counts the damage it is dealt; an enemy only when it is one by class, not by its tag.
class DamageDummy : public KESTRELBAY::StrideKit::Entity<DamageDummy> {
public:
    int damageTaken = 0;
    void ApplyDamage(int damage) override { damageTaken += damage; }
};
// Counts damage instead of losing health, so one contact can be read as a plain number.
class CountingEnemy : public KESTRELBAY::StrideKit::Enemy {
public:
    int damageTaken = 0;
    void ApplyDamage(int damage) override { damageTaken += damage; }
};

class PickableTest : public gadgets::GadgetScene {
protected:
    void SetUp() override {
        Load("pickable");
        Frames(1);
        box = &Get<Pickable>("Box");
        body = &Get<Rigidbody>("Box");
        collider = &Get<BoxCollider>("Box");
        slot = &Find("Slot").transform();
        box->onPicked.AddListener([this] { ++picked; });
        box->onReleased.AddListener([this] { ++released; });
        box->onRespawn.AddListener([this] { ++respawned; });
        // Taken after the first frame and before any test moves the box; the respawn checks
        // measure against this pose.
        start = box->transform().position();
        startRotation = box->transform().rotation();
    }
    // The tolerances leave room for the small settling of a dynamic body that physics has stepped
    // since the respawn.
    void ExpectAtStartAtRest() {
        EXPECT_LT(Vector3::Distance(box->transform().position(), start), 0.02f);
        EXPECT_EQ(box->transform().parent(), &Find("Shelf").transform()) << "back under its authored parent";
        EXPECT_LT(body->velocity().magnitude(), 0.05f);
        EXPECT_LT(body->angularVelocity().magnitude(), 0.05f);
    }

    Pickable* box = nullptr;
    Rigidbody* body = nullptr;
    BoxCollider* collider = nullptr;
    Transform* slot = nullptr;
    Vector3 start;
    Quaternion startRotation;
    int picked = 0, released = 0, respawned = 0;
};

TEST_F(PickableTest, PickedUpIntoTheSlotAsAKinematicTriggerOnce) {
    box->PickUp(slot);
    EXPECT_TRUE(box->beingHold());
    EXPECT_EQ(box->transform().parent(), slot);
    EXPECT_EQ(box->transform().localPosition(), (Vector3{0, 0.2f, 0.1f}));
    EXPECT_EQ(box->transform().localRotation(), Quaternion::identity());
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(collider->isTrigger);
    EXPECT_FALSE(body->interpolation) << "interpolation is off while carried";
    EXPECT_EQ(picked, 1);

    // A different parent is passed here, so a second pick-up that took effect would show as a move
    // to the shelf.
    box->PickUp(&Find("Shelf").transform());
    EXPECT_EQ(box->transform().parent(), slot) << "picking up what is held does nothing";
    EXPECT_EQ(picked, 1);

    // Carried along with its holder.
    Find("holder").transform().SetPosition({0, 0, -3});
    Frames(5);
    // The same offset as the local position above, now taken through the moved slot: the box must
    // follow its holder without being picked up again.
    EXPECT_LT(Vector3::Distance(box->transform().position(), slot->TransformPoint({0, 0.2f, 0.1f})), 1e-4f);
}

TEST_F(PickableTest, ReleasedAlongTheThrowDirectionAsADynamicBody) {
    box->Release({0, 0, 1}, 8);
    EXPECT_EQ(released, 0) << "releasing what is not held does nothing";

    box->PickUp(slot);
    Frames(1);
    // The held position is the reference for both the step forward at release and the flight after
    // it.
    const Vector3 held = box->transform().position();
    box->Release({0, 0, 1}, 8);
    EXPECT_FALSE(box->beingHold());
    EXPECT_EQ(box->transform().parent(), nullptr);
    // Read before any frame runs: Release itself sets the box 0.5 ahead along the direction, from
    // where it then flies.
    EXPECT_LT(Vector3::Distance(box->transform().position(), held + Vector3{0, 0, 0.5f}), 1e-4f);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(collider->isTrigger);
    EXPECT_TRUE(body->interpolation) << "the authored interpolation comes back";
    EXPECT_EQ(released, 1);
    Frames(3);
    EXPECT_NEAR(body->velocity().z, 8, 1e-3f) << "thrown at `force` along the direction";
    EXPECT_NEAR(body->velocity().x, 0, 1e-3f);

    Frames(4);
    // The first 0.5 is the step forward made at release, the second is distance that has to be
    // flown.
    EXPECT_GT(box->transform().position().z, held.z + 0.5f + 0.5f) << "it flies";
    EXPECT_LT(box->transform().position().y, held.y) << "and falls";
}

TEST_F(PickableTest, RespawnStopsBothLinearAndAngularMotion) {
    box->transform().SetPosition({6, 3, 2});
    Frames(1);
    // Both velocities are set right before Respawn and read right after it with no frame between,
    // so only Respawn can have cleared them.
    body->SetVelocity({3, 4, -2});
    body->SetAngularVelocity({5, 2, 7});
    box->Respawn();
    EXPECT_EQ(respawned, 1);
    EXPECT_EQ(body->velocity(), Vector3::zero());
    EXPECT_EQ(body->angularVelocity(), Vector3::zero()) << "a respawned box must not keep spinning";
    // Any spin left in the body would show after these frames as a tilt or a shift from the start
    // pose.
    Frames(30);
    ExpectAtStartAtRest();
    EXPECT_LT(Quaternion::Angle(box->transform().rotation(), startRotation), 0.5f) << "it did not tumble";
}

TEST_F(PickableTest, RespawnWhileHeldReturnsItSolidAndDynamic) {
    box->PickUp(slot);
    Frames(2);
    // No Release comes first, so Respawn has to undo by itself what PickUp changed: the parent,
    // the kinematic body, the trigger and the interpolation.
    box->Respawn();
    EXPECT_FALSE(box->beingHold());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(collider->isTrigger);
    EXPECT_TRUE(body->interpolation);
    Frames(10);
    ExpectAtStartAtRest();
}

TEST_F(PickableTest, FallingBelowTheLimitRespawnsOnlyWithAutoRespawn) {
    for (bool autoRespawn : {false, true}) {
        SCOPED_TRACE(autoRespawn);
        respawned = 0;
        box->autoRespawn = autoRespawn;
        // Detached so that the respawn also has to put the box back under its authored parent.
        box->transform().SetParent(nullptr);
        box->transform().SetPosition({30, -95, 0});  // off the ground
        // The box starts 5 units above -100 and must have passed it by the end of these frames
        // when nothing brings it back.
        Frames(90);
        if (autoRespawn) {
            EXPECT_GE(respawned, 1);
            ExpectAtStartAtRest();
        } else {
            EXPECT_EQ(respawned, 0);
            EXPECT_LT(box->transform().position().y, -100) << "keeps falling";
        }
        // The pass without autoRespawn leaves the box far below, so it is brought back by hand for
        // the next one.
        box->Respawn();
        Frames(2);
    }
}

TEST_F(PickableTest, TouchingAHazardRespawnsOnlyWithBothSwitches) {
    struct Case {
        bool autoRespawn, onHazards;
        bool respawns;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.autoRespawn << c.onHazards);
        box->Respawn();
        Frames(2);
        // Respawn raises onRespawn too, so the count is cleared after the reset and not before it.
        respawned = 0;
        box->autoRespawn = c.autoRespawn;
        box->respawnOnHitHazards = c.onHazards;
        // Picked up because Release ignores a box that is not held. Detaching it from the slot and
        // moving it does not end the hold, so the throw starts from the new position.
        box->PickUp(slot);
        box->transform().SetParent(nullptr);
        box->transform().SetPosition({0, 1, 5});
        // Thrown at the hazard wall from close by.
        box->Release({0, 0, 1}, 12);
        Frames(30);
        EXPECT_EQ(respawned > 0, c.respawns);
        if (c.respawns) ExpectAtStartAtRest();
        else EXPECT_GT(Vector3::Distance(box->transform().position(), start), 2);
    }
}

TEST_F(PickableTest, HurtsAnEnemyOnlyWhenFasterThanTheMinimumSpeed) {
    SceneObject& target = rt.CreateObject("Target");
    target.transform().SetPosition({10, 1, 0});
    auto& enemy = target.AddComponent<CountingEnemy>();
    // Tagged like an enemy, but no enemy.
    SceneObject& lookalike = rt.CreateObject("Lookalike");
    lookalike.transform().SetPosition({-10, 1, 0});
    lookalike.SetTag("Enemy");
    auto& dummy = lookalike.AddComponent<DamageDummy>();
    box->damage = 2;
    struct Case {
        const char* what;
        bool attackEnemies;
        float speed;
        int damage;
    };
    // The limit is strict: at a speed of 5.0 the enemy takes nothing, at 5.1 it takes the full 2.
    // The lookalike at 9 shows that speed and tag are not enough.
    for (const Case c : {Case{"enemy", true, 5.0f, 0}, Case{"enemy", true, 5.1f, 2}, Case{"enemy", false, 9, 0},
                         Case{"lookalike", true, 9, 0}}) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.attackEnemies << " " << c.speed);
        const bool isEnemy = std::string_view(c.what) == "enemy";
        box->attackEnemies = c.attackEnemies;
        enemy.damageTaken = dummy.damageTaken = 0;
        // No frame follows, so the contact sees exactly this speed, without gravity or drag.
        body->SetVelocity({0, 0, c.speed});
        // The cast gives both branches the common type Entity<>&, which the conditional needs.
        box->OnEntityContact(isEnemy ? static_cast<KESTRELBAY::StrideKit::Entity<>&>(enemy) : dummy);
        EXPECT_EQ(isEnemy ? enemy.damageTaken : dummy.damageTaken, c.damage);
    }
}

}  // namespace
