/*
 * Deals damage through Health and checks that the target's meshes turn red at once, fade back to
 * the colours they had, and keep no tint when flashes overlap or the object is switched off
 * midway. The fixture stores both colours before the first damage. The tests then step time and
 * compare the renderers' material() with those stored colours.
 */
#include "LevelObjectTestSupport.h"

#include "game/misc/Health.h"
#include "game/objects/HitFlash.h"

#include "engine/math/Color.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using KESTRELBAY::StrideKit::Health;
using KESTRELBAY::StrideKit::HitFlash;

namespace {

void ExpectColor(Color actual, Color expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

class HitFlashTest : public levelobjects::LevelObjectScene {
protected:
    void SetUp() override {
        Load("hit_flash");
        flash = &Get<HitFlash>("Target");
        health = &Get<Health>("Target");
        body = &Get<MeshRenderer>("Body");
        head = &Get<MeshRenderer>("Head");
        // Read from the shared materials, which the flash leaves alone, so these stay valid
        // references for the whole test.
        bodyColor = body->sharedMaterial()->color;
        headColor = head->sharedMaterial()->color;
        Frames(1);
    }
    HitFlash* flash = nullptr;
    Health* health = nullptr;
    MeshRenderer* body = nullptr;
    MeshRenderer* head = nullptr;
    Color bodyColor, headColor;
};

TEST_F(HitFlashTest, DamageTintsEveryMeshRedAndFadesBackToItsOwnColour) {
    health->Damage(1);
    ExpectColor(body->material().color, Color::red(), 0.05f);
    ExpectColor(head->material().color, Color::red(), 0.05f);
    ExpectColor(body->sharedMaterial()->color, bodyColor);  // the shared material is left alone
    Seconds(0.25f);
    // For a body red of 0.5 the bound is 1 - 0.3 * 0.5 = 0.85, so at least 30 percent of the fade
    // must be done. It needs a body whose red is below 1.
    EXPECT_LT(body->material().color.r, 1 - 0.3f * (1 - bodyColor.r)) << "half way";
    Seconds(0.3f);
    ExpectColor(body->material().color, bodyColor);
    ExpectColor(head->material().color, headColor);
}

TEST_F(HitFlashTest, OverlappingFlashesStillEndOnTheMeshesOwnColour) {
    health->Damage(1);
    Seconds(0.2f);
    health->Damage(1);  // the mesh is part tinted now
    ExpectColor(body->material().color, Color::red(), 0.05f);  // the second flash starts at the tint
    Seconds(0.1f);
    health->Damage(1);
    Seconds(0.6f);
    ExpectColor(body->material().color, bodyColor);
    ExpectColor(head->material().color, headColor);
    health->Damage(1);
    Seconds(0.6f);
    ExpectColor(body->material().color, bodyColor);  // and again once the flashes are over
}

TEST_F(HitFlashTest, AFlashCutShortByDeactivationLeavesNoTint) {
    health->Damage(1);
    Seconds(0.1f);
    flash->sceneObject().SetActive(false);
    // No frame runs between the deactivation and these checks, so the colours must be restored
    // within SetActive itself.
    ExpectColor(body->material().color, bodyColor);
    ExpectColor(head->material().color, headColor);
    flash->sceneObject().SetActive(true);
    health->Damage(1);
    Seconds(0.6f);
    ExpectColor(body->material().color, bodyColor);
}

}  // namespace
