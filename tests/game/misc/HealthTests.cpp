/*
 * Checks how Health stores its value, which events a write or a hit raises, and how the cool-down
 * after a hit works. Most tests run tables of cases: the fixture builds a fresh Health from a
 * Config, one call is made, and the stored value is compared along with the journal of raised
 * events. Where the journal is cleared decides whether the events of creation count. The timing
 * tests step the runtime by fixed frames, since the cool-down is measured in engine time. The last
 * test loads a scene instead and reaches the same operations through their registered names.
 */
#include "game/misc/Health.h"
#include "engine/assets/Schema.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {
namespace {

// Sixty steps make one second of engine time, so 30 frames below are half a second.
constexpr double k_dt = 1.0 / 60.0;
constexpr int k_intMax = std::numeric_limits<int>::max();
constexpr int k_intMin = std::numeric_limits<int>::min();

// A case names only the fields that differ from these values. The max of 3 has no effect while
// isFixedAmount is false: Increase(2) on a default health gives 5.
struct Config {
    int initial = 3;
    bool isFixedAmount = false;
    int max = 3;
    float coolDown = 1;
};

// Health with its events journaled in raise order ("change", "damage").
class HealthTest : public ::testing::Test {
protected:
    // Fields are set while the object is inactive, so creation sees them, as it does in scenes.
    Health& Make(const Config& config) {
        // Each call adds another object of the same name to the same runtime, so the tests use the
        // returned reference and do not look the health up by name.
        engine::SceneObject& o = rt.CreateObject("Hero");
        o.SetActive(false);
        Health& h = o.AddComponent<Health>();
        h.initial = config.initial;
        h.isFixedAmount = config.isFixedAmount;
        h.max = config.max;
        h.coolDown = config.coolDown;
        h.onChange.AddListener([this] { journal.push_back("change"); });
        h.onDamage.AddListener([this] { journal.push_back("damage"); });
        // Activation runs the creation work, so the listeners must be attached by now for the
        // change raised by the initial value to reach the journal.
        o.SetActive(true);
        return h;
    }
    void Advance(int frames) {
        for (int i = 0; i < frames; ++i) rt.Frame(k_dt);
    }

    engine::Runtime rt;
    std::vector<std::string> journal;
};

using Events = std::vector<std::string>;

TEST_F(HealthTest, CreationStoresInitialThroughTheWriteRule) {
    struct Case {
        const char* name;
        Config config;
        int current;
        Events events;
    };
    // The stored value starts at 0, and a write raises change only if the requested number differs
    // from it, so an initial 0 is silent. The comparison uses the number before the cap is
    // applied: -2 differs from 0 and raises change, although what ends up stored is 0 again.
    const Case cases[] = {
        {"default", {}, 3, {"change"}},
        {"zero is already stored", {.initial = 0}, 0, {}},
        {"capped", {.initial = 5, .isFixedAmount = true, .max = 4}, 4, {"change"}},
        {"negative, capped", {.initial = -2, .isFixedAmount = true}, 0, {"change"}},
        {"negative, uncapped", {.initial = -2}, -2, {"change"}},
        {"cap below zero reads as zero", {.initial = 2, .isFixedAmount = true, .max = -1}, 0, {"change"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before Make, not after it as in the tables below, because here the events of
        // creation are the result under test.
        journal.clear();
        Health& h = Make(c.config);
        EXPECT_EQ(h.current(), c.current);
        EXPECT_EQ(journal, c.events);
    }
}

TEST_F(HealthTest, SetIncreaseAndResetStoreThroughTheWriteRule) {
    struct Case {
        const char* name;
        Config config;
        std::function<void(Health&)> op;
        int current;
        bool changed;
    };
    // Each operation starts from a stored 3. Adding k_intMax to that does not fit an int, so the
    // sum has to stop at the top of the range instead of wrapping to a negative number.
    const Case cases[] = {
        {"set to the same value is silent", {}, [](Health& h) { h.Set(3); }, 3, false},
        {"set below zero uncapped", {}, [](Health& h) { h.Set(-4); }, -4, true},
        {"set above the cap", {.isFixedAmount = true, .max = 5}, [](Health& h) { h.Set(9); }, 5, true},
        {"set below zero capped", {.isFixedAmount = true}, [](Health& h) { h.Set(-1); }, 0, true},
        {"increase", {}, [](Health& h) { h.Increase(2); }, 5, true},
        {"increase by a negative amount", {}, [](Health& h) { h.Increase(-1); }, 2, true},
        // The comparison comes before the clamp: a full capped health stores the cap again, and says so.
        {"increase a full capped health", {.isFixedAmount = true}, [](Health& h) { h.Increase(1); }, 3, true},
        {"increase saturates", {}, [](Health& h) { h.Increase(k_intMax); }, k_intMax, true},
        {"reset after damage", {.coolDown = 0}, [](Health& h) { h.Damage(2); h.Reset(); }, 3, true},
        {"reset to initial is silent", {}, [](Health& h) { h.Reset(); }, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Health& h = Make(c.config);
        journal.clear();
        c.op(h);
        EXPECT_EQ(h.current(), c.current);
        // Only whether something was raised is compared, not what: in the reset case the journal
        // also holds the events of the Damage call before it.
        EXPECT_EQ(!journal.empty(), c.changed);
    }
}

TEST_F(HealthTest, DamageRemovesTheMagnitudeAndNeverGoesBelowZero) {
    struct Case {
        const char* name;
        Config config;
        int amount;
        int current;
        bool empty;
        Events events;
    };
    // The absolute amount is taken off and the result stops at 0: -2 takes 3 down to 1, and 5
    // takes 3 to 0, not to -2. The most negative int has no positive counterpart, so its magnitude
    // cannot be had by plain negation. A hit that leaves the number as it was raises damage
    // without change, while one on -2 lifts it to 0 and raises both.
    const Case cases[] = {
        {"one point", {}, 1, 2, false, {"change", "damage"}},
        {"the sign is ignored", {}, -2, 1, false, {"change", "damage"}},
        {"exactly empties", {}, 3, 0, true, {"change", "damage"}},
        // A hit that overshoots must still kill: isEmpty tests for exactly 0.
        {"overshoot uncapped", {}, 5, 0, true, {"change", "damage"}},
        {"overshoot capped", {.isFixedAmount = true}, 5, 0, true, {"change", "damage"}},
        {"most negative amount", {}, k_intMin, 0, true, {"change", "damage"}},
        {"a zero hit still counts as a hit", {}, 0, 3, false, {"damage"}},
        {"hit on an empty health", {.initial = 0}, 1, 0, true, {"damage"}},
        {"hit on a negative health empties it", {.initial = -2}, 1, 0, true, {"change", "damage"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Health& h = Make(c.config);
        journal.clear();
        h.Damage(c.amount);
        EXPECT_EQ(h.current(), c.current);
        EXPECT_EQ(h.isEmpty(), c.empty);
        EXPECT_EQ(journal, c.events);
        // Holds for the hits that took nothing as well: they start the cool-down too.
        EXPECT_TRUE(h.recovering());
    }
}

TEST_F(HealthTest, FirstHitCountsFromTheFirstFrame) {
    // Before any frame, the engine time is 0: a cool-down timed from 0 would swallow this hit.
    for (float coolDown : {1.0f, 0.0f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(coolDown);
        Health& h = Make({.coolDown = coolDown});
        // Make runs no frame, so the clock still stands at 0 in each round. Infinity is the
        // strictest round: no elapsed time gets past it, so the hit lands only if no earlier hit
        // is assumed.
        ASSERT_EQ(engine::Time::time(), 0.0f);
        EXPECT_FALSE(h.recovering());
        journal.clear();
        h.Damage(1);
        EXPECT_EQ(h.current(), 2);
        EXPECT_EQ(journal, (Events{"change", "damage"}));
    }
}

TEST_F(HealthTest, HitsInsideTheCoolDownAreIgnoredEntirely) {
    Health& h = Make({.initial = 10, .coolDown = 1});
    Advance(30);
    // Accepted as the first hit, this takes 10 to 9 and starts the cool-down that the steps are
    // measured from.
    h.Damage(1);
    struct Step {
        int frames;  // advanced before the hit
        int current;
        bool accepted;
    };
    // The frames add up from the last accepted hit: 0 and 59 are inside the second, 59 + 2 = 61 is
    // past it. Refused hits must not restart the cool-down, or the third step, only 2 frames after
    // a refused one, would fail. The last step comes 1 + 61 = 62 frames after the hit that left 8.
    // No step lands on exactly 60, where rounding of the summed time could decide.
    const Step steps[] = {
        {0, 9, false},   // same frame
        {59, 9, false},  // just inside the second
        {2, 8, true},    // just past it
        {1, 8, false},   // the accepted hit restarted the cool-down
        {61, 7, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frames);
        Advance(s.frames);
        journal.clear();
        h.Damage(1);
        EXPECT_EQ(h.current(), s.current);
        EXPECT_EQ(journal, (s.accepted ? Events{"change", "damage"} : Events{}));
        EXPECT_TRUE(h.recovering());
    }
}

TEST_F(HealthTest, CoolDownRunsOnScaledTime) {
    Health& h = Make({.initial = 10, .coolDown = 0.5f});
    h.Damage(1);
    // At scale 0 the 120 frames do not move engine time, so none of the half second has run off
    // and the next hit is ignored. Back at scale 1, 31 frames are about 0.517 seconds, just past
    // 0.5.
    engine::Time::SetTimeScale(0);
    Advance(120);
    EXPECT_TRUE(h.recovering());
    h.Damage(1);
    EXPECT_EQ(h.current(), 9);
    engine::Time::SetTimeScale(1);
    Advance(31);
    EXPECT_FALSE(h.recovering());
    h.Damage(1);
    EXPECT_EQ(h.current(), 8);
}

// Receives the authored calls of the fixture scene.
class HealthTestCounter : public engine::Component {
public:
    int changed = 0;
    // Naming the operation lets an event in the scene file be bound to it, so the count shows how
    // many times that event was raised.
    static void Describe(engine::Schema<HealthTestCounter>& s) { s.Operation("Changed", &HealthTestCounter::Changed); }
    void Changed() { ++changed; }
};

TEST(HealthScene, FieldsEventsAndOperationsAreAuthoredByName) {
    engine::Runtime rt(engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/player"});
    std::vector<engine::AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("health", errors)) << (errors.empty() ? "" : errors[0].ToString());
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    auto& hero = *rt.FindObjectByName("Hero")->GetComponent<Health>();
    auto& shield = *rt.FindObjectByName("Shield")->GetComponent<Health>();
    auto& counter = *rt.FindObjectByName("Counter")->GetComponent<HealthTestCounter>();

    EXPECT_EQ(hero.current(), 4);  // initial 6 capped at max 4
    // The change raised during creation is already counted, so authored bindings are in place
    // before the creation work runs.
    EXPECT_EQ(counter.changed, 1);
    EXPECT_EQ(hero.coolDown, 0.25f);

    hero.Damage(1);  // onDamage is bound to the shield's Damage with the argument 2
    EXPECT_EQ(hero.current(), 3);
    EXPECT_EQ(counter.changed, 2);
    // The shield starts at 5, the value Reset returns to below. The bound argument 2 takes it to
    // 3, not the 1 that hit the hero.
    EXPECT_EQ(shield.current(), 3);

    struct Call {
        const char* operation;
        engine::BindingValue argument;
        int current;
    };
    // The calls build on each other: 1, then 1 + 2 = 3, then 3 - 1 = 2, then back to the initial
    // 5. No frame has passed since the shield was hit above, so Damage lands only if its cool-down
    // does not hold it back.
    const Call calls[] = {{"Set", 1, 1}, {"Increase", 2, 3}, {"Damage", 1, 2}, {"Reset", {}, 5}};
    for (const Call& c : calls) {
        SCOPED_TRACE(c.operation);
        const engine::OperationInfo* op = shield.componentClass()->FindOperation(c.operation);
        ASSERT_NE(op, nullptr);
        op->call(shield, c.argument);
        EXPECT_EQ(shield.current(), c.current);
    }
}

}  // namespace
}  // namespace KESTRELBAY::StrideKit

ENGINE_REGISTER_COMPONENT(KESTRELBAY::StrideKit::HealthTestCounter, "HealthTestCounter")
