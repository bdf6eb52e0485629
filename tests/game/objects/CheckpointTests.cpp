/*
 * Spawns the checkpoint prefab 20 units down the lane and teleports the player in and out of its
 * trigger, to show that it fires a single time and decides where Respawn puts the player.
 * Activations are counted by a listener attached before the player is spawned.
 */
#include "PlayerGadgetTestSupport.h"

#include "game/objects/Checkpoint.h"

#include "engine/audio/AudioSource.h"

using namespace engine;
using KESTRELBAY::StrideKit::Checkpoint;

namespace {

class CheckpointTest : public gadgets::PlayerGadgetScene {
protected:
    void SetUp() override {
        PlayerGadgetScene::SetUp();
        checkpoint = Spawn("prefabs/gadgets/Checkpoint.json", {0, 0, 20}, 30)->GetComponent<Checkpoint>();
        checkpoint->OnActivate.AddListener([this] { ++activations; });
        SpawnPlayer(0);
        Frames(2);
    }
    Checkpoint* checkpoint = nullptr;
    int activations = 0;
};

TEST_F(CheckpointTest, PassingItMovesTheRespawnPointOnce) {
    EXPECT_TRUE(checkpoint->sceneObject().GetComponent<Collider>()->isTrigger);
    EXPECT_NE(checkpoint->sceneObject().GetComponent<AudioSource>(), nullptr);
    const Transform& point = *checkpoint->respawn;
    // Copied by value, because `point` is a reference and would follow the move to {5, 5, 5}
    // further down.
    const Vector3 at = point.position();
    const Quaternion facing = point.rotation();

    player->transform().SetPosition({0, 1, 20});
    Frames(3);
    EXPECT_TRUE(checkpoint->activated());
    EXPECT_EQ(activations, 1);

    // Walking back through it again, after its respawn point was moved, changes nothing.
    checkpoint->respawn->SetPosition({5, 5, 5});
    player->transform().SetPosition({0, 1, 10});
    Frames(3);
    player->transform().SetPosition({0, 1, 20});
    Frames(3);
    EXPECT_EQ(activations, 1);

    // Far from both candidate places, so the distance check passes only if Respawn goes to the
    // pose stored at activation.
    player->transform().SetPosition({0, 1, 80});
    player->Respawn();
    EXPECT_LT(Vector3::Distance(player->transform().position(), at), 1e-4f);
    EXPECT_LT(Quaternion::Angle(player->transform().rotation(), facing), 0.01f);
}

}  // namespace
