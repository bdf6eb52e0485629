/*
 * Checks how controller JSON becomes an AnimatorController and how faults in it are reported. One
 * valid text serves the suite: it is parsed as it stands, then damaged one edit at a time so that
 * each fault has to be refused with the right JSON path and message. Two more tests go through a
 * Runtime's asset database, one with files written to a temporary directory and a scene that
 * refers to them, the other with the player's controller from the default asset root.
 */
#include "AnimatorTestSupport.h"

#include "engine/assets/SceneManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
using animtest::Controller;

namespace {

// A valid controller with one state, the base the error cases break.
const char* k_valid = R"({"type": "AnimatorController",
  "parameters": [{"name": "Speed", "type": "Float", "default": 0.5}, {"name": "Go", "type": "Trigger"},
                 {"name": "Count", "type": "Int", "default": 2}, {"name": "On", "type": "Bool", "default": true}],
  "layers": [{"name": "Base", "defaultState": "B",
    "states": [{"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
               {"name": "B", "pose": "Bee", "speedParameter": "Speed", "events": [{"time": 0.5, "operation": "Hit"}]}]}]})";

// Changes the first match only, so `from` must be long enough to pick out the intended spot. If
// `from` is not in the text, a failure is recorded and the text comes back unchanged; a case can't
// quietly go on testing the valid controller after someone edits it.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(AnimatorControllerLoading, ReadsParametersLayersStatesAndTransitions) {
    auto c = Controller(k_valid);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->parameters.size(), 4u);
    EXPECT_EQ(c->parameters[0].type, AnimatorParameterType::Float);
    EXPECT_FLOAT_EQ(c->parameters[0].defaultFloat, 0.5f);
    EXPECT_EQ(c->parameters[2].defaultInt, 2);
    EXPECT_TRUE(c->parameters[3].defaultBool);
    ASSERT_EQ(c->layers.size(), 1u);
    const auto& layer = c->layers[0];
    // State names are resolved to indices into the layer's state list. B is the second state, so
    // the default state here and the target of A's transition below both read 1.
    EXPECT_EQ(layer.defaultState, 1);
    EXPECT_EQ(layer.states[0].pose, "A") << "the pose defaults to the state's name";
    EXPECT_EQ(layer.states[1].pose, "Bee");
    // The parameter is kept as the hash of its name, the same key that FindParameter takes.
    EXPECT_EQ(layer.states[1].speedParameter, Animator::StringToHash("Speed"));
    ASSERT_EQ(layer.states[0].transitions.size(), 1u);
    EXPECT_EQ(layer.states[0].transitions[0].to, 1);
    // The condition's text gives just a parameter and a mode. Its type comes from the declaration
    // of Go as a Trigger.
    EXPECT_EQ(layer.states[0].transitions[0].conditions[0].type, AnimatorParameterType::Trigger);
}

TEST(AnimatorControllerLoading, ErrorsNameTheFileAndTheField) {
    // Indices in a path count from 0, so this is state A in the first layer.
    const std::string s0 = "/layers/0/states/0";
    struct Case {
        std::string from, to, path, message;
    } cases[] = {
        {R"("layers")", R"("colour": 1, "layers")", "/colour", "unknown field \"colour\""},
        {R"("type": "Trigger")", R"("type": "Flag")", "/parameters/1/type", "unknown parameter type \"Flag\""},
        {R"({"name": "Go", "type": "Trigger"})", R"({"name": "Speed", "type": "Trigger"})", "/parameters/1/name", "declared twice"},
        {R"("default": 2)", R"("default": 2.5)", "/parameters/2/default", "needs an integer"},
        {R"({"to": "B")", R"({"to": "C")", s0 + "/transitions/0/to", "no state \"C\""},
        {R"("parameter": "Go")", R"("parameter": "Gone")", s0 + "/transitions/0/conditions/0/parameter", "unknown parameter \"Gone\""},
        {R"("mode": "If")", R"("mode": "Above")", s0 + "/transitions/0/conditions/0/mode", "unknown mode \"Above\""},
        {R"("parameter": "Go", "mode": "If")", R"("parameter": "Speed", "mode": "If")", s0 + "/transitions/0/conditions/0/mode",
         "needs a Bool or Trigger parameter"},
        {R"("parameter": "Go", "mode": "If")", R"("parameter": "On", "mode": "Greater", "threshold": 1)",
         s0 + "/transitions/0/conditions/0/mode", "needs a Float or Int parameter"},
        {R"("parameter": "Go", "mode": "If")", R"("parameter": "Count", "mode": "Equals")",
         s0 + "/transitions/0/conditions/0/threshold", "needs a threshold"},
        {R"("conditions": [{"parameter": "Go", "mode": "If"}])", R"("duration": 0.1)", s0 + "/transitions/0",
         "needs conditions or an exit time"},
        {R"({"name": "B",)", R"({"name": "A",)", "/layers/0/states/1/name", "declared twice"},
        {R"("speedParameter": "Speed")", R"("speedParameter": "Count")", "/layers/0/states/1/speedParameter", "not a Float"},
        {R"("time": 0.5)", R"("time": 1.5)", "/layers/0/states/1/events/0/time", "within 0..1"},
        {R"("defaultState": "B")", R"("defaultState": "Z")", "/layers/0/defaultState", "no state \"Z\""},
        {R"({"name": "A", )", R"({"name": "A", "length": 0, )", s0 + "/length", "more than 0"},
    };
    // Replace works on a fresh copy of the valid text, so the edits of earlier cases don't add up.
    for (auto& c : cases) {
        std::vector<AssetError> errors;
        EXPECT_EQ(AnimatorController::FromText(Replace(k_valid, c.from, c.to), "anim/Bad.json", errors), nullptr) << c.path;
        // Fatal, because the failure message below reads errors[0].
        ASSERT_FALSE(errors.empty()) << c.path;
        bool found = false;
        // The expected error may stand anywhere in the list, since one edit can leave two faults:
        // renaming Go to Speed makes a duplicate and also leaves A's condition naming a parameter
        // that is no longer declared.
        for (auto& e : errors) found = found || (e.file == "anim/Bad.json" && e.path == c.path && e.message.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << "expected " << c.path << ": " << c.message << "\n got " << errors[0].ToString();
    }
}

// Through the asset database and a scene: the animator's `controller` field, and errors against the file.
TEST(AnimatorControllerLoading, SceneAnimatorTakesItsControllerAndBrokenFilesAreNamed) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("stride-anim-" + std::to_string(::getpid()));
    fs::create_directories(dir / "anim");
    fs::create_directories(dir / "scenes");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the runtime reads them.
    std::ofstream(dir / "anim" / "Good.json") << k_valid;
    std::ofstream(dir / "anim" / "Bad.json") << Replace(k_valid, R"({"to": "B")", R"({"to": "Q")");
    std::ofstream(dir / "scenes" / "rig.json")
        << R"({"type": "Scene", "objects": [{"id": "m", "name": "Model", "components": [{"type": "Animator", "controller": "anim/Good.json"}]}]})";
    {
        // The runtime lives in an inner block so that it is gone before its asset directory is
        // removed.
        Runtime rt(RuntimeOptions{dir});
        std::vector<AssetError> errors;
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("rig", errors));
        // Looked at apart from the return value, so an error reported for a scene that still loads
        // fails the test too.
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        Animator* a = rt.FindFirstObjectOfType<Animator>();
        ASSERT_TRUE(a && a->controller);
        EXPECT_EQ(a->currentState(), "B") << "bound at creation, in its default state";
        EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f) << "parameters start at their defaults";
        EXPECT_EQ(a->GetInteger("Count"), 2);

        // Emptied so that the count below covers Bad.json alone.
        errors.clear();
        EXPECT_EQ(rt.assets().Load<AnimatorController>("anim/Bad.json", errors), nullptr);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].ToString(), "anim/Bad.json: /layers/0/states/0/transitions/0/to: no state \"Q\" in layer \"Base\"");
    }
    fs::remove_all(dir);
}

TEST(AnimatorControllerLoading, PlayerControllerIsValid) {
    Runtime rt;
    std::vector<AssetError> errors;
    auto* c = rt.assets().Load<AnimatorController>("anim/Player.json", errors);
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_TRUE(c);
    // Parameters are found by the hash of their name, so spelling and spaces must match exactly. A
    // renamed parameter can still leave a valid file, which is why loading without errors is not
    // enough.
    for (const char* name : {"State", "Last State", "Lateral Speed", "Vertical Speed", "Lateral Animation Speed", "Health",
                             "Jump Counter", "Is Grounded", "Is Holding", "On State Changed"})
        EXPECT_TRUE(c->FindParameter(Animator::StringToHash(name))) << name;
}

}  // namespace
