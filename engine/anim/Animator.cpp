#include "engine/anim/Animator.h"

namespace engine {

void Animator::Describe(Schema<Animator>& s) {
    s.Field("speed", &Animator::speed);
    // `controller` is authored once the controller asset exists.
}

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

Animator::Parameter& Animator::Find(int hash, AnimatorParameterType type) {
    for (auto& p : m_parameters)
        if (p.hash == hash) return p;
    m_parameters.push_back(Parameter{hash, type});
    return m_parameters.back();
}

const Animator::Parameter* Animator::Find(int hash) const {
    for (auto& p : m_parameters)
        if (p.hash == hash) return &p;
    return nullptr;
}

void Animator::SetFloat(int hash, float v) { Find(hash, AnimatorParameterType::Float).f = v; }
void Animator::SetInteger(int hash, int v) { Find(hash, AnimatorParameterType::Int).i = v; }
void Animator::SetBool(int hash, bool v) { Find(hash, AnimatorParameterType::Bool).b = v; }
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

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    size_t l = layer < 0 ? 0 : static_cast<size_t>(layer);
    if (m_layers.size() <= l) m_layers.resize(l + 1);
    m_layers[l].state = std::string(stateName);
    m_layers[l].normalizedTime = normalizedTime;
    m_layers[l].fadeTarget.clear();
}

void Animator::CrossFade(std::string_view stateName, float duration, int layer) {
    size_t l = layer < 0 ? 0 : static_cast<size_t>(layer);
    if (m_layers.size() <= l) m_layers.resize(l + 1);
    if (duration <= 0.f) return Play(stateName, layer);
    m_layers[l].fadeTarget = std::string(stateName);
    m_layers[l].fadeDuration = duration;
    m_layers[l].fadeElapsed = 0.f;
}

const std::string& Animator::currentState(int layer) const {
    static const std::string k_none;
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size() ? m_layers[layer].state : k_none;
}

float Animator::normalizedTime(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < m_layers.size() ? m_layers[layer].normalizedTime : 0.f;
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Animator, "Animator")
