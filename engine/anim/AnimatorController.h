#pragma once
// An animation state machine as authored content: parameters with defaults, layers of states, and
// transitions on parameter conditions. An Animator runs it; the controller itself never changes.
//
//   {"type": "AnimatorController",
//    "parameters": [{"name": "Speed", "type": "Float", "default": 0}, {"name": "Jump", "type": "Trigger"}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//      "states": [
//        {"name": "Idle", "pose": "Idle", "speed": 1, "length": 1, "loop": true,
//         "events": [{"time": 0.5, "operation": "Footstep", "argument": 1}],
//         "transitions": [{"to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}],
//                          "hasExitTime": false, "exitTime": 0.75, "duration": 0.1}]}],
//      "anyStateTransitions": [{"to": "Jump", "conditions": [{"parameter": "Jump", "mode": "If"}]}]}]}
//
// Condition modes: Greater, Less, Equals, NotEqual (Float and Int parameters), If, IfNot (Bool and
// Trigger). A state's `length` is the seconds of one loop at speed 1; `speedParameter` names a Float
// parameter that multiplies `speed`. A transition's `duration` is the cross-fade in seconds and
// `offset` the normalised time the target starts at. Errors name the file and the JSON path.

#include "engine/assets/AssetError.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/core/Event.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorConditionMode { Greater, Less, Equals, NotEqual, If, IfNot };

struct AnimatorControllerParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = 0;  // hash of the name
    AnimatorParameterType type = AnimatorParameterType::Float;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.f;
};

struct AnimatorTransition {
    int to = -1;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0.75f;  // normalised; below 1 in a looping state it applies on every loop
    float duration = 0.f;    // seconds of cross-fade
    float offset = 0.f;      // normalised start time of the target
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorEvent {
    float time = 0.f;  // normalised, 0..1
    std::string operation;
    BindingValue argument;  // monostate, bool, int, float or string
};

struct AnimatorState {
    std::string name;
    std::string pose;  // what procedural posing shows; the state's name unless authored
    float speed = 1.f;
    float length = 1.f;
    bool loop = true;
    int speedParameter = 0;  // hash; 0 for none
    std::vector<AnimatorEvent> events;
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorControllerLayer {
    std::string name;
    float weight = 1.f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    // -1 when the layer has no such state.
    int FindState(std::string_view stateName) const;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    const AnimatorControllerParameter* FindParameter(int hash) const;

    // Builds a controller from the text of a file; null, with every problem in `errors`, when it is
    // not valid. `file` is the name errors are reported against.
    static std::unique_ptr<AnimatorController> FromText(std::string_view text, const std::string& file,
                                                        std::vector<AssetError>& errors);
    static std::unique_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& file,
                                                        std::vector<AssetError>& errors);
};

}  // namespace engine
