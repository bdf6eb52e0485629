#pragma once
// Controllers written inline for animator tests, and a component that records the animation events
// it receives.

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Schema.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace animtest {

class EventSink : public engine::Component {
public:
    int hits = 0;
    std::vector<int> numbers;
    std::vector<std::string> seen;  // "Hit" / "Number" in call order, with the state playing then

    void Hit();
    void Number(int n);
    static void Describe(engine::Schema<EventSink>& s) {
        s.Operation("Hit", &EventSink::Hit);
        s.Operation("Number", &EventSink::Number);
    }
};

// Parses a controller or fails the test with every error.
inline std::unique_ptr<engine::AnimatorController> Controller(const std::string& text) {
    std::vector<engine::AssetError> errors;
    auto c = engine::AnimatorController::FromText(text, "anim/Test.json", errors);
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    return c;
}

// A runtime with one object carrying an animator (bound to `controller`) and an event sink.
struct Rig {
    explicit Rig(const std::string& controllerText) : controller(Controller(controllerText)) {
        // Bound at the first step (or Play), so parameters written before it are kept.
        animator.controller = engine::Ref<engine::AnimatorController>(controller.get());
    }
    std::unique_ptr<engine::AnimatorController> controller;  // outlives the runtime's objects
    engine::Runtime rt;
    engine::SceneObject& object = rt.CreateObject("Model");
    engine::Animator& animator = object.AddComponent<engine::Animator>();
    EventSink& sink = object.AddComponent<EventSink>();
};

}  // namespace animtest
