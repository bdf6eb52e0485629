// The shipped look of level objects and of the follow camera's framing, drawn offscreen with the
// game's own prefabs and materials and compared with stored pictures (tests/fixtures/render/golden):
// hazards that read as hazards, a kill zone that draws nothing, a checkpoint before and after it is
// passed, pickups that glint, an upright sign panel; the course ahead framed in landscape and portrait.

#include "tests/support/RenderTestSupport.h"

#include "game/objects/CheckpointLook.h"
#include "game/objects/Sign.h"
#include "game/player/Player.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace engine;
using render_test::OffscreenScene;

// The game's assets with the look scenes of tests/fixtures/render/look in place of its own: links, not
// copies, so the pictures always show the assets as they are in the tree.
struct LinkedAssets {
    fs::path dir = fs::temp_directory_path() / ("stride-look-assets-" + std::to_string(::getpid()));
    LinkedAssets() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* sub : {"input", "prefabs", "settings", "materials", "textures", "audio", "anim"})
            fs::create_directory_symlink(fs::path(STRIDE_DEFAULT_ASSET_DIR) / sub, dir / sub);
        fs::create_directory_symlink(fs::path(STRIDE_FIXTURE_DIR) / "render" / "look" / "scenes", dir / "scenes");
    }
    ~LinkedAssets() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& AssetRoot() {
    static const LinkedAssets assets;
    return assets.dir;
}

// The shipped execution order applies while a scene of the game's prefabs runs, and is put back after.
class LookTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : k_ordered) m_orders.push_back(Registry::Get().ExecutionOrder(name));
    }
    void TearDown() override {
        for (size_t i = 0; i < m_orders.size(); ++i) Registry::Get().SetExecutionOrder(k_ordered[i], m_orders[i]);
    }
    static void LoadWithShippedOrder(OffscreenScene& s, const std::string& scene) {
        std::vector<AssetError> errors;
        ASSERT_NE(s.runtime->assets().Load("settings/ExecutionOrder.json", errors), nullptr);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        s.Load(scene);
    }

private:
    static constexpr const char* k_ordered[] = {"Player", "PlayerCamera", "GameLevelManager", "LevelScore", "LevelStarter",
                                                "Billboard"};
    std::vector<int> m_orders;
};

template <class T>
T* ComponentOn(Runtime& rt, std::string_view object) {
    SceneObject* o = rt.FindObjectByName(object);
    return o ? o->GetComponent<T>() : nullptr;
}

// Everything the player draws, switched off: the pictures are about the course and the framing, and the
// character's own look belongs to its prefab.
void HideCharacter(Runtime& rt) {
    auto* character = rt.FindFirstObjectOfType<KESTRELBAY::StrideKit::Player>();
    ASSERT_NE(character, nullptr);
    SceneObject* player = &character->sceneObject();
    std::vector<MeshRenderer*> meshes;
    player->GetComponentsInChildren(meshes, true);
    for (MeshRenderer* m : meshes) m->SetEnabled(false);
    std::vector<TrailRenderer*> trails;
    player->GetComponentsInChildren(trails, true);
    for (TrailRenderer* t : trails) t->SetEnabled(false);
    std::vector<ParticleSystem*> particles;
    player->GetComponentsInChildren(particles, true);
    for (ParticleSystem* p : particles) p->SetEnabled(false);
}

TEST_F(LookTest, HazardsCheckpointsPickupsAndSignsReadAtAGlance) {
    OffscreenScene s;
    s.assetRoot = AssetRoot();
    RENDER_TEST_OPEN(s, 480, 270);
    LoadWithShippedOrder(s, "danger");
    s.Step(1);

    // The kill zone below the course has nothing to draw: what kills there is the drop itself.
    SceneObject* zone = s.runtime->FindObjectByName("KillZone");
    ASSERT_NE(zone, nullptr);
    std::vector<MeshRenderer*> zoneMeshes;
    zone->GetComponentsInChildren(zoneMeshes, true);
    EXPECT_TRUE(zoneMeshes.empty());

    std::vector<CheckpointLook*> looks;
    for (auto& o : s.runtime->activeScene().objects())
        if (auto* look = o->GetComponent<CheckpointLook>()) looks.push_back(look);
    ASSERT_EQ(looks.size(), 2u);
    CheckpointLook* passed = looks[0]->transform().position().x > looks[1]->transform().position().x ? looks[0] : looks[1];
    CheckpointLook* waiting = passed == looks[0] ? looks[1] : looks[0];
    passed->Passed();
    auto* sign = ComponentOn<KESTRELBAY::StrideKit::Sign>(*s.runtime, "Sign");
    ASSERT_NE(sign, nullptr);
    sign->Show();
    s.Step(40);

    EXPECT_GT(passed->flag->localPosition().y, waiting->flag->localPosition().y + 1.f) << "the passed flag is up the post";
    EXPECT_EQ(passed->flagRenderer->sharedMaterial(), passed->passedMaterial.get());
    EXPECT_NE(waiting->flagRenderer->sharedMaterial(), waiting->passedMaterial.get());
    render_test::ExpectMatchesGolden(s.Read(), "danger");
}

struct Framing {
    const char* name;
    int width, height;
};

class CourseFraming : public LookTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(CourseFraming, FollowCameraShowsTheCourseAhead) {
    const Framing& f = GetParam();
    OffscreenScene s;
    s.assetRoot = AssetRoot();
    RENDER_TEST_OPEN(s, f.width, f.height);
    LoadWithShippedOrder(s, "course");
    HideCharacter(*s.runtime);
    s.Step(30);
    render_test::ExpectMatchesGolden(s.Read(), f.name);
}

INSTANTIATE_TEST_SUITE_P(Screens, CourseFraming,
                         ::testing::Values(Framing{"course_landscape", 320, 180}, Framing{"course_portrait", 180, 320}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
