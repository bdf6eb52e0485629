/*
 * Pins down the order in which components get their lifecycle calls, when objects are really
 * destroyed, and how transforms follow their hierarchy. Many of the tests add labelled Probe
 * components, run frames, and compare the shared journal line by line; Take empties it, so each
 * comparison covers just what happened since the last one. References are used to see whether an
 * object is gone without touching it. The transform tests make their own Runtime and compare poses
 * instead.
 */
#include "Probe.h"
#include "engine/assets/Schema.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;
using probe::Journal;
using probe::Probe;

namespace {

constexpr float k_dt = 1.0f / 60.0f;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // The registry is reached without the Runtime, so an order set in one test would carry over to
    // the next if it were not put back.
    void TearDown() override { Registry::Get().SetExecutionOrder("EarlyProbe", 0); }
    // The label is set after AddComponent returns. On an active object outside a batch, creation
    // has run by then and its lines carry the label "?". With an inactive object or an open batch,
    // creation comes later and sees the label.
    Probe& Add(SceneObject& o, const char* label) {
        auto& p = o.AddComponent<Probe>();
        p.label = label;
        return p;
    }
    // Hands over the lines so far and starts afresh. The copy is needed because the shared list
    // itself is cleared.
    std::vector<std::string> Take() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
    Runtime rt;
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, ActiveObjectCreatesAtOnceAndStartsBeforeItsFirstUpdate) {
    auto& o = rt.CreateObject("a");
    auto& p = o.AddComponent<Probe>();
    // Fields set after AddComponent are too late for creation, as in any engine: creation runs at once.
    EXPECT_EQ(Take(), (Lines{"?.Create", "?.Enable"}));
    p.label = "a";
    rt.Frame(k_dt);
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
    rt.Frame(k_dt);
    EXPECT_EQ(Take(), (Lines{"a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, CreationWaitsForFirstActivation) {
    auto& parent = rt.CreateObject("parent");
    // The child's own flag is not touched; it is inactive because its parent is.
    parent.SetActive(false);
    auto& child = rt.CreateObject("child", &parent.transform());
    Add(child, "c");
    rt.Frame(k_dt);
    EXPECT_TRUE(Take().empty()) << "inactive objects receive nothing";
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"c.Create", "c.Enable"}));
    parent.SetActive(false);
    EXPECT_EQ(Take(), (Lines{"c.Disable"}));
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"c.Enable"})) << "creation runs once";
    rt.Frame(k_dt);
    EXPECT_EQ(Take(), (Lines{"c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButStartsOnlyWhenEnabled) {
    auto& o = rt.CreateObject("o");
    // The batch holds creation back until it ends, so the component is already labelled and
    // disabled by then. That is why Create is logged as p and no Enable follows.
    rt.BeginActivationBatch();
    auto& p = Add(o, "p");
    p.SetEnabled(false);
    rt.EndActivationBatch();
    EXPECT_EQ(Take(), (Lines{"p.Create"}));
    rt.Frame(k_dt);
    EXPECT_TRUE(Take().empty());
    p.SetEnabled(true);
    EXPECT_EQ(Take(), (Lines{"p.Enable"}));
    rt.Frame(k_dt);
    EXPECT_EQ(Take(), (Lines{"p.Start", "p.Update", "p.LateUpdate"}));
    p.SetEnabled(false);
    // This frame adds no line to the list expected below, since the component is disabled while it
    // runs.
    rt.Frame(k_dt);
    p.SetEnabled(true);
    rt.Frame(k_dt);
    EXPECT_EQ(Take(), (Lines{"p.Disable", "p.Enable", "p.Update", "p.LateUpdate"}))
        << "a re-enabled component updates again, without a second start";
}

TEST_F(Lifecycle, ExecutionOrderThenCreationOrder) {
    Registry::Get().SetExecutionOrder("EarlyProbe", -10);
    // Without the batch each component would be created as it is added, and late1 would come
    // first. Together they can be sorted: by execution order, where -10 goes early, then by age.
    rt.BeginActivationBatch();
    auto& a = rt.CreateObject("a");
    Add(a, "late1");
    auto& e = a.AddComponent<probe::EarlyProbe>();
    e.label = "early1";
    auto& b = rt.CreateObject("b");
    Add(b, "late2");
    auto& e2 = b.AddComponent<probe::EarlyProbe>();
    e2.label = "early2";
    rt.EndActivationBatch();
    // Create and Enable run as a pair for one component before the next has its turn. Start,
    // Update and LateUpdate each go through all the components before the following phase begins.
    EXPECT_EQ(Take(), (Lines{"early1.Create", "early1.Enable", "early2.Create", "early2.Enable",
                             "late1.Create", "late1.Enable", "late2.Create", "late2.Enable"}));
    rt.Frame(k_dt);
    EXPECT_EQ(Take(), (Lines{"early1.Start", "early2.Start", "late1.Start", "late2.Start",
                             "early1.Update", "early2.Update", "late1.Update", "late2.Update",
                             "early1.LateUpdate", "early2.LateUpdate", "late1.LateUpdate", "late2.LateUpdate"}));
}

TEST_F(Lifecycle, DestructionHappensAtTheEndOfTheFrame) {
    auto& a = rt.CreateObject("a");
    auto& child = rt.CreateObject("child", &a.transform());
    // Taken while everything is alive, since the plain references must not be used after the frame
    // that destroys the objects.
    Ref<SceneObject> ra(a), rc(child);
    Ref<Probe> pa(Add(a, "a")), pc(Add(child, "c"));
    rt.Frame(k_dt);
    // Throws away the lines of creation and the first frame, so the list below starts with the
    // frame of the destruction.
    Take();

    // Destroys from inside an Update, in the middle of the frame. The LateUpdate lines below show
    // that the victim stays in play until the frame ends.
    struct Killer : Component {
        Ref<SceneObject> victim;
        void Update() override {
            if (victim) Destroy(victim.get());
        }
    };
    auto& k = rt.CreateObject("killer").AddComponent<Killer>();
    k.victim = ra;
    rt.Frame(k_dt);  // killer starts this frame and destroys in its Update
    EXPECT_FALSE(ra) << "gone after the frame it was destroyed in";
    EXPECT_FALSE(rc) << "children go with their parent";
    EXPECT_FALSE(pa);
    EXPECT_FALSE(pc);
    // The parent is disabled and destroyed before its child has its turn, so the lines come object
    // by object.
    auto lines = Take();
    // The victim still ran its updates in that frame, then was disabled and destroyed.
    EXPECT_EQ(lines, (Lines{"a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate", "a.Disable", "a.Destroy",
                            "c.Disable", "c.Destroy"}));
    rt.Frame(k_dt);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, DestroyedDuringCreationGetsNoStart) {
    // Static because a member function of a local class cannot use the ordinary local variables
    // around it.
    static int starts = 0;
    struct SelfDestruct : Component {
        void OnCreate() override { Destroy(&sceneObject()); }
        void Start() override { ++starts; }
    };
    auto& o = rt.CreateObject("dup");
    // OnCreate has already asked for destruction when AddComponent returns, yet the object still
    // accepts another component in the next line.
    Ref<SelfDestruct> s(o.AddComponent<SelfDestruct>());
    Ref<Probe> sibling(Add(o, "sib"));
    EXPECT_TRUE(s) << "still there until the end of the frame";
    rt.Frame(k_dt);
    EXPECT_FALSE(s);
    EXPECT_EQ(starts, 0);
    // The sibling was created at once, before Add could label it, so its first two lines carry "?"
    // and the later ones "sib".
    EXPECT_EQ(Take(), (Lines{"?.Create", "?.Enable", "sib.Disable", "sib.Destroy"}))
        << "siblings still run their creation work, but nothing per frame";
}

TEST_F(Lifecycle, ComponentsWithoutPerFrameHooksLeaveTheUpdateList) {
    for (int i = 0; i < 5; ++i) rt.CreateObject("q").AddComponent<probe::Quiet>();
    rt.Frame(k_dt);
    // The list is checked after two frames, so the test does not ask for it to be empty after the
    // first.
    rt.Frame(k_dt);
    EXPECT_EQ(rt.updateListSize(), 0u);
    auto& o = rt.CreateObject("p");
    Add(o, "p");
    rt.Frame(k_dt);
    // The probe has per-frame hooks and stays; the five quiet components have not come back.
    EXPECT_EQ(rt.updateListSize(), 1u);
}

TEST_F(Lifecycle, SceneChangeDestroysAllButKeptObjects) {
    auto& kept = rt.CreateObject("kept");
    auto& keptChild = rt.CreateObject("keptChild", &kept.transform());
    // Just the root is marked. Its child goes with it into the persistent scene.
    DontDestroyOnLoad(kept);
    auto& gone = rt.CreateObject("gone");
    Ref<SceneObject> rk(kept), rkc(keptChild), rg(gone);
    // Unlike Destroy, this takes effect without a frame: the references are checked right after
    // it.
    rt.ReplaceActiveScene("next", -1);
    EXPECT_TRUE(rk);
    EXPECT_TRUE(rkc);
    EXPECT_FALSE(rg);
    EXPECT_EQ(kept.scene(), &rt.persistentScene());
    EXPECT_EQ(keptChild.scene(), &rt.persistentScene());
}

TEST_F(Lifecycle, FindFirstObjectOfTypeSkipsInactiveAndPrefersOldest) {
    auto& a = rt.CreateObject("a");
    auto& b = rt.CreateObject("b");
    auto& pa = Add(a, "a");
    auto& pb = Add(b, "b");
    // Both are active here, so the one created first wins; each SetActive below takes one
    // candidate away.
    EXPECT_EQ(rt.FindFirstObjectOfType<Probe>(), &pa);
    a.SetActive(false);
    EXPECT_EQ(rt.FindFirstObjectOfType<Probe>(), &pb);
    b.SetActive(false);
    EXPECT_EQ(rt.FindFirstObjectOfType<Probe>(), nullptr);
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime) {
    struct Counter : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& c = rt.CreateObject("c").AddComponent<Counter>();
    // Sixty frames of 1/60 s make one second, which holds 50 steps of 0.02 s.
    for (int i = 0; i < 60; ++i) rt.Frame(k_dt);
    EXPECT_EQ(c.steps, 50) << "one second at 0.02 s";
    Time::SetTimeScale(0);
    // At scale 0 another second passes in unscaled time, to 2, while scaled time stays at 1.
    for (int i = 0; i < 60; ++i) rt.Frame(k_dt);
    EXPECT_EQ(c.steps, 50) << "no steps while paused";
    EXPECT_NEAR(Time::unscaledTime(), 2.0f, 1e-4f);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-4f);
    Time::SetTimeScale(2);
    // Half a second at double speed is one scaled second, so 50 more steps bring the count to 100.
    for (int i = 0; i < 30; ++i) rt.Frame(k_dt);
    EXPECT_EQ(c.steps, 100);
}

TEST_F(Lifecycle, ApplicationPauseReachesLiveComponents) {
    struct Pausable : Component {
        std::vector<bool> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    auto& on = rt.CreateObject("on").AddComponent<Pausable>();
    auto& offObj = rt.CreateObject("off");
    auto& off = offObj.AddComponent<Pausable>();
    // The component was created and enabled before this, so it is the inactive object that keeps
    // the pause from it.
    offObj.SetActive(false);
    rt.SetApplicationPaused(true);
    // A repeat of the current state is not passed on, hence two entries for three calls.
    rt.SetApplicationPaused(true);
    rt.SetApplicationPaused(false);
    EXPECT_EQ(on.seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(off.seen.empty());
}

TEST(Transform, HierarchyAndReparenting) {
    Runtime rt;
    auto& p = rt.CreateObject("p");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    p.transform().SetLocalScale({2, 2, 2});
    auto& c = rt.CreateObject("c", &p.transform());
    c.transform().SetLocalPosition({0, 0, 1});  // forward of a parent turned right is +X
    // The parent's scale of 2 turns the local offset of 1 into 2, and its rotation points that
    // along +X: 10 + 2 = 12.
    Vector3 w = c.transform().position();
    EXPECT_NEAR(w.x, 12, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);

    // Moving the parent carries the child.
    const uint64_t before = c.transform().worldVersion();
    p.transform().SetPosition({10, 5, 0});
    EXPECT_NEAR(c.transform().position().y, 5, 1e-4);
    EXPECT_GT(c.transform().worldVersion(), before);

    // Keep the world pose when detaching...
    c.transform().SetParent(nullptr, true);
    EXPECT_NEAR(c.transform().position().x, 12, 1e-4);
    // Without a parent to supply it, the scale of 2 has to move into the object's own local scale.
    EXPECT_NEAR(c.transform().localScale().x, 2, 1e-4);
    // ...or keep the local one when attaching.
    c.transform().SetParent(&p.transform(), false);
    // The local x stays 12 as it was while detached, so the world position changes instead.
    EXPECT_NEAR(c.transform().localPosition().x, 12, 1e-4);
    EXPECT_EQ(p.transform().Find("c"), &c.transform());

    // No cycles.
    p.transform().SetParent(&c.transform());
    EXPECT_EQ(p.transform().parent(), nullptr);
}

// World poses are worked out lazily and cached: after any change of an ancestor's position, rotation or
// scale, every descendant reads what a hierarchy built afresh with the same local values reads, whatever
// was read in between.
TEST(Transform, CachedWorldPosesFollowEveryChangeAbove) {
    Runtime rt;
    // The local values the hierarchy should have now. Each change is written here as well as to
    // the kept chain, so a fresh chain can be built from them.
    struct Locals {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
    };
    Locals locals[3] = {{{1, 2, 3}, Quaternion::Euler(0, 30, 0), {1, 1, 1}},
                        {{0, 1, 2}, Quaternion::Euler(10, 0, 0), {2, 2, 2}},
                        {{0.5f, 0, 1}, Quaternion::Euler(0, 0, 20), {1, 3, 1}}};
    // Builds a chain of three, each object under the one before, and returns it from top to
    // bottom.
    auto build = [&](const char* name) {
        std::vector<Transform*> chain;
        for (int i = 0; i < 3; ++i) {
            Transform& t = rt.CreateObject(name, i > 0 ? chain.back() : nullptr).transform();
            t.SetLocalPosition(locals[i].position);
            t.SetLocalRotation(locals[i].rotation);
            t.SetLocalScale(locals[i].scale);
            chain.push_back(&t);
        }
        return chain;
    };
    const std::vector<Transform*> kept = build("kept");
    enum Part { Position, Rotation, Scale };
    struct Change {
        const char* what;
        int level;
        Part part;
        Vector3 value;  // Euler angles for a rotation
        bool check;     // false: the next change comes before anything is read
    };
    // The rows build on each other, because locals keeps each new value. Unchecked rows leave two
    // changes pending at the next read, as when the middle turns and then the top moves.
    const Change changes[] = {
        {"top moved", 0, Position, {4, 0, -1}, true},
        {"top turned", 0, Rotation, {0, 75, 5}, true},
        {"top scaled", 0, Scale, {1, 0.5f, 2}, true},
        {"middle turned", 1, Rotation, {40, 0, 0}, false},
        {"top moved, middle not read", 0, Position, {-2, 1, 0}, true},
        {"middle scaled", 1, Scale, {1, 1, 4}, true},
        {"bottom moved", 2, Position, {0, -1, 0}, true},
        {"middle moved", 1, Position, {1, 1, 1}, true},
        {"top turned, then moved", 0, Rotation, {0, -20, 0}, false},
        {"top moved after a turn", 0, Position, {3, 3, 3}, true},
    };
    uint64_t before = kept[2]->worldVersion();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Locals& l = locals[c.level];
        Transform& t = *kept[c.level];
        switch (c.part) {
        // The assignment inside the call stores the value in locals and passes the same value to
        // the kept transform.
        case Position: t.SetLocalPosition(l.position = c.value); break;
        case Rotation: t.SetLocalRotation(l.rotation = Quaternion::Euler(c.value)); break;
        case Scale: t.SetLocalScale(l.scale = c.value); break;
        }
        if (!c.check) continue;
        const std::vector<Transform*> fresh = build("fresh");
        for (int i = 0; i < 3; ++i) {
            const Vector3 p = kept[i]->position(), q = fresh[i]->position();
            const Quaternion r = kept[i]->rotation(), s = fresh[i]->rotation();
            const Vector3 k = kept[i]->lossyScale(), m = fresh[i]->lossyScale();
            // Compared exactly, without a tolerance: both chains hold the same local values, so
            // the same arithmetic must give the same bits.
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "position at level " << i;
            EXPECT_TRUE(r.x == s.x && r.y == s.y && r.z == s.z && r.w == s.w) << "rotation at level " << i;
            EXPECT_TRUE(k.x == m.x && k.y == m.y && k.z == m.z) << "scale at level " << i;
        }
        // The last version was read at the previous checked row, so this covers any unchecked
        // change in between as well.
        EXPECT_GT(kept[2]->worldVersion(), before) << "the bottom's version grows with any change above";
        before = kept[2]->worldVersion();
        // Destroying the root takes its children along, and the frame carries it out, so
        // comparison chains do not pile up.
        Destroy(&fresh[0]->sceneObject());
        rt.Frame(0.02);
    }
}

}  // namespace
