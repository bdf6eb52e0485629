// What a scene file can make the loader do: numbers are taken only within their field's range, and a
// stop request ends a build at its next object.

#include "engine/assets/SceneLoader.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/Schema.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

namespace {

using namespace engine;

// The gap at 1 is deliberate input for the tests: a number can fit the underlying int and still
// name no value.
enum class Speed { Slow = 0, Fast = 2 };

// One field for each kind of number the loader has to check. Describe ties them to the JSON keys
// used in the tests.
class Numbers : public Component {
public:
    std::int8_t small = 0;
    int whole = 0;
    unsigned count = 0;
    std::int64_t wide = 0;
    float real = 0;
    double precise = 0;
    Speed speed = Speed::Slow;
    static void Describe(Schema<Numbers>& s) {
        s.Field("small", &Numbers::small);
        s.Field("whole", &Numbers::whole);
        s.Field("count", &Numbers::count);
        s.Field("wide", &Numbers::wide);
        s.Field("real", &Numbers::real);
        s.Field("precise", &Numbers::precise);
        s.Field("speed", &Numbers::speed);
    }
};

}  // namespace

template <>
struct engine::EnumTraits<Speed> {
    static const std::vector<std::pair<const char*, Speed>>& entries() {
        // A function-local static, so the returned reference stays valid. These pairs are what the
        // error message lists as "0 Slow, 2 Fast".
        static const std::vector<std::pair<const char*, Speed>> e = {{"Slow", Speed::Slow}, {"Fast", Speed::Fast}};
        return e;
    }
};

// This name is the one the JSON in Build gives as the component's type.
ENGINE_REGISTER_COMPONENT(Numbers, "LoadBoundsNumbers")

namespace {

// Builds one object with a Numbers component holding `fields`; the errors of the build.
std::vector<std::string> Build(Runtime& rt, const std::string& fields, Numbers** built = nullptr) {
    // The fields are pasted in as text so that the parser sees each number as written:
    // 3000000000.0 arrives as a floating-point number and 18446744073709551615 as an unsigned
    // integer.
    const auto doc = nlohmann::json::parse(R"({"type": "Scene", "objects": [{"id": "n", "components": [{"type": "LoadBoundsNumbers", )" +
                                           fields + "}]}]}");
    Scene scene("bounds", -1);
    std::vector<AssetError> errors;
    // With a batch open, creation is held back, and discarding the batch later means the
    // component's lifecycle calls do not run.
    rt.BeginActivationBatch();
    SceneLoader::BuildScene(doc, "scenes/bounds.json", scene, rt.assets(), errors);
    // Cleared first, so a caller can tell that no component was built.
    if (built) *built = nullptr;
    for (const auto& o : scene.objects())
        if (auto* n = o->GetComponent<Numbers>(); n && built) {
            // The scene and its component end with this function, so the values are copied to a
            // static that outlives them. The next call that asks for the component overwrites it.
            static Numbers copy;
            copy.small = n->small, copy.whole = n->whole, copy.count = n->count, copy.wide = n->wide;
            copy.real = n->real, copy.precise = n->precise, copy.speed = n->speed;
            *built = &copy;
        }
    rt.DiscardActivationBatch();
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.ToString());
    return out;
}

TEST(LoadBounds, NumbersOutsideTheirFieldsRangeAreErrors) {
    Runtime rt{RuntimeOptions{STRIDE_FIXTURE_DIR "/core"}};
    // Each row has one bad field and a piece of the expected message. 1e19 is above the int64_t
    // maximum of about 9.22e18, and 1e39 and -3.5e38 lie beyond a float's 3.4028e38. 4294967296 is
    // 2^32, too large for the int under Speed, while 7 and 1 fit it but are not listed.
    const std::pair<const char*, const char*> refused[] = {
        {R"("small": 128)", "/small: integer 128 out of range (from -128 to 127)"},
        {R"("small": -129)", "out of range"},
        {R"("whole": 3000000000.0)", "/whole: integer 3000000000.0 out of range"},
        {R"("whole": 18446744073709551615)", "/whole: integer 18446744073709551615 out of range"},
        {R"("whole": 2.5)", "/whole: expected an integer, found 2.5"},
        {R"("count": -1)", "/count: integer -1 out of range (from 0 to 4294967295)"},
        {R"("wide": 18446744073709551615)", "out of range"},
        {R"("wide": 1e19)", "out of range"},
        {R"("real": 1e39)", "/real: number 1e+39 out of range (a 32-bit float)"},
        {R"("real": -3.5e38)", "out of range"},
        {R"("speed": 7)", "/speed: unknown value 7 (one of: 0 Slow, 2 Fast)"},
        {R"("speed": 1)", "unknown value 1"},
        {R"("speed": 4294967296)", "out of range"},
    };
    for (const auto& [fields, message] : refused) {
        SCOPED_TRACE(fields);
        const auto errors = Build(rt, fields);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(message), std::string::npos) << errors[0];
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // message begins with the file and the component's place in it.
        EXPECT_EQ(errors[0].rfind("scenes/bounds.json: /objects/0/components/0/", 0), 0u) << errors[0];
    }

    Numbers* n = nullptr;
    // Values at or just inside the limits must load without an error. 2147483647.0 is accepted for
    // an int despite its decimal point, because it is a whole number.
    EXPECT_TRUE(Build(rt, R"("small": -128, "whole": 2147483647.0, "count": 4294967295, "wide": -9223372036854775808,
                               "real": 3.4e38, "precise": 1e300, "speed": 2)", &n).empty());
    ASSERT_TRUE(n);
    EXPECT_EQ(n->small, -128);
    EXPECT_EQ(n->whole, 2147483647);
    EXPECT_EQ(n->count, 4294967295u);
    EXPECT_EQ(n->wide, INT64_MIN);
    EXPECT_FLOAT_EQ(n->real, 3.4e38f);
    EXPECT_DOUBLE_EQ(n->precise, 1e300);
    EXPECT_EQ(n->speed, Speed::Fast);
}

TEST(LoadBounds, StopRequestEndsABuildAtItsNextObject) {
    Runtime rt{RuntimeOptions{STRIDE_FIXTURE_DIR "/core"}};
    nlohmann::json doc = {{"type", "Scene"}, {"objects", nlohmann::json::array()}};
    // Many objects, so that an error for each one would show in the count below.
    for (int i = 0; i < 1000; ++i) doc["objects"].push_back({{"name", "o" + std::to_string(i)}});
    // Set before the build begins, so it stops at the first object: the error names /objects/0 and
    // the scene stays empty.
    Application::RequestStop(SIGTERM);
    Scene scene("stopped", -1);
    std::vector<AssetError> errors;
    rt.BeginActivationBatch();
    EXPECT_FALSE(SceneLoader::BuildScene(doc, "scenes/big.json", scene, rt.assets(), errors));
    rt.DiscardActivationBatch();
    // The request does not belong to this Runtime, so it is cleared before the first ASSERT, which
    // could leave the test early and let the request stop later builds.
    Application::ClearStopRequest();
    ASSERT_EQ(errors.size(), 1u) << "said once, not per object";
    EXPECT_EQ(errors[0].ToString(), "scenes/big.json: /objects/0: loading stopped: the run was asked to stop");
    EXPECT_TRUE(scene.objects().empty());
    EXPECT_EQ(Application::stopSignal(), 0);
}

TEST(LoadBounds, ErrorsOfAPrefabInstantiatedDuringPlayReachTheMainLoop) {
    Runtime rt{RuntimeOptions{STRIDE_FIXTURE_DIR "/core"}};
    Prefab prefab;
    // SetRoot takes the JSON as it is; the unknown class comes to light when the prefab is
    // instantiated.
    prefab.SetRoot(nlohmann::json::parse(R"({"name": "Bad", "components": [{"type": "NoSuchClass"}]})"));
    // No error list is passed here, so the scene manager collects the error until TakeLoadErrors
    // is called, which also empties its list.
    Instantiate(prefab);
    const auto errors = rt.sceneManager().TakeLoadErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("unknown component class \"NoSuchClass\""), std::string::npos);
    EXPECT_TRUE(rt.sceneManager().TakeLoadErrors().empty()) << "taken once";
}

}  // namespace
