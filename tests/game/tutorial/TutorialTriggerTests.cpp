// Tutorial zones raising the level trigger event, and hint listeners showing and hiding their hints.

#include "game/tutorial/TutorialHint.h"
#include "game/tutorial/TutorialTriggerListner.h"
#include "game/tutorial/TutorialTriggers.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// The tests call the zone's enter and leave handlers directly, so no physics contact is needed.
// Zones and listeners are not wired to each other here: they meet through the static event, and a
// listener answers to its own trigger type.
class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The zone knows the player by this tag; the untagged crate in the last test raises
        // nothing.
        playerObject.SetTag("Player");
        player = &playerObject.AddComponent<BoxCollider>();
    }
    TutorialTriggers& Zone(TriggerTypes type) {
        SceneObject& o = rt.CreateObject("zone");
        o.AddComponent<BoxCollider>().isTrigger = true;
        auto& z = o.AddComponent<TutorialTriggers>();
        z.triggerType = type;
        return z;
    }
    TutorialTriggerListner& Listener(TriggerTypes type) {
        SceneObject& o = rt.CreateObject("listener");
        SceneObject& hint = rt.CreateObject("hint", &o.transform());
        // The hint starts hidden, so a visible one can be put down to the event.
        hint.SetActive(false);
        auto& l = o.AddComponent<TutorialTriggerListner>();
        l.triggerType = type;
        l.triggerGameObject.Reset(&hint);
        return l;
    }
    static bool Shown(const TutorialTriggerListner& l) { return l.triggerGameObject->activeSelf(); }
    // Seconds become whole frames, rounded to the nearest: 1.9 s gives 114. Without the added
    // half, a product just under a whole number would lose a frame.
    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5f); i < n; ++i) rt.Frame(1.0 / 60);
    }

    Runtime rt;
    // This initializer uses rt, so rt has to be declared above it.
    SceneObject& playerObject = rt.CreateObject("player");
    Collider* player = nullptr;
};

TEST_F(TutorialTest, AZoneShowsOnlyItsKindsHintsForTwoSecondsAtMost) {
    auto& zone = Zone(TriggerTypes::JUMP);
    auto& jump = Listener(TriggerTypes::JUMP);
    auto& jump2 = Listener(TriggerTypes::JUMP);
    auto& spin = Listener(TriggerTypes::SPIN);
    auto& crawl = Listener(TriggerTypes::CRAWL);
    rt.Frame(1.0 / 60);

    zone.OnTriggerEnter(*player);
    EXPECT_TRUE(Shown(jump));
    EXPECT_TRUE(Shown(jump2)) << "two listeners of a kind toggle independently";
    EXPECT_FALSE(Shown(spin));
    EXPECT_FALSE(Shown(crawl));
    // The checks at 1.9 s and 2.1 s bracket the two seconds.
    Seconds(1.9f);
    EXPECT_TRUE(Shown(jump));
    Seconds(0.2f);
    EXPECT_FALSE(Shown(jump)) << "gone after 2 s although the player is still inside";
    // Enter and leave raise the same event, and the listener flips its status on each. Since the
    // timed hide keeps the status true, leaving flips it to false and the next entry back to true,
    // which shows the hint again.
    EXPECT_TRUE(jump.myStatus) << "the timed hide leaves the status";

    zone.OnTriggerExit(*player);
    EXPECT_FALSE(Shown(jump)) << "leaving then changes nothing visible";
    zone.OnTriggerEnter(*player);
    EXPECT_TRUE(Shown(jump)) << "re-entering shows it again";
}

TEST_F(TutorialTest, LeavingEarlyHidesAtOnceAndAnEarlierPendingHideCanEndALaterShow) {
    auto& zone = Zone(TriggerTypes::CRAWL);
    auto& crawl = Listener(TriggerTypes::CRAWL);
    rt.Frame(1.0 / 60);
    zone.OnTriggerEnter(*player);
    Seconds(0.5f);
    zone.OnTriggerExit(*player);
    EXPECT_FALSE(Shown(crawl)) << "left within 2 s";
    Seconds(0.5f);
    zone.OnTriggerEnter(*player);
    EXPECT_TRUE(Shown(crawl));
    // Entered at 0 s, left at 0.5 s and entered again at 1 s, the zone is now at 2.1 s. The first
    // entry's hide fell due at 2 s, well before the second entry's at 3 s.
    Seconds(1.1f);
    EXPECT_FALSE(Shown(crawl)) << "the hide pending from the first entry ends this show early";
}

TEST_F(TutorialTest, OthersThanThePlayerAndAnEventWithoutSubscribersDoNothing) {
    auto& zone = Zone(TriggerTypes::SPIN);
    std::vector<TriggerTypes> heard;
    // The sound settings' notification hook: any subscriber hears every raise, enter and leave alike.
    const ListenerId id = TutorialTriggers::levelTriggerEvent.AddListener([&](TriggerTypes t) { heard.push_back(t); });
    SceneObject& crate = rt.CreateObject("crate");
    auto& box = crate.AddComponent<BoxCollider>();
    zone.OnTriggerEnter(box);
    EXPECT_TRUE(heard.empty());
    zone.OnTriggerEnter(*player);
    zone.OnTriggerExit(*player);
    EXPECT_EQ(heard, (std::vector<TriggerTypes>{TriggerTypes::SPIN, TriggerTypes::SPIN}));
    // The event is static and outlives this test, while the callback refers to the local list, so
    // it must be removed here.
    TutorialTriggers::levelTriggerEvent.RemoveListener(id);

    auto& spin = Listener(TriggerTypes::SPIN);
    spin.SetEnabled(false);
    // No subscriber of this test is left on the event by now, so this raise also covers an event
    // that nobody listens to.
    zone.OnTriggerEnter(*player);
    EXPECT_FALSE(Shown(spin)) << "a disabled listener is unsubscribed";
}

}  // namespace
