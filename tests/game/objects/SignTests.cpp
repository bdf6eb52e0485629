/*
 * Covers a sign whose panel scales up while a visitor stands in front of it and back to zero when
 * the visitor leaves. Tests either move the visitor and let the frames decide, or call Show and
 * Hide directly where timing matters. Progress is read from the panel's scale, which runs from 0
 * to 0.01 over 0.25 seconds, and the fixture's listeners count the show and hide events.
 */
#include "GadgetTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include "game/objects/Sign.h"

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"

using namespace engine;
using KESTRELBAY::StrideKit::Sign;

namespace {

class SignTest : public gadgets::GadgetScene {
protected:
    void SetUp() override {
        Load("sign");
        sign = &Get<Sign>("Sign");
        panel = &Find("Panel").transform();
        visitor = &Find("Visitor").transform();
        // Listening starts before the first frame, so a sign that showed itself straight away
        // would be counted.
        sign->onShow.AddListener([this] { ++shows; });
        sign->onHide.AddListener([this] { ++hides; });
        Frames(1);
    }
    // Three frames let the sign react but end before a pop-up is complete, which the test of a
    // growing panel depends on.
    void StandAt(Vector3 p) {
        visitor->SetPosition(p);
        Frames(3);
    }

    Sign* sign = nullptr;
    Transform* panel = nullptr;
    Transform* visitor = nullptr;
    int shows = 0, hides = 0;
};

TEST_F(SignTest, PanelStartsActiveAtZeroScaleWithTheText) {
    EXPECT_TRUE(Find("Panel").activeSelf());
    EXPECT_EQ(panel->localScale(), Vector3::zero());
    EXPECT_EQ(Get<Text>("Label").text, "Jump twice to cross");
    EXPECT_FALSE(sign->showing());
}

TEST_F(SignTest, PopsUpInFrontAndDownWhenThePlayerLeaves) {
    StandAt({0, 0, 2});
    EXPECT_TRUE(sign->showing());
    EXPECT_EQ(shows, 1);
    const float growing = panel->localScale().x;
    EXPECT_GT(growing, 0);
    EXPECT_LT(growing, 0.01f) << "still scaling up";
    // Longer than the 0.25 second pop-up, so the scale must have settled.
    gadgets::GadgetScene::Seconds(0.3f);
    EXPECT_EQ(panel->localScale(), (Vector3{0.01f, 0.01f, 0.01f})) << "ends exactly at the authored scale";
    EXPECT_EQ(shows, 1) << "staying in front does not show it again";

    StandAt({0, 0, 20});
    EXPECT_FALSE(sign->showing());
    EXPECT_EQ(hides, 1);
    gadgets::GadgetScene::Seconds(0.3f);
    EXPECT_EQ(panel->localScale(), Vector3::zero());
}

TEST_F(SignTest, HideDuringThePopUpScalesDownFromWhereItWas) {
    sign->Show();
    Frames(6);
    const float partial = panel->localScale().x;
    // The hide has to start part way up; at zero or full scale the checks below would not show a
    // cancelled pop-up.
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, 0.01f);
    sign->Hide();
    Frames(1);
    // Equal is allowed because the scale may not have moved yet in this frame, but a pop-up still
    // running would have grown.
    EXPECT_LE(panel->localScale().x, partial) << "the pop-up was cancelled";
    gadgets::GadgetScene::Seconds(0.3f);
    EXPECT_EQ(panel->localScale(), Vector3::zero());
    sign->Hide();
    EXPECT_EQ(hides, 1) << "hiding a hidden sign does nothing";
}

// A frame's scale is the pop-up as of the frames before it: a long frame shows up one frame later.
TEST_F(SignTest, EachScaleFrameShowsTheTimeScaledBeforeIt) {
    // Has to be read before the long frame, which replaces it.
    const float before = Time::deltaTime();  // a call between frames counts the last frame's time
    sign->Show();
    EXPECT_EQ(panel->localScale(), Vector3::zero());
    rt.Frame(0.2f);
    EXPECT_NEAR(panel->localScale().x, 0.01f * before / 0.25f, 1e-6f) << "the long frame is not counted yet";
    rt.Frame(gadgets::k_dt);
    // Now the 0.2 counts: if the earlier frame was 1/60 s, the scale is 0.01 * 0.2167 / 0.25,
    // about 0.0087.
    EXPECT_NEAR(panel->localScale().x, 0.01f * (before + 0.2f) / 0.25f, 1e-6f);
    gadgets::GadgetScene::Seconds(0.1f);
    EXPECT_EQ(panel->localScale(), (Vector3{0.01f, 0.01f, 0.01f}));
}

TEST_F(SignTest, StaysHiddenFromBehindOrWithTheCameraLookingAlong) {
    StandAt({0, 0, -2});
    EXPECT_FALSE(sign->showing()) << "approached from behind";
    StandAt({2.5f, 0, -0.05f});
    EXPECT_FALSE(sign->showing()) << "just over 90 degrees off the front";

    Find("Camera").transform().SetRotation(Quaternion::identity());
    // The same spot shows the sign in the pop-up test, so only the turned camera keeps it hidden
    // here.
    StandAt({0, 0, 2});
    EXPECT_FALSE(sign->showing()) << "the camera looks the way the sign faces";
    EXPECT_EQ(shows, 0);
}

TEST_F(SignTest, ReadingASignAllocatesNothingPerFrame) {
    StandAt({0, 0, 2});
    gadgets::GadgetScene::Seconds(0.5f);  // popped up, settled
    ASSERT_TRUE(sign->showing());
    // Created only once the panel has settled, so allocations made while popping up are not
    // counted.
    test_support::AllocationCounter counter;
    Frames(30);
    EXPECT_EQ(counter.count(), 0u);
    // Makes sure the zero was measured with the sign still up.
    EXPECT_TRUE(sign->showing());
}

}  // namespace
