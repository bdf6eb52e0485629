/*
 * Places an attack volume on an owner entity and checks whom it damages, how it throws its owner
 * back or up, and when it breaks crates. Contact tests move a target or spawn a crate into the
 * volume and step frames, so the trigger does the work. The rebound and push tests call
 * HandleEntityAttack directly and read the owner's velocity before any frame can change it.
 */
#include "game/entity/Entity.h"
#include "game/objects/Breakable.h"
#include "game/objects/EntityHitbox.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;
using KESTRELBAY::StrideKit::Breakable;
using KESTRELBAY::StrideKit::Entity;
using KESTRELBAY::StrideKit::EntityHitbox;

namespace {

// The smallest entity: a capsule that stands still and counts the damage it is dealt.
class TargetEntity : public Entity<> {
public:
    int damageTaken = 0;
    int hits = 0;
    void ApplyDamage(int damage) override {
        damageTaken += damage;
        ++hits;
    }

protected:
    // MakeEntity adds the CharacterController before this component, so there is one to find here.
    void OnCreate() override { m_controller.Reset(GetComponent<CharacterController>()); }
};

class HitboxTest : public ::testing::Test {
protected:
    static constexpr float k_dt = 1.0f / 60.0f;

    void SetUp() override {
        rt.ReplaceActiveScene("hitboxes", -1);
        owner = &MakeEntity("Owner", {0, 1, 0});
        // The attack volume in front of the owner, overlapping its capsule.
        SceneObject& box = rt.CreateObject("Hitbox", &owner->transform());
        // With a size of 1 the box spans 0.3 to 1.3 along the owner's z axis, which leaves its
        // near face inside the owner's capsule.
        box.transform().SetLocalPosition({0, 0, 0.8f});
        box.AddComponent<BoxCollider>().size = {1, 1, 1};
        hitbox = &box.AddComponent<EntityHitbox>();
        hitbox->damage = 2;
        // Ten units away, so the target takes no hit until a test moves it.
        target = &MakeEntity("Target", {0, 1, 10});
        Frames(2);
    }
    TargetEntity& MakeEntity(const char* name, Vector3 at) {
        SceneObject& o = rt.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<CharacterController>();
        return o.AddComponent<TargetEntity>();
    }
    Breakable& SpawnBreakable(Vector3 at) {
        std::vector<AssetError> errors;
        auto* prefab = rt.assets().Load<Prefab>("prefabs/objects/BreakableBox.json", errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        SceneObject* o = Instantiate(*prefab, at, Quaternion::identity());
        return *o->GetComponent<Breakable>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }

    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    TargetEntity* owner = nullptr;
    TargetEntity* target = nullptr;
    EntityHitbox* hitbox = nullptr;
};

TEST_F(HitboxTest, ItDamagesAnEntityThatEntersButNeverItsOwner) {
    EXPECT_EQ(hitbox->entity(), owner) << "found among its parents";
    EXPECT_TRUE(hitbox->collider()->isTrigger);
    Frames(3);
    EXPECT_EQ(owner->hits, 0) << "its own capsule overlaps it from the start";
    // The box's front face is at z 1.3, so the target's position stays 0.3 outside and the width
    // of its capsule makes the contact.
    target->transform().SetPosition({0, 1, 1.6f});
    Frames(3);
    EXPECT_EQ(target->hits, 1) << "once, on entering";
    EXPECT_EQ(target->damageTaken, 2);
    EXPECT_EQ(owner->hits, 0);
}

TEST_F(HitboxTest, AReboundSendsTheOwnerUpAboutAsFastAsItFellWithinItsBounds) {
    hitbox->rebound = true;
    struct Case {
        float before, after;
    };
    // The new upward speed is the old fall speed held between 10 and 25: -15 gives 15, -3 is
    // raised to 10 and -40 is cut to 25. An owner already rising at 6 also gets 10.
    for (const Case c : {Case{-15, 15}, Case{-3, 10}, Case{-40, 25}, Case{6, 10}}) {
        SCOPED_TRACE(c.before);
        owner->velocity = {2, c.before, 3};
        hitbox->HandleEntityAttack(*target);
        EXPECT_FLOAT_EQ(owner->velocity.y, c.after);
        EXPECT_FLOAT_EQ(owner->velocity.x, 2) << "the lateral motion is left alone";
        EXPECT_FLOAT_EQ(owner->velocity.z, 3);
    }
}

TEST_F(HitboxTest, APushBackSendsTheOwnerAlongTheHitboxsBackwardDirection) {
    hitbox->pushBack = true;
    owner->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // the hitbox faces +X, so back is -X
    struct Case {
        Vector3 lateral;
        float speed;
    };
    // The push takes the lateral speed, held between 5 and 10: 2 is raised to 5, (4.2, -5.6) has
    // length 7 and stays 7, and 30 is cut to 10. The fall speed of -4 is not part of that length
    // and is left as it was.
    for (const Case c : {Case{{0, 0, 2}, 5}, Case{{4.2f, 0, -5.6f}, 7}, Case{{0, 0, 30}, 10}}) {
        SCOPED_TRACE(c.speed);
        owner->velocity = c.lateral + Vector3{0, -4, 0};
        hitbox->HandleEntityAttack(*target);
        EXPECT_NEAR(owner->velocity.x, -c.speed, 1e-4f);
        EXPECT_NEAR(owner->velocity.z, 0, 1e-4f);
        EXPECT_FLOAT_EQ(owner->velocity.y, -4);
    }
    hitbox->pushBack = false;
    owner->velocity = {1, 0, 1};
    hitbox->HandleEntityAttack(*target);
    EXPECT_EQ(owner->velocity, (Vector3{1, 0, 1})) << "neither push nor rebound unless set";
}

TEST_F(HitboxTest, ItBreaksBreakablesOnlyWhenSetTo) {
    Breakable& kept = SpawnBreakable({0, 0.5f, 1.6f});
    Frames(5);
    EXPECT_FALSE(kept.broken()) << "breakObjects is off";
    // The first crate has to be gone before the second one takes the same place.
    Destroy(&kept.sceneObject());
    Frames(1);

    hitbox->breakObjects = true;
    Breakable& crate = SpawnBreakable({0, 0.5f, 1.6f});
    Frames(5);
    EXPECT_TRUE(crate.broken());
    // Hits only count up, so a sum of 0 means that neither entity was hit.
    EXPECT_EQ(owner->hits + target->hits, 0);
}

TEST_F(HitboxTest, ABreakableBreaksOnceOnly) {
    // Well clear of the hitbox, so only the Break calls below can break it.
    Breakable& crate = SpawnBreakable({5, 0, 5});
    auto clip = std::make_unique<AudioClip>();
    // A clip made here gives lastOneShot a known pointer to be compared with.
    crate.clip.Reset(clip.get());
    auto* body = crate.GetComponent<Rigidbody>();
    // Made dynamic first, otherwise the isKinematic check after Break could pass without Break
    // doing anything.
    body->isKinematic = false;
    Frames(1);
    int breaks = 0;
    crate.OnBreak.AddListener([&] { ++breaks; });
    AudioSource* audio = crate.GetComponent<AudioSource>();
    // Shots are counted from this point, so sounds played before the break do not matter.
    const uint64_t shots = audio->oneShotCount();

    crate.Break();
    EXPECT_TRUE(crate.broken());
    EXPECT_TRUE(body->isKinematic) << "it no longer falls or tumbles";
    EXPECT_FALSE(crate.display->activeSelf());
    EXPECT_FALSE(crate.GetComponent<BoxCollider>()->enabled());
    EXPECT_EQ(audio->oneShotCount() - shots, 1u);
    EXPECT_EQ(audio->lastOneShot(), clip.get());
    EXPECT_EQ(breaks, 1);

    crate.Break();
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(audio->oneShotCount() - shots, 1u);
}

}  // namespace
