/*
 * Loads scenes and prefabs from the fixture folder and checks the live objects, references, event
 * bindings and load errors that result. Probe components make this visible: they hold the authored
 * fields and write what happens to them into a journal. That journal is shared by the whole test
 * program, so it is cleared before a test relies on its contents. Scene switches and destruction
 * take effect when a frame runs, so those tests step the runtime before looking at the outcome.
 */
#include "Probe.h"
#include "engine/assets/AssetDatabase.h"

#include "engine/assets/SceneLoader.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using probe::Probe;

namespace {

constexpr float k_dt = 1.0f / 60.0f;

// The path is joined by literal concatenation, so STRIDE_FIXTURE_DIR must expand to a string
// literal.
RuntimeOptions Fixtures() { return RuntimeOptions{STRIDE_FIXTURE_DIR "/core"}; }

// Returns the first probe whose object has this name, or null if there is none, so callers check
// the result before using it.
Probe* ProbeOn(Runtime& rt, const char* name) {
    std::vector<Probe*> all;
    rt.FindObjectsOfType(all);
    for (Probe* p : all)
        if (p->sceneObject().name() == name) return p;
    return nullptr;
}

class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the load, because creating the scene's probes writes entries that tests
        // look at afterwards.
        probe::Journal().clear();
        std::vector<AssetError> errors;
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("first", errors));
        // Problems reported by a load that succeeded still fail the test.
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
    }
    Runtime rt{Fixtures()};
};

TEST_F(SceneFiles, ObjectsFieldsAndReferences) {
    Probe* a = ProbeOn(rt, "Alpha");
    Probe* b = ProbeOn(rt, "b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->value, 4);
    EXPECT_EQ(a->sceneObject().tag(), "Player");
    EXPECT_EQ(a->sceneObject().layer(), 3);
    EXPECT_NEAR(a->transform().position().z, 3, 1e-6);
    EXPECT_NEAR(a->transform().forward().x, 1, 1e-5) << "rotation is Euler degrees";
    EXPECT_EQ(a->buddy.get(), b);
    ASSERT_TRUE(a->spot);
    EXPECT_EQ(a->spot->sceneObject().name(), "Hand");
    // One settings asset, shared by reference.
    ASSERT_TRUE(a->settings);
    // Compares addresses: equal contents in two copies would not pass.
    EXPECT_EQ(a->settings.get(), b->settings.get());
    EXPECT_FLOAT_EQ(a->settings->speed, 12.5f);
    EXPECT_EQ(a->settings->names, (std::vector<std::string>{"x", "y"}));
    // An object authored inactive is not created.
    EXPECT_EQ(ProbeOn(rt, "c"), nullptr);
    // The journal confirms that the inactive object's probe had no Create call, not merely that
    // the search passes over it.
    EXPECT_TRUE(std::find(probe::Journal().begin(), probe::Journal().end(), "c.Create") == probe::Journal().end());
}

TEST_F(SceneFiles, PrefabInstanceKeepsItsOwnReferencesAndTakesOverrides) {
    Probe* first = ProbeOn(rt, "Pair");
    Probe* second = ProbeOn(rt, "Second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->value, 9);
    EXPECT_EQ(first->buddy.get(), second) << "ids inside the prefab resolve within the instance";
    EXPECT_EQ(second->buddy.get(), ProbeOn(rt, "Alpha")) << "overrides resolve in the scene";
    EXPECT_NEAR(second->transform().position().x, 5, 1e-6);

    // Instantiated again at run time: a new pair, wired to itself.
    std::vector<AssetError> errors;
    // Goes through the same asset database as the scene, which shows that the scene's overrides
    // did not alter the prefab itself: value is 9 in the scene's instance but 0 in the new copy.
    Prefab* prefab = rt.assets().Load<Prefab>("prefabs/pair.json", errors);
    ASSERT_TRUE(prefab);
    SceneObject* copy = Instantiate(*prefab, Vector3{0, 3, 0}, Quaternion::identity());
    ASSERT_TRUE(copy);
    Probe* p = copy->GetComponent<Probe>();
    ASSERT_TRUE(p && p->buddy);
    EXPECT_NE(p->buddy.get(), second);
    // The copy's buddy is its own child, so the prefab's internal id was resolved anew for this
    // instance.
    EXPECT_EQ(p->buddy->transform().parent(), &copy->transform());
    EXPECT_EQ(p->value, 0) << "overrides belong to the scene's instance only";
}

TEST_F(SceneFiles, AuthoredBindingsCallNamedOperations) {
    Probe* a = ProbeOn(rt, "Alpha");
    Probe* b = ProbeOn(rt, "b");
    ASSERT_TRUE(a && b);
    Ref<SceneObject> c;
    // ProbeOn does not find c while it is inactive, so the object is looked up in the scene's own
    // list.
    for (auto& o : rt.activeScene().objects())
        if (o->name() == "c") c.Reset(o.get());
    c->SetActive(true);
    ASSERT_TRUE(c->activeInHierarchy());

    // Drops what loading and activating c wrote, leaving just the effects of the event.
    probe::Journal().clear();
    a->OnPoke.Invoke();
    EXPECT_EQ(probe::Journal(), (std::vector<std::string>{"b.Ping", "c.Disable"}));
    // Invoke was given no argument, so the 7 comes from the binding in the scene file.
    EXPECT_EQ(b->received, (std::vector<int>{7}));
    EXPECT_FALSE(c->activeSelf());

    a->OnNumber.Invoke(42);
    EXPECT_EQ(b->received, (std::vector<int>{7, 42})) << "a dynamic binding passes the event's argument";

    // A binding whose target was destroyed is skipped.
    Destroy(&b->sceneObject());
    // Lets the destruction take effect before the event fires again. The test then passes if
    // Invoke simply returns.
    rt.Frame(k_dt);
    a->OnPoke.Invoke();
}

TEST_F(SceneFiles, LoadingBetweenScenesKeepsOnlyKeptObjects) {
    // Refs turn false once their object is destroyed, which raw pointers could not show after the
    // switch.
    Ref<Probe> a(ProbeOn(rt, "Alpha"));
    Ref<Probe> b(ProbeOn(rt, "b"));
    DontDestroyOnLoad(b->sceneObject());
    rt.sceneManager().LoadScene("second");
    EXPECT_TRUE(a) << "the switch waits for the end of the frame";
    rt.Frame(k_dt);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(rt.activeScene().name(), "second");
    EXPECT_EQ(rt.activeScene().buildIndex(), 1);
    EXPECT_TRUE(ProbeOn(rt, "s"));
}

TEST_F(SceneFiles, AsyncLoadReportsProgressAndWaitsForTheGate) {
    auto op = rt.sceneManager().LoadSceneAsync(1);
    // Holds the load at 0.9, however many frames pass, with the old scene still active; opening
    // the gate completes the switch in the next frame.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0);
    for (int i = 0; i < 3; ++i) rt.Frame(k_dt);
    EXPECT_NEAR(op->progress(), 0.9f, 1e-6);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(rt.activeScene().name(), "first");
    op->allowSceneActivation = true;
    rt.Frame(k_dt);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(rt.activeScene().name(), "second");

    auto bad = rt.sceneManager().LoadSceneAsync("nowhere");
    rt.Frame(k_dt);
    // A failed load also counts as done, so isDone alone does not mean that the new scene is
    // active.
    EXPECT_TRUE(bad->isDone());
    EXPECT_TRUE(bad->failed());
    EXPECT_EQ(rt.activeScene().name(), "second") << "a failed load leaves the scene as it is";
}

TEST(AssetErrors, EveryProblemNamesFileAndPath) {
    probe::Journal().clear();
    Runtime rt{Fixtures()};
    std::vector<AssetError> errors;
    SceneLoader::Validate(rt.assets(), "scenes/broken.json", errors);
    std::vector<std::string> lines;
    for (auto& e : errors) lines.push_back(e.ToString());
    const std::string f = "scenes/broken.json: ";
    // Paths use zero-based indices: /objects/3/components/0/OnPoke/1 is the second OnPoke binding
    // on the first component of the fourth object.
    const std::vector<std::string> expected = {
        f + "/objects/0/components/0/lable: unknown field \"lable\" of Probe",
        f + "/objects/1/id: duplicate id \"a\"",
        f + "/objects/1/components/0/type: unknown component class \"NoSuchClass\"",
        f + "/objects/2/components/0/value: expected an integer, found a string",
        f + "/objects/2/components/0/settings: asset path \"../outside.json\" must be relative to the asset folder and stay inside it",
        f + "/objects/4/prefab: no asset file \"prefabs/missing.json\" in " STRIDE_FIXTURE_DIR "/core",
        f + "/objects/5/colour: unknown field \"colour\" of an object",
        f + "/objects/2/components/0/buddy: no object with id \"nobody\"",
        f + "/objects/3/components/0/OnPoke/0/argument: operation \"Take\" takes an integer",
        f + "/objects/3/components/0/OnPoke/1/operation: no operation \"Fly\" on any component of \"#x\"",
    };
    for (auto& want : expected)
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), want) != lines.end()) << "missing: " << want;
    // With each distinct expected line found above, equal counts rule out extra messages. The
    // order in which they are reported is left open.
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_TRUE(probe::Journal().empty()) << "validation runs no game code";
}

TEST(AssetPaths, StayInsideTheAssetFolder) {
    // A null second entry means the path must be refused. "a/../../b" goes down one folder and up
    // two, so it ends outside, while "./a//b.json" just loses its redundant parts.
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.json", "a/b.json"}, {"./a//b.json", "a/b.json"}, {"a/./b", "a/b"},
        {"../a", nullptr}, {"a/../../b", nullptr}, {"/etc/passwd", nullptr}, {"", nullptr}, {"a\\b", nullptr},
    };
    for (auto& [in, want] : cases) {
        std::string out;
        bool ok = NormalizeAssetPath(in, out);
        EXPECT_EQ(ok, want != nullptr) << in;
        // The output is compared only for accepted paths; after a refusal nothing is expected of
        // it.
        if (want) {
            EXPECT_EQ(out, want) << in;
        }
    }
}

}  // namespace
