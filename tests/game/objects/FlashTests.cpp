/*
 * Triggers the flash and reads the overlay image's alpha frame by frame, to pin down the hold, the
 * fade and what a second trigger does to a fade already running. Most waits go through Seconds,
 * which rounds to whole frames of 1/60 s; rt.Frame is called directly where a frame of another
 * length is needed.
 */
#include "GadgetTestSupport.h"

#include "game/objects/Flash.h"

#include "engine/ui/Image.h"

using namespace engine;
using KESTRELBAY::StrideKit::Flash;

namespace {

class FlashTest : public gadgets::GadgetScene {
protected:
    void SetUp() override {
        Load("flash");
        Frames(1);
        flash = Flash::instance();
        ASSERT_NE(flash, nullptr);
        image = &Get<Image>("Overlay");
    }
    float alpha() const { return image->color.a; }

    Flash* flash = nullptr;
    Image* image = nullptr;
};

TEST_F(FlashTest, OpaqueAtOnceThenFadesOutToNothing) {
    flash->Trigger();
    EXPECT_EQ(alpha(), 1);
    EXPECT_EQ(image->color.r, 1) << "the authored colour is kept";
    Seconds(0.08f);
    EXPECT_EQ(alpha(), 1) << "held for `duration`";
    Seconds(0.3f);
    EXPECT_GT(alpha(), 0.2f);
    EXPECT_LT(alpha(), 0.8f);
    float last = alpha();
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        EXPECT_LE(alpha(), last);
        last = alpha();
    }
    Seconds(0.3f);
    EXPECT_EQ(alpha(), 0);
}

TEST_F(FlashTest, ANewTriggerRestartsAtOpaque) {
    flash->Trigger(0.1f, 0.5f);
    Seconds(0.4f);
    ASSERT_LT(alpha(), 1);
    flash->Trigger(0.2f, 0.2f);
    EXPECT_EQ(alpha(), 1);
    // The old fade would stand at about 0.1 here: 0.55 s after its trigger, less 0.1 held, it has
    // used 0.45 of its 0.5 s.
    Seconds(0.15f);
    EXPECT_EQ(alpha(), 1) << "the old fade no longer runs";
    Seconds(0.35f);
    EXPECT_EQ(alpha(), 0);
}

// A frame's alpha is the fade as of the frames before it: a long frame shows up one frame later.
TEST_F(FlashTest, EachFadeFrameShowsTheTimeFadedBeforeIt) {
    flash->Trigger(0, 0.5f);
    rt.Frame(gadgets::k_dt);
    EXPECT_EQ(alpha(), 1) << "the first fade frame is still opaque";
    rt.Frame(0.2f);
    EXPECT_NEAR(alpha(), 1 - gadgets::k_dt / 0.5f, 1e-4f) << "the long frame is not counted yet";
    rt.Frame(gadgets::k_dt);
    // Now the long frame counts: (0.0167 + 0.2) / 0.5 is about 0.433, leaving an alpha of about
    // 0.567.
    EXPECT_NEAR(alpha(), 1 - (gadgets::k_dt + 0.2f) / 0.5f, 1e-4f);
    Seconds(0.4f);
    EXPECT_EQ(alpha(), 0);
}

}  // namespace
