#pragma once
// An animation state machine's parameters and current state. Game code writes float, int, bool and
// trigger parameters by name or by StringToHash(name) and asks for states by name; the controller
// asset (states, transitions on parameter conditions, cross-fades, events at normalised times) decides
// what plays. Parameters a controller does not declare are still stored, so game code never fails on
// an authoring gap; tests read them back.
//
// The animator steps in its LateUpdate, which runs late in the frame (execution order
// k_executionOrder), after the game's own late updates have written this frame's parameters: a
// trigger set during the frame's updates is seen in the same frame. Procedural posing runs after it.
// Time is scaled (a paused game holds its poses) unless `unscaledTime` is set (menus and panels).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimatorController;
struct AnimatorCondition;
struct AnimatorEvent;
struct AnimatorState;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    float speed = 1.f;
    bool unscaledTime = false;

    static constexpr int k_executionOrder = 10000;

    static void Describe(Schema<Animator>& s);

    // Stable across runs and platforms (FNV-1a of the UTF-8 name).
    static int StringToHash(std::string_view name);

    void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
    void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v); }
    void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void SetFloat(int hash, float v);
    void SetInteger(int hash, int v);
    void SetBool(int hash, bool v);
    void SetTrigger(int hash);
    void ResetTrigger(int hash);

    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    // A trigger is set until a transition consumes it or ResetTrigger clears it.
    bool GetTrigger(std::string_view name) const { return GetTrigger(StringToHash(name)); }
    float GetFloat(int hash) const;
    int GetInteger(int hash) const;
    bool GetBool(int hash) const;
    bool GetTrigger(int hash) const;
    // How many times the trigger was set since creation (tests count state-change triggers with it).
    int TriggerCount(std::string_view name) const;

    // Jumps to a state at once; layer -1 means the first layer holding that state.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.f);
    // Blends into a state over `duration` seconds.
    void CrossFade(std::string_view stateName, float duration, int layer = -1);

    // The state playing on a layer (empty before anything played) and how far into it, in loops.
    const std::string& currentState(int layer = 0) const;
    float normalizedTime(int layer = 0) const;

    // With a controller: the pose authored for the current state (its name otherwise), the state a
    // cross-fade goes to (empty when none runs), its pose, and how far the fade is (0..1).
    const std::string& currentPose(int layer = 0) const;
    const std::string& nextState(int layer = 0) const;
    const std::string& nextPose(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;
    float transitionProgress(int layer = 0) const;
    // Seconds since the current state was entered (the fade target's time counts once it takes over).
    float stateTime(int layer = 0) const;

    // Advances the controller by `deltaTime` seconds (× speed): times and events, then at most one
    // transition per layer. LateUpdate calls it with the frame's time; tests may call it directly.
    void Step(float deltaTime);

    struct Parameter {
        int hash = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0.f;
        int i = 0;
        bool b = false;
        int triggerCount = 0;
    };
    const std::vector<Parameter>& parameters() const { return m_parameters; }

    // The controller's engine drives layers through this; without a controller it stays as requested.
    struct Layer {
        std::string state;
        float normalizedTime = 0.f;
        std::string fadeTarget;  // empty when no cross-fade is running
        float fadeDuration = 0.f;
        float fadeElapsed = 0.f;
        float fadeNormalizedTime = 0.f;  // how far into the fade target
    };
    std::vector<Layer>& layers() { return m_layers; }
    const std::vector<Layer>& layers() const { return m_layers; }

protected:
    Parameter& Find(int hash, AnimatorParameterType type);
    const Parameter* Find(int hash) const;
    void OnCreate() override;
    void LateUpdate() override;

private:
    // What the controller's engine keeps per layer beside the public Layer.
    struct Run {
        int state = -1, target = -1;                   // state indices in the controller's layer
        bool stateFresh = false, targetFresh = false;  // events at the start time are still due
        float stateSeconds = 0.f, targetSeconds = 0.f;
        uint32_t epoch = 0;                            // grows whenever the layer is sent elsewhere
    };
    void Bind();
    // The controller layer for a request (-1: the first holding the state); -1 when there is none.
    int ResolveLayer(std::string_view stateName, int layer, int& stateIndex) const;
    bool Holds(const AnimatorCondition& c) const;
    float Rate(const AnimatorState& st) const;
    bool FireEvents(const AnimatorState& st, float from, float to, bool inclusive, size_t layer, uint32_t epoch);
    void Fire(const AnimatorState& st, const AnimatorEvent& ev);
    void Enter(size_t layer, int state, float normalized);
    void BeginFade(size_t layer, int state, float duration, float offset);

    std::vector<Parameter> m_parameters;
    std::vector<Layer> m_layers;
    std::vector<Run> m_runs;
    const AnimatorController* m_bound = nullptr;
    std::vector<const void*> m_warnedEvents;
};

}  // namespace engine
