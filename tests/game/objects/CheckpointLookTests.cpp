/*
 * Checks what a checkpoint shows when the player passes it: the flag rises, its material changes
 * and particles burst out, all of it once. The fixture spawns the prefab away from the player and
 * records the flag's position and material before any contact. The first test then moves the
 * player in, out and in again and compares with that record. The other test leaves out the
 * checkpoint and expects a logged message and no change.
 */
#include "PlayerGadgetTestSupport.h"

#include "game/objects/Checkpoint.h"
#include "game/objects/CheckpointLook.h"

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

#include <string>

using namespace engine;
using KESTRELBAY::StrideKit::Checkpoint;

namespace {

class CheckpointLookTest : public gadgets::PlayerGadgetScene {
protected:
    void SetUp() override {
        PlayerGadgetScene::SetUp();
        SceneObject* o = Spawn("prefabs/gadgets/Checkpoint.json", {0, 0, 20}, 30);
        ASSERT_NE(o, nullptr);
        checkpoint = o->GetComponent<Checkpoint>();
        look = o->GetComponent<CheckpointLook>();
        ASSERT_TRUE(checkpoint && look && look->flag && look->flagRenderer && look->burst && look->passedMaterial);
        SpawnPlayer(0);
        Frames(2);
        // The height of the raise is measured from this position, so it has to be read before the
        // player gets near.
        lowered = look->flag->localPosition();
        waitingMaterial = look->flagRenderer->sharedMaterial();
    }
    Checkpoint* checkpoint = nullptr;
    CheckpointLook* look = nullptr;
    Vector3 lowered;
    Material* waitingMaterial = nullptr;
};

TEST_F(CheckpointLookTest, PassingRaisesTheFlagRecoloursItAndBurstsOnce) {
    EXPECT_FALSE(look->passed());
    EXPECT_NE(waitingMaterial, look->passedMaterial.get()) << "a checkpoint not yet reached looks different";
    EXPECT_EQ(look->burst->particleCount(), 0);

    player->transform().SetPosition({0, 1, 20});
    Frames(3);
    ASSERT_TRUE(checkpoint->activated());
    EXPECT_TRUE(look->passed());
    EXPECT_EQ(look->flagRenderer->sharedMaterial(), look->passedMaterial.get());
    const int burst = look->burst->particleCount();
    EXPECT_GT(burst, 0);
    EXPECT_LE(burst, look->burstCount);

    // Part way up soon after, at the top once the raise is over, and there it stays.
    EXPECT_GT(look->flag->localPosition().y, lowered.y);
    EXPECT_LT(look->flag->localPosition().y, lowered.y + look->raiseHeight);
    Frames(60);
    EXPECT_NEAR(look->flag->localPosition().y, lowered.y + look->raiseHeight, 1e-4f);
    EXPECT_NEAR(look->flag->localPosition().x, lowered.x, 1e-6f);

    // Walking back through it shows nothing new.
    const float top = look->flag->localPosition().y;
    player->transform().SetPosition({0, 1, 10});
    Frames(3);
    player->transform().SetPosition({0, 1, 20});
    // Called directly as well, so the look itself has to ignore a repeat, whether or not the
    // checkpoint reports the second visit.
    look->Passed();
    Frames(30);
    EXPECT_NEAR(look->flag->localPosition().y, top, 1e-4f);
}

TEST(CheckpointLook, WithoutACheckpointItSaysSoAndChangesNothing) {
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    std::vector<std::string> lines;
    const int sink = Log::AddSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    SceneObject& o = rt.CreateObject("Lonely Flag");
    o.AddComponent<CheckpointLook>();
    rt.Frame(1.0 / 60.0);
    // The sink writes to a local list that is destroyed before the runtime, so a message logged
    // during shutdown would reach a dead list if the sink were still there.
    Log::RemoveSink(sink);
    bool said = false;
    for (const auto& l : lines) said = said || l.find("no Checkpoint beside it") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_FALSE(o.GetComponent<CheckpointLook>()->passed());
}

}  // namespace
