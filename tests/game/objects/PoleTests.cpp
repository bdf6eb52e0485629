/*
 * Checks the geometry a climber relies on: the capsule's radius and centre, the flat direction and
 * distance to the axis, and the clamping of heights. The fixture loads "pole" and steps one frame
 * before looking the pole up; the tests then call its queries directly.
 */
#include "GadgetTestSupport.h"

#include "game/objects/Pole.h"

using namespace engine;
using KESTRELBAY::StrideKit::Pole;

namespace {

class PoleTest : public gadgets::GadgetScene {
protected:
    void SetUp() override {
        Load("pole");
        Frames(1);
        pole = &Get<Pole>("Pole");
    }
    Pole* pole = nullptr;
};

TEST_F(PoleTest, TaggedAndMeasuredFromItsCapsule) {
    EXPECT_EQ(Find("Pole").tag(), "Pole");
    EXPECT_EQ(pole->collider(), Find("Pole").GetComponent<CapsuleCollider>());
    EXPECT_FLOAT_EQ(pole->radius(), 0.2f);
    EXPECT_EQ(pole->center(), (Vector3{2, 2, 3}));
}

TEST_F(PoleTest, DirectionToTheAxisIsHorizontal) {
    Transform& climber = Find("Climber").transform();
    struct Case {
        Vector3 at, direction;
        float distance;
    };
    // The second case is 4 off in x and 3 in z, giving distance 5 and direction (-0.8, 0, -0.6);
    // height plays no part. On the axis both results are zero.
    for (const Case c : {Case{{2, 1, 0}, {0, 0, 1}, 3}, Case{{6, 3.5f, 6}, {-0.8f, 0, -0.6f}, 5},
                         Case{{2, 9, 3}, {0, 0, 0}, 0}}) {
        climber.SetPosition(c.at);
        // Starting at -1 proves the call writes the distance, even when that is 0.
        float distance = -1;
        const Vector3 d = pole->GetDirectionToPole(climber, distance);
        EXPECT_LT(Vector3::Distance(d, c.direction), 1e-5f) << c.at.x;
        EXPECT_NEAR(distance, c.distance, 1e-5f);
        EXPECT_EQ(pole->GetDirectionToPole(climber), d);
    }
}

TEST_F(PoleTest, ClampsHeightsToItsLengthLessTheOffset) {
    // The pole spans heights 0 to 4, so an offset of 1 leaves 1 to 3; x and z pass through.
    EXPECT_EQ(pole->ClampPointToPoleHeight({5, 10, -1}, 1), (Vector3{5, 3, -1}));
    EXPECT_EQ(pole->ClampPointToPoleHeight({5, -1, -1}, 1), (Vector3{5, 1, -1}));
    EXPECT_EQ(pole->ClampPointToPoleHeight({5, 2.5f, -1}, 1), (Vector3{5, 2.5f, -1}));
    // An offset larger than half the pole leaves no range: the middle height, not an inverted clamp.
    EXPECT_EQ(pole->ClampPointToPoleHeight({5, 3.5f, -1}, 2.5f), (Vector3{5, 2, -1}));
}

}  // namespace
