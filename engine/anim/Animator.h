#pragma once
// An animation state machine's parameters and current state. Game code writes float, int, bool and
// trigger parameters by name or by StringToHash(name) and asks for states by name; the controller
// asset (states, transitions on parameter conditions, cross-fades, events at normalised times) decides
// what plays. Parameters a controller does not declare are still stored, so game code never fails on
// an authoring gap; tests read them back.

#include "engine/assets/Schema.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimatorController;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    float speed = 1.f;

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
    };
    std::vector<Layer>& layers() { return m_layers; }
    const std::vector<Layer>& layers() const { return m_layers; }

protected:
    Parameter& Find(int hash, AnimatorParameterType type);
    const Parameter* Find(int hash) const;

private:
    std::vector<Parameter> m_parameters;
    std::vector<Layer> m_layers;
};

}  // namespace engine
