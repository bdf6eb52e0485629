/*
 * Exercises the lookup behind Singleton::instance(): which object it returns, what becomes of
 * duplicates, when a remembered result is dropped, and how seldom a miss leads to a new search.
 * Small components serve as subjects: a service that journals its creation and start, a second
 * service class, and a reader that runs ahead of the service. The journal is global, so the
 * fixture empties it before each test. Many tests step a frame before they check, because Start
 * and the removal of duplicates happen there and not at the moment an object is made.
 */
#include "game/misc/Singleton.h"

#include "engine/assets/Schema.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {
namespace {

constexpr float k_dt = 1.0f / 60.0f;

// Journal of creation work and start-ups, by object name.
std::vector<std::string> g_journal;

class SingletonTestService : public Singleton<SingletonTestService> {
protected:
    void OnCreate() override {
        // The base hook runs first and does not keep a duplicate from reaching the next line, so a
        // duplicate's name is journaled too.
        Singleton::OnCreate();
        g_journal.push_back("created " + sceneObject().name());
    }
    void Start() override { g_journal.push_back("started " + sceneObject().name()); }
};

class SingletonTestOther : public Singleton<SingletonTestOther> {};

// Reads the service in its own creation hook, which runs before the service's (execution order).
class SingletonTestReader : public engine::Component {
public:
    SingletonTestService* found = nullptr;
    // Starts as true, so the false that the test expects can come only from the hook having run.
    bool foundWasCreated = true;

protected:
    void OnCreate() override {
        found = SingletonTestService::instance();
        foundWasCreated = found && found->created();
    }
};

// Registration makes the classes available to scene files by name. The order of -100 set below
// puts the reader's hook ahead of the service's, and setting it in the initialiser of a constant
// has it in place before a test builds its runtime.
ENGINE_REGISTER_COMPONENT(SingletonTestService, "SingletonTestService")
ENGINE_REGISTER_COMPONENT(SingletonTestOther, "SingletonTestOther")
ENGINE_REGISTER_COMPONENT(SingletonTestReader, "SingletonTestReader")
const bool k_readerFirst = (engine::Registry::Get().SetExecutionOrder("SingletonTestReader", -100), true);

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal.clear(); }
    SingletonTestService& AddService(const char* name) {
        return rt.CreateObject(name).AddComponent<SingletonTestService>();
    }
    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/entity"}};
};

TEST_F(SingletonTest, NothingIsFoundOrMadeUntilAnActiveObjectExists) {
    EXPECT_EQ(SingletonTestService::instance(), nullptr);
    auto& o = rt.CreateObject("Service");
    o.SetActive(false);
    auto& service = o.AddComponent<SingletonTestService>();
    EXPECT_EQ(SingletonTestService::instance(), nullptr);
    EXPECT_EQ(SingletonTestService::instance(), nullptr);
    // Still one object: the lookups that found nothing did not make a service of their own.
    EXPECT_EQ(rt.activeScene().objectCount(), 1u);

    // Each read searched again: the object is found as soon as it is active.
    o.SetActive(true);
    EXPECT_EQ(SingletonTestService::instance(), &service);
    EXPECT_EQ(SingletonTestOther::instance(), nullptr);
}

TEST_F(SingletonTest, AnEarlyReaderFindsTheServiceBeforeItsOwnCreationAndDuplicatesGo) {
    std::vector<engine::AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("two_services", errors));
    auto* reader = rt.FindObjectByName("Reader")->GetComponent<SingletonTestReader>();
    auto* first = rt.FindObjectByName("First service")->GetComponent<SingletonTestService>();

    // The reader's hook came first, so instance() returned a service that was active but had not
    // yet run OnCreate. That early answer also settles which of the two is kept.
    EXPECT_EQ(reader->found, first);
    EXPECT_FALSE(reader->foundWasCreated);
    // The duplicate still did its own creation work; it is gone at the end of the frame, unstarted.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"created First service", "created Second service"}));
    EXPECT_NE(rt.FindObjectByName("Second service"), nullptr);
    rt.Frame(k_dt);
    EXPECT_EQ(rt.FindObjectByName("Second service"), nullptr);
    EXPECT_EQ(g_journal.back(), "started First service");
    EXPECT_EQ(SingletonTestService::instance(), first);
}

TEST_F(SingletonTest, TheCachedServiceWinsOverAnOlderObject) {
    auto& older = rt.CreateObject("Older");
    auto& newer = AddService("Newer");
    // This read caches the newer service before the older object gets its component. What counts
    // is being cached first, not the age of the object: a fresh search could have picked Older.
    ASSERT_EQ(SingletonTestService::instance(), &newer);
    older.AddComponent<SingletonTestService>();
    rt.Frame(k_dt);
    EXPECT_EQ(rt.FindObjectByName("Older"), nullptr);
    EXPECT_EQ(SingletonTestService::instance(), &newer);
}

TEST_F(SingletonTest, AKeptServiceSurvivesASceneThatBringsItsOwnCopy) {
    auto& kept = AddService("Kept service");
    engine::DontDestroyOnLoad(kept.sceneObject());
    rt.Frame(k_dt);
    // The kept service has been created and started by now, so what follows in the journal belongs
    // to the copy, which is created and then removed without a start.
    g_journal.clear();

    std::vector<engine::AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("service", errors));
    rt.Frame(k_dt);

    EXPECT_EQ(rt.FindObjectByName("Fresh service"), nullptr);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"created Fresh service"}));
    EXPECT_EQ(SingletonTestService::instance(), &kept);
}

TEST_F(SingletonTest, AfterTheCachedServiceIsDestroyedTheNextOneIsFound) {
    struct Case {
        const char* what;
        void (*destroy)(engine::Runtime&, SingletonTestService&);
    };
    // Destroy takes effect in a later frame, so the first case steps one before the lookup is
    // checked. Replacing the scene removes the object at once and needs no frame.
    const Case cases[] = {
        {"destroyed", [](engine::Runtime& rt, SingletonTestService& s) {
             engine::Destroy(&s.sceneObject());
             rt.Frame(k_dt);
         }},
        {"scene replaced", [](engine::Runtime& rt, SingletonTestService&) { rt.ReplaceActiveScene("next", -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& old = AddService("Old");
        ASSERT_EQ(SingletonTestService::instance(), &old);
        c.destroy(rt, old);
        EXPECT_EQ(SingletonTestService::instance(), nullptr);

        auto& next = AddService("Next");
        // The frame is what would remove Next if the destroyed service still counted and Next were
        // taken for a duplicate.
        rt.Frame(k_dt);
        EXPECT_EQ(SingletonTestService::instance(), &next);
        EXPECT_NE(rt.FindObjectByName("Next"), nullptr);
        // Takes Next away, so that the following case starts without a service.
        rt.ReplaceActiveScene("clean", -1);
    }
}

TEST_F(SingletonTest, EachServiceClassHasItsOwnInstance) {
    auto& o = rt.CreateObject("Services");
    auto& service = o.AddComponent<SingletonTestService>();
    // Both services sit on one object. A duplicate is removed with its whole object, so if one
    // class were taken for a copy of the other, the object would be gone after the frame.
    auto& other = o.AddComponent<SingletonTestOther>();
    rt.Frame(k_dt);
    EXPECT_EQ(SingletonTestService::instance(), &service);
    EXPECT_EQ(SingletonTestOther::instance(), &other);
    EXPECT_NE(rt.FindObjectByName("Services"), nullptr);
}

TEST_F(SingletonTest, AMissIsRememberedUntilSomethingCouldBeFound) {
    // Reads in a scene without the service search once, however many there are.
    EXPECT_EQ(SingletonTestService::instance(), nullptr);
    // The counter belongs to the class and is not reset here, so it is compared with an earlier
    // reading and not with a fixed number. Neither the repeated reads nor the frame may add to it.
    const uint64_t afterMiss = SingletonTestService::searches();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SingletonTestService::instance(), nullptr);
    rt.Frame(k_dt);
    EXPECT_EQ(SingletonTestService::instance(), nullptr);
    EXPECT_EQ(SingletonTestService::searches(), afterMiss);

    // Each way an object of the class can appear is seen by the next read.
    struct Case {
        const char* what;
        SingletonTestService* (*appear)(engine::Runtime&);
    };
    // The first four cases read instance() while nothing can be found, so that a miss is
    // remembered, and only then make the object findable. A miss kept too long would show in the
    // loop below, where the next read must return the new service.
    const Case cases[] = {
        {"component added", [](engine::Runtime& rt) {
             auto& o = rt.CreateObject("Plain");
             rt.Frame(k_dt);
             EXPECT_EQ(SingletonTestService::instance(), nullptr);
             return &o.AddComponent<SingletonTestService>();
         }},
        {"object activated", [](engine::Runtime& rt) {
             auto& o = rt.CreateObject("Hidden");
             o.SetActive(false);
             auto* s = &o.AddComponent<SingletonTestService>();
             EXPECT_EQ(SingletonTestService::instance(), nullptr);
             o.SetActive(true);
             return s;
         }},
        {"parent activated", [](engine::Runtime& rt) {
             auto& parent = rt.CreateObject("Parent");
             parent.SetActive(false);
             auto& child = rt.CreateObject("Child", &parent.transform());
             auto* s = &child.AddComponent<SingletonTestService>();
             EXPECT_EQ(SingletonTestService::instance(), nullptr);
             // The child's own switch was never turned off; only the parent changes. A remembered
             // miss must therefore be dropped for changes higher up the hierarchy too.
             parent.SetActive(true);
             return s;
         }},
        {"moved out of an inactive parent", [](engine::Runtime& rt) {
             auto& parent = rt.CreateObject("Parent");
             parent.SetActive(false);
             auto& child = rt.CreateObject("Child", &parent.transform());
             auto* s = &child.AddComponent<SingletonTestService>();
             EXPECT_EQ(SingletonTestService::instance(), nullptr);
             // Nothing is switched on here: leaving the inactive parent is enough to make the
             // child active.
             child.transform().SetParent(nullptr);
             return s;
         }},
        {"scene loaded", [](engine::Runtime& rt) {
             std::vector<engine::AssetError> errors;
             EXPECT_TRUE(rt.sceneManager().LoadSceneNow("service", errors));
             return rt.FindObjectByName("Fresh service")->GetComponent<SingletonTestService>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingletonTestService* appeared = c.appear(rt);
        ASSERT_NE(appeared, nullptr);
        EXPECT_EQ(SingletonTestService::instance(), appeared);

        engine::Destroy(&appeared->sceneObject());
        rt.Frame(k_dt);
        EXPECT_EQ(SingletonTestService::instance(), nullptr);
        // The read above may search again after the destruction. Its miss is then remembered in
        // turn, so one more read must leave the count alone.
        const uint64_t searched = SingletonTestService::searches();
        EXPECT_EQ(SingletonTestService::instance(), nullptr);
        EXPECT_EQ(SingletonTestService::searches(), searched);
        // Drops what a case leaves behind, such as the parent objects, before the next one.
        rt.ReplaceActiveScene("clean", -1);
    }
}

}  // namespace
}  // namespace KESTRELBAY::StrideKit
