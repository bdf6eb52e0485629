/*
 * Sends the player into item boxes and checks what comes out, when a box turns empty and what it
 * then looks like. Bump makes a real jump under a box, while other tests place the player and call
 * OnEntityContact directly to try one position and speed at a time. A box's index, its events and
 * its renderer's material show the result.
 */
#include "LevelObjectTestSupport.h"

#include "game/objects/Collectable.h"
#include "game/objects/ItemBox.h"

#include "engine/assets/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using KESTRELBAY::StrideKit::Collectable;
using KESTRELBAY::StrideKit::ItemBox;
using KESTRELBAY::StrideKit::Player;

namespace {

class ItemBoxTest : public levelobjects::LevelObjectScene {
protected:
    void SetUp() override {
        Load("item_boxes");
        ASSERT_NE(player, nullptr);
        Seconds(0.6f);  // settled, and past the contents' ghosting
    }
    // The player jumps from the floor straight up into the box above (x, z); the box's bottom is at 3.
    void Bump(float z) {
        // PlacePlayer sets the velocity to zero, so the jump speed has to be given after it.
        PlacePlayer({0, 1, z});
        Frames(2);
        player->velocity.y = 9;
        // 1.2 s is 72 frames, which must cover the rise, the contact and the handed-out coin's way
        // out, since the first test expects the coin to have vanished when Bump returns.
        Seconds(1.2f);
    }
    Material* EmptyMaterial() {
        std::vector<AssetError> errors;
        // The tests compare this pointer with the renderer's shared material, which works only if
        // loading the same path again gives the same object.
        return rt.assets().Load<Material>("materials/ItemBoxEmpty.json", errors);
    }
};

TEST_F(ItemBoxTest, EachBumpFromBelowHandsOutTheNextItemUntilTheBoxIsEmpty) {
    ItemBox& box = Get<ItemBox>("CoinBox");
    ASSERT_EQ(box.collectables.size(), 3u);
    int handedOut = 0, emptied = 0, coins = 0;
    box.onCollect.AddListener([&] { ++handedOut; });
    box.onDisable.AddListener([&] { ++emptied; });
    for (auto& item : box.collectables) {
        EXPECT_FALSE(item->collectOnContact) << "a hidden item only comes out of the box";
        EXPECT_EQ(item->transform().parent(), nullptr) << "detached, staying where it was placed";
        item->onCollect.AddListener([&](Player&) { ++coins; });
    }
    for (int bump = 1; bump <= 3; ++bump) {
        SCOPED_TRACE(bump);
        Bump(0);
        EXPECT_EQ(handedOut, bump);
        EXPECT_EQ(coins, bump);
        EXPECT_EQ(box.index(), bump);
        // The index already points past the item just handed out: after the second bump it is 2
        // and the item is collectables[1].
        EXPECT_TRUE(box.collectables[static_cast<size_t>(bump - 1)]->vanished()) << "rose out of the box and vanished";
    }
    // The third bump both hands out the last item and closes the box; no fourth bump is needed.
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(box.itemBoxRenderer->sharedMaterial(), EmptyMaterial());
    Bump(0);
    EXPECT_EQ(handedOut, 3) << "an empty box ignores further bumps";
    EXPECT_EQ(emptied, 1);
}

TEST_F(ItemBoxTest, APlayerOnTopOrBesideTheBoxGetsNothing) {
    ItemBox& box = Get<ItemBox>("CoinBox");
    struct Case {
        const char* what;
        Vector3 at;
        float vy;
    };
    // The last two cases each get one condition right: rising but beside the box, and under the
    // box but falling. A refused contact leaves the index at 0, so all the cases can share one
    // box.
    for (const Case c : {Case{"standing on it", {0, 5, 0}, 0}, Case{"jumping on its top", {0, 5, 0}, 4},
                         Case{"rising beside it", {0, 3.5f, -0.9f}, 4}, Case{"falling under it", {0, 2, 0}, -3}}) {
        SCOPED_TRACE(c.what);
        PlacePlayer(c.at);
        player->velocity.y = c.vy;
        box.OnEntityContact(*player);
        EXPECT_EQ(box.index(), 0);
    }
    PlacePlayer({0, 2, 0});
    player->velocity.y = 4;
    box.OnEntityContact(*player);
    EXPECT_EQ(box.index(), 1) << "from below, rising";
}

TEST_F(ItemBoxTest, AnItemThatIsNotHiddenIsSwitchedOnAndStartsItsOwnLifeThen) {
    ItemBox& box = Get<ItemBox>("BurstBox");
    Collectable& item = *box.collectables[0];
    EXPECT_FALSE(item.sceneObject().activeSelf()) << "kept back until handed out";
    const Vector3 placed = item.transform().position();
    Seconds(1);
    EXPECT_EQ(item.transform().position(), placed) << "no motion while switched off";
    Bump(10);
    EXPECT_TRUE(item.sceneObject().activeSelf());
    EXPECT_FALSE(box.isEnabled()) << "its only item is out";
    EXPECT_NE(item.transform().position(), placed) << "bursting out under physics";
}

TEST_F(ItemBoxTest, AnItemHandedOutGhostsFromTheMomentItIsSwitchedOn) {
    ItemBox& box = Get<ItemBox>("BurstBox");
    Collectable& item = *box.collectables[0];
    // The item spends this second switched off. Had its ghosting run since the scene was loaded,
    // it would be over before the box is bumped.
    Seconds(1);
    PlacePlayer({0, 2, 10});
    player->velocity.y = 4;
    box.OnEntityContact(*player);
    EXPECT_TRUE(item.ghosting());
    // Still ghosting after 0.4 s and done after 0.6 s, so the ghosting must end between the two.
    Seconds(0.4f);
    EXPECT_TRUE(item.ghosting());
    Seconds(0.2f);
    EXPECT_FALSE(item.ghosting());
}

TEST_F(ItemBoxTest, ABoxWithoutItemsTurnsEmptyOnTheFirstBump) {
    ItemBox& box = Get<ItemBox>("EmptyBox");
    int emptied = 0, handedOut = 0;
    box.onDisable.AddListener([&] { ++emptied; });
    box.onCollect.AddListener([&] { ++handedOut; });
    EXPECT_TRUE(box.isEnabled());
    Bump(20);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(emptied, 1);
    // Turning empty raises onDisable alone; onCollect needs an item that was handed out.
    EXPECT_EQ(handedOut, 0);
    EXPECT_EQ(box.itemBoxRenderer->sharedMaterial(), EmptyMaterial());
}

TEST_F(ItemBoxTest, AnEmptyBoxShowsTheEmptyMaterialEvenWhereItsRendererHadItsOwnCopy) {
    ItemBox& box = Get<ItemBox>("CoinBox");
    MeshRenderer& renderer = *box.itemBoxRenderer;
    renderer.material().color = Color::red();  // a tint of this box only, as a hit flash makes
    box.Disable();
    // The material() call above gave the renderer its own copy, so a check of the shared material
    // could miss a red tint still on screen. drawnMaterial is what is really shown.
    EXPECT_EQ(renderer.drawnMaterial().color, EmptyMaterial()->color);
    EXPECT_EQ(renderer.drawnMaterial().emissionColor, EmptyMaterial()->emissionColor);
}

}  // namespace
