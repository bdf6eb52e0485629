/*
 * Plays an AnimatorController's state machine for one scene object. When the referenced controller
 * changes, Bind merges its declared parameters into those already written and enters a state on
 * each layer. Step then advances times, fires events, runs cross-fades and takes at most one
 * transition per layer. m_layers holds what callers can read and m_runs the matching indices and
 * flags, so Enter and BeginFade change both together and raise the epoch that tells Step an event
 * receiver has redirected the layer. Without a controller, Play and CrossFade only record the
 * request in m_layers.
 */
#include "engine/anim/Animator.h"

#include "engine/assets/Schema.h"

#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Animator::Describe(Schema<Animator>& s) {
    s.Field("controller", &Animator::controller);
    s.Field("speed", &Animator::speed);
    s.Field("unscaledTime", &Animator::unscaledTime);
}

// Works in uint32_t so that the multiplication wraps by definition instead of overflowing a signed
// int. The controller loader stores hashes made by this same function, so any change here must
// reach both sides or names stop matching.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // unsigned char keeps bytes above 127, as in UTF-8 names, from being sign-extended before the
    // XOR.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Returns the parameter with this hash, adding a zeroed one if there is none. The type is used
// only when adding; an existing parameter keeps its own. The reference points into m_parameters,
// so a later call that adds a parameter can invalidate it.
Animator::Parameter& Animator::Find(int hash, AnimatorParameterType type) {
    for (auto& p : m_parameters)
        if (p.hash == hash) return p;
    m_parameters.push_back(Parameter{hash, type});
    return m_parameters.back();
}

// Looks up without adding. The null result lets the getters answer 0 or false, and lets Bind tell
// a parameter already written from one that still needs its default.
const Animator::Parameter* Animator::Find(int hash) const {
    for (auto& p : m_parameters)
        if (p.hash == hash) return &p;
    return nullptr;
}

// Each setter writes its own member of Parameter, and the matching getter reads that member back
// without converting between types.
void Animator::SetFloat(int hash, float v) { Find(hash, AnimatorParameterType::Float).f = v; }
void Animator::SetInteger(int hash, int v) { Find(hash, AnimatorParameterType::Int).i = v; }
void Animator::SetBool(int hash, bool v) { Find(hash, AnimatorParameterType::Bool).b = v; }
// A trigger shares the member b with Bool. The count rises even if the trigger is already set, and
// ResetTrigger leaves it alone: two sets before one transition consume as one but count as 2.
void Animator::SetTrigger(int hash) {
    auto& p = Find(hash, AnimatorParameterType::Trigger);
    p.b = true;
    ++p.triggerCount;
}
void Animator::ResetTrigger(int hash) { Find(hash, AnimatorParameterType::Trigger).b = false; }

float Animator::GetFloat(int hash) const { auto* p = Find(hash); return p ? p->f : 0.f; }
int Animator::GetInteger(int hash) const { auto* p = Find(hash); return p ? p->i : 0; }
bool Animator::GetBool(int hash) const { auto* p = Find(hash); return p && p->b; }
bool Animator::GetTrigger(int hash) const { auto* p = Find(hash); return p && p->b; }
int Animator::TriggerCount(std::string_view name) const {
    auto* p = Find(StringToHash(name));
    return p ? p->triggerCount : 0;
}

// Sets stateIndex to -1 on failure. An explicit layer is searched alone, with no fallback to the
// others; a negative one searches from layer 0 upwards, so the lowest layer holding the name wins.
int Animator::ResolveLayer(std::string_view stateName, int layer, int& stateIndex) const {
    stateIndex = -1;
    if (!m_bound) return -1;
    const auto& layers = m_bound->layers;
    if (layer >= 0) {
        if (static_cast<size_t>(layer) >= layers.size()) return -1;
        stateIndex = layers[static_cast<size_t>(layer)].FindState(stateName);
        return stateIndex < 0 ? -1 : layer;
    }
    for (size_t l = 0; l < layers.size(); ++l)
        if ((stateIndex = layers[l].FindState(stateName)) >= 0) return static_cast<int>(l);
    return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // Picks up a controller assigned since the last step, so the name is looked up in the current
    // one.
    Bind();
    if (m_bound) {
        int state = -1;
        const int l = ResolveLayer(stateName, layer, state);
        if (l < 0) {
            Log::Warning("Animator on \"" + sceneObject().name() + "\": no state \"" + std::string(stateName) + "\" to play");
            return;
        }
        Enter(static_cast<size_t>(l), state, normalizedTime);
        return;
    }
    // With no controller the name can't be checked, so it is stored as given and Bind looks it up
    // once a controller arrives. A negative layer becomes layer 0, and m_layers grows to reach a
    // higher one.
    size_t l = layer < 0 ? 0 : static_cast<size_t>(layer);
    if (m_layers.size() <= l) m_layers.resize(l + 1);
    m_layers[l].state = std::string(stateName);
    m_layers[l].normalizedTime = normalizedTime;
    m_layers[l].fadeTarget.clear();
}

void Animator::CrossFade(std::string_view stateName, float duration, int layer) {
    Bind();
    if (m_bound) {
        int state = -1;
        const int l = ResolveLayer(stateName, layer, state);
        if (l < 0) {
            Log::Warning("Animator on \"" + sceneObject().name() + "\": no state \"" + std::string(stateName) + "\" to cross-fade to");
            return;
        }
        // With no duration there is nothing to blend, so the state is entered at once, from its
        // start.
        if (duration <= 0.f) Enter(static_cast<size_t>(l), state, 0.f);
        else BeginFade(static_cast<size_t>(l), state, duration, 0.f);
        return;
    }
    size_t l = layer < 0 ? 0 : static_cast<size_t>(layer);
    if (m_layers.size() <= l) m_layers.resize(l + 1);
    if (duration <= 0.f) return Play(stateName, layer);
    m_layers[l].fadeTarget = std::string(stateName);
    m_layers[l].fadeDuration = duration;
    m_layers[l].fadeElapsed = 0.f;
    m_layers[l].fadeNormalizedTime = 0.f;
}

namespace {
// Returned by reference for a layer out of range, so it needs static lifetime; a temporary would
// dangle.
const std::string k_none;
}

const std::string& Animator::currentState(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size() ? m_layers[layer].state : k_none;
}

float Animator::normalizedTime(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size() ? m_layers[layer].normalizedTime : 0.f;
}

const std::string& Animator::currentPose(int layer) const {
    // m_runs has entries only while a controller is bound and m_layers may be longer, so the run's
    // size is checked on its own.
    if (m_bound && layer >= 0 && static_cast<size_t>(layer) < m_runs.size() && m_runs[layer].state >= 0)
        return m_bound->layers[layer].states[m_runs[layer].state].pose;
    return currentState(layer);
}

const std::string& Animator::nextState(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size() ? m_layers[layer].fadeTarget : k_none;
}

const std::string& Animator::nextPose(int layer) const {
    if (m_bound && layer >= 0 && static_cast<size_t>(layer) < m_runs.size() && m_runs[layer].target >= 0)
        return m_bound->layers[layer].states[m_runs[layer].target].pose;
    return nextState(layer);
}

// Relies on an empty fadeTarget meaning that no fade runs, which holds for loaded controllers
// because the loader rejects empty state names.
bool Animator::IsInTransition(int layer) const { return !nextState(layer).empty(); }

float Animator::transitionProgress(int layer) const {
    if (!IsInTransition(layer)) return 0.f;
    // The index is in range here, since IsInTransition is false for a layer outside m_layers. With
    // 0.1 elapsed of a 0.4 second fade the result is 0.25.
    const Layer& L = m_layers[layer];
    return L.fadeDuration > 0.f ? std::clamp(L.fadeElapsed / L.fadeDuration, 0.f, 1.f) : 1.f;
}

float Animator::stateTime(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_runs.size() ? m_runs[layer].stateSeconds : 0.f;
}

// ---- the controller's engine ----

void Animator::OnCreate() { Bind(); }

void Animator::LateUpdate() {
    const float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A paused game holds every pose, transitions included.
    if (dt > 0.f) Step(dt);
}

// Returns at once while the controller is unchanged, so Play, CrossFade and Step can all call it
// first. When the controller is removed the runs go, but m_layers keeps its last names and times.
void Animator::Bind() {
    const AnimatorController* c = controller.get();
    if (c == m_bound) return;
    m_bound = c;
    m_runs.clear();
    if (!c) return;
    for (const AnimatorControllerParameter& d : c->parameters) {
        const Parameter* had = Find(d.hash);
        // Declared defaults fill only parameters that don't exist yet; a value written before
        // binding stays.
        if (!had) {
            Parameter& p = Find(d.hash, d.type);
            p.f = d.defaultFloat;
            p.i = d.defaultInt;
            p.b = d.defaultBool;
        } else if (had->type != d.type) {
            // Written by game code before the controller came: keep the value, in the declared type.
            Parameter& p = Find(d.hash, d.type);
            // Only Int and Float convert: 2.7 written as a Float becomes 2 in a declared Int.
            // Other pairs change the type and leave the members as they are.
            if (d.type == AnimatorParameterType::Int && p.type == AnimatorParameterType::Float) p.i = static_cast<int>(p.f);
            if (d.type == AnimatorParameterType::Float && p.type == AnimatorParameterType::Int) p.f = static_cast<float>(p.i);
            p.type = d.type;
        }
    }
    // Only grows, so requests recorded for layers beyond the controller's own are not lost.
    if (m_layers.size() < c->layers.size()) m_layers.resize(c->layers.size());
    m_runs.resize(c->layers.size());
    for (size_t l = 0; l < c->layers.size(); ++l) {
        m_layers[l].state.reserve(32);
        m_layers[l].fadeTarget.reserve(32);
        // A state asked for before the controller was bound is kept.
        const int asked = m_layers[l].state.empty() ? -1 : c->layers[l].FindState(m_layers[l].state);
        // Also applies when one controller replaces another: a state name found in both goes on
        // from its time, while an unknown one gives way to the default state at 0.
        Enter(l, asked >= 0 ? asked : c->layers[l].defaultState, asked >= 0 ? m_layers[l].normalizedTime : 0.f);
    }
}

// Puts the layer into a state at once and drops any running fade. The layer and state must be
// valid in m_bound. stateFresh makes the next step include events exactly at the start time, such
// as one at 0 for a state entered at 0.
void Animator::Enter(size_t l, int state, float normalized) {
    Layer& L = m_layers[l];
    Run& r = m_runs[l];
    L.state = m_bound->layers[l].states[static_cast<size_t>(state)].name;
    L.normalizedTime = normalized;
    L.fadeTarget.clear();
    L.fadeDuration = L.fadeElapsed = L.fadeNormalizedTime = 0.f;
    r.state = state;
    r.target = -1;
    r.stateFresh = true;
    r.targetFresh = false;
    r.stateSeconds = r.targetSeconds = 0.f;
    // Lets FireEvents notice a receiver's Play even when it re-enters the same state, where the
    // index alone would look unchanged.
    ++r.epoch;
}

// Leaves the current state playing and sets only the target side. Called during another fade, it
// replaces the target and restarts the elapsed time.
void Animator::BeginFade(size_t l, int state, float duration, float offset) {
    Layer& L = m_layers[l];
    Run& r = m_runs[l];
    L.fadeTarget = m_bound->layers[l].states[static_cast<size_t>(state)].name;
    L.fadeDuration = duration;
    L.fadeElapsed = 0.f;
    L.fadeNormalizedTime = offset;
    r.target = state;
    r.targetFresh = true;
    r.targetSeconds = 0.f;
    ++r.epoch;
}

// Loops per second: a state 2 seconds long at speed 1 gives 0.5, so a step of 0.1 seconds adds
// 0.05 to its normalised time. A speedParameter of 0 means none. The loader requires a length
// above 0, which this division depends on.
float Animator::Rate(const AnimatorState& st) const {
    return st.speed * (st.speedParameter ? GetFloat(st.speedParameter) : 1.f) / st.length;
}

// A parameter that doesn't exist counts as 0 in the numeric modes and as unset in the others, so
// IfNot holds for it.
bool Animator::Holds(const AnimatorCondition& c) const {
    const Parameter* p = Find(c.parameter);
    auto number = [p]() -> float {
        if (!p) return 0.f;
        return p->type == AnimatorParameterType::Int ? static_cast<float>(p->i) : p->f;
    };
    switch (c.mode) {
        case AnimatorConditionMode::Greater: return number() > c.threshold;
        case AnimatorConditionMode::Less: return number() < c.threshold;
        case AnimatorConditionMode::Equals: return number() == c.threshold;
        case AnimatorConditionMode::NotEqual: return number() != c.threshold;
        case AnimatorConditionMode::If: return p && p->b;
        case AnimatorConditionMode::IfNot: return !(p && p->b);
    }
    return false;
}

void Animator::Fire(const AnimatorState& st, const AnimatorEvent& ev) {
    int receivers = 0;
    for (auto& comp : sceneObject().components()) {
        const ClassInfo* ci = comp->componentClass();
        const OperationInfo* op = ci ? ci->FindOperation(ev.operation) : nullptr;
        // Skipped before counting, so an event whose only receivers are disabled also ends in the
        // warning below.
        if (!op || !comp->isActiveAndEnabled()) continue;
        // The authored argument, converted to what the operation takes where numbers allow it.
        BindingValue converted;
        const BindingValue* arg = &ev.argument;
        const int* i = std::get_if<int>(&ev.argument);
        const float* f = std::get_if<float>(&ev.argument);
        const bool* b = std::get_if<bool>(&ev.argument);
        bool ok = true;
        // Numbers from the controller file arrive as int or float depending on how they were
        // written, hence the conversions: 3 reaches a Float operation as 3.0, 2.9 reaches an Int
        // operation as 2, and a non-zero int is true for Bool. An Object argument can't be
        // authored, so such an operation never matches.
        switch (op->arg) {
            case ArgKind::None: break;
            case ArgKind::Bool: if (i) { converted = *i != 0; arg = &converted; } else ok = b != nullptr; break;
            case ArgKind::Int: if (f) { converted = static_cast<int>(*f); arg = &converted; } else ok = i != nullptr; break;
            case ArgKind::Float: if (i) { converted = static_cast<float>(*i); arg = &converted; } else ok = f != nullptr; break;
            case ArgKind::String: ok = std::holds_alternative<std::string>(ev.argument); break;
            case ArgKind::Object: ok = false; break;
        }
        if (!ok) continue;
        ++receivers;
        op->call(*comp, *arg);
    }
    // Events are remembered by address, so a looping state warns about an event once and not on
    // every pass.
    if (receivers == 0 && std::find(m_warnedEvents.begin(), m_warnedEvents.end(), &ev) == m_warnedEvents.end()) {
        m_warnedEvents.push_back(&ev);
        Log::Warning("Animator event \"" + ev.operation + "\" of state \"" + st.name + "\" on \"" + sceneObject().name() +
                     "\": no component has that operation with a matching argument");
    }
}

bool Animator::FireEvents(const AnimatorState& st, float from, float to, bool inclusive, size_t l, uint32_t epoch) {
    if (st.events.empty() || to < from || (to == from && !inclusive)) return true;
    // Each event fires once per loop whose time k + t the step passes: (from, to], or [from, to] on entry.
    for (const AnimatorEvent& ev : st.events) {
        const double t = ev.time;
        // For an event at 0.5, a step from 1.4 to 1.6 gives first = floor(0.9) + 1 = 1 and last =
        // floor(1.1) = 1, so it fires once, for loop 1. A step starting exactly at 1.5 gives first
        // = 2, as the step before already fired it; on entry ceil gives 1 and includes it.
        int first = static_cast<int>(inclusive ? std::ceil(from - t) : std::floor(from - t) + 1.0);
        int last = static_cast<int>(std::floor(to - t));
        // Loops before 0 don't exist, and a state that doesn't loop has only loop 0, however far
        // its time runs on.
        first = std::max(first, 0);
        if (!st.loop) last = std::min(last, 0);
        last = std::min(last, first + 3);  // a huge step does not replay dozens of loops
        for (int k = first; k <= last; ++k) {
            Fire(st, ev);
            // The receiver may have called Play or CrossFade or changed the controller. The
            // remaining events then belong to a state the layer has left, so they are dropped and
            // the caller is told to stop.
            if (m_runs.size() <= l || m_runs[l].epoch != epoch || m_bound != controller.get()) return false;
        }
    }
    return true;
}

void Animator::Step(float deltaTime) {
    Bind();
    if (!m_bound) return;
    // Scaled once for everything below, fades included: at speed 2 a 0.5 second fade ends after
    // 0.25 seconds.
    const float dt = deltaTime * speed;
    for (size_t l = 0; l < m_bound->layers.size() && l < m_runs.size(); ++l) {
        const AnimatorController* bound = m_bound;
        const AnimatorControllerLayer& CL = bound->layers[l];
        if (m_runs[l].state < 0) Enter(l, CL.defaultState, 0.f);
        const uint32_t epoch = m_runs[l].epoch;

        // Times and events of the current state, then of the state a cross-fade goes to.
        const AnimatorState& cur = CL.states[static_cast<size_t>(m_runs[l].state)];
        float prev = m_layers[l].normalizedTime;
        float next = prev + dt * Rate(cur);
        // Stored before the events fire, so a time set by a receiver's Play is not overwritten
        // afterwards.
        m_layers[l].normalizedTime = next;
        m_runs[l].stateSeconds += dt;
        // Cleared before the events run, so that a receiver entering a state can set it again for
        // the next step.
        const bool fresh = std::exchange(m_runs[l].stateFresh, false);
        // An event that sends this animator elsewhere ends the step of the layer.
        if (!FireEvents(cur, prev, next, fresh, l, epoch)) {
            // After a rebind CL and the loop belong to the former controller, so the whole step
            // ends; otherwise only this layer is given up.
            if (m_bound != bound) return;
            continue;
        }
        if (m_runs[l].target >= 0) {
            const AnimatorState& tgt = CL.states[static_cast<size_t>(m_runs[l].target)];
            const float tPrev = m_layers[l].fadeNormalizedTime;
            const float tNext = tPrev + dt * Rate(tgt);
            m_layers[l].fadeNormalizedTime = tNext;
            m_runs[l].targetSeconds += dt;
            const bool tFresh = std::exchange(m_runs[l].targetFresh, false);
            if (!FireEvents(tgt, tPrev, tNext, tFresh, l, epoch)) {
                if (m_bound != bound) return;
                continue;
            }
            Layer& L = m_layers[l];
            L.fadeElapsed += dt;
            if (L.fadeElapsed < L.fadeDuration) continue;  // no transitions while a fade runs
            // The target takes over with the time it gathered during the fade. Swapping trades the
            // string buffers instead of copying the name.
            L.state.swap(L.fadeTarget);
            L.fadeTarget.clear();
            L.normalizedTime = tNext;
            L.fadeDuration = L.fadeElapsed = L.fadeNormalizedTime = 0.f;
            Run& r = m_runs[l];
            r.state = r.target;
            r.target = -1;
            r.stateSeconds = r.targetSeconds;
            r.targetSeconds = 0.f;
            // Exit times below must be tested against the new state's interval, not that of the
            // state just left.
            prev = tPrev;
            next = tNext;
        }

        // At most one transition per layer and step: any-state transitions first, then the state's own.
        const int stateIndex = m_runs[l].state;
        const AnimatorState& st = CL.states[static_cast<size_t>(stateIndex)];
        // An empty list holds, which is how a transition with only an exit time gets taken.
        auto conditionsHold = [this](const AnimatorTransition& t) {
            for (const AnimatorCondition& c : t.conditions)
                if (!Holds(c)) return false;
            return true;
        };
        const AnimatorTransition* take = nullptr;
        for (const AnimatorTransition& t : CL.anyStateTransitions) {
            // Without this check a condition that stays true, such as a Bool, would restart the
            // state on every step.
            if (t.to == stateIndex && !t.canTransitionToSelf) continue;
            if (conditionsHold(t)) { take = &t; break; }
        }
        if (!take) {
            for (const AnimatorTransition& t : st.transitions) {
                if (t.hasExitTime) {
                    // In a looping state an exit time below 1 comes round on every loop; otherwise it
                    // opens once reached and stays open.
                    const bool looped = st.loop && t.exitTime < 1.f;
                    // With exit time 0.75, a step from 1.7 to 1.8 passes it: floor(1.05) = 1 is
                    // above floor(0.95) = 0. The first test keeps times before the first crossing
                    // out.
                    const bool reached = looped ? std::floor(next - t.exitTime) >= 0.f &&
                                                      std::floor(next - t.exitTime) > std::floor(prev - t.exitTime)
                                                : next >= t.exitTime;
                    if (!reached) continue;
                }
                if (conditionsHold(t)) { take = &t; break; }
            }
        }
        if (!take) continue;
        // The transition that fires consumes the triggers it tested.
        for (const AnimatorCondition& c : take->conditions)
            if (c.type == AnimatorParameterType::Trigger) ResetTrigger(c.parameter);
        if (take->duration > 0.f) BeginFade(l, take->to, take->duration, take->offset);
        else Enter(l, take->to, take->offset);
    }
}

}  // namespace engine
