// The player's announcement to the level: subscribers that start before it are told, later ones never.

#include "PlayerTestSupport.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/Schema.h"

using namespace player_test;

namespace {

// Subscribes when it starts, as the camera, the HUD and the level's services do.
class PlayerReferenceProbe : public engine::Component {
public:
    engine::Transform* told = nullptr;
    int calls = 0;

protected:
    void Start() override {
        Player::playerReference.AddListener(*this, [this](engine::Transform& t) {
            told = &t;
            ++calls;
        });
    }
};

class PlayerReference : public PlayerScene {
protected:
    void TearDown() override {
        engine::Registry::Get().SetExecutionOrder("Player", m_order);
        PlayerScene::TearDown();
    }
    int m_order = engine::Registry::Get().ExecutionOrder("Player");
};

TEST_F(PlayerReference, TheShippedStartOrderTellsSubscribersCreatedAfterThePlayer) {
    for (bool shippedOrder : {true, false}) {
        SCOPED_TRACE(shippedOrder);
        engine::Registry::Get().SetExecutionOrder("Player", 0);
        if (shippedOrder) {
            engine::Runtime assets{engine::RuntimeOptions{AssetRoot()}};
            std::vector<engine::AssetError> errors;
            ASSERT_TRUE(assets.assets().Load("settings/ExecutionOrder.json", errors));
            for (auto& e : errors) ADD_FAILURE() << e.ToString();
        }
        Load("announce");
        auto* probe = Find("Listener")->GetComponent<PlayerReferenceProbe>();
        Frames(3);
        // Ties go by creation order, and the listener comes after the player in the scene.
        EXPECT_EQ(probe->calls, shippedOrder ? 1 : 0);
        if (shippedOrder) {
            EXPECT_EQ(probe->told, &player->transform());
        }
    }
}

}  // namespace

ENGINE_REGISTER_COMPONENT(PlayerReferenceProbe, "PlayerReferenceProbe")
