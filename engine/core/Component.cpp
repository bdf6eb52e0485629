/*
 * Passes a component's calls on to its scene object or to the current Runtime, and holds little
 * state of its own. Tag and transform lookups go through m_object, while enabling, sequences and
 * delayed calls go to Runtime::Current() with this component passed along. Delayed calls name
 * their operation as text, so each one first goes through FindOp to reach the registered
 * operation.
 */
#include "engine/core/Component.h"

#include "engine/assets/Schema.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SequenceRunner.h"

namespace engine {

namespace {
uint64_t g_nextSeq = 0;
}

Component::Component() : m_seq(++g_nextSeq) {}
Component::~Component() = default;

uint64_t Component::createdCount() { return g_nextSeq; }

Transform& Component::transform() const { return m_object->transform(); }
const std::string& Component::tag() const { return m_object->tag(); }
bool Component::CompareTag(std::string_view tag) const { return m_object->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    // Setting the same value again stops here, so the runtime hears only of real changes.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Without an active object only the flag is stored, and the runtime is not told.
    if (!m_object || !m_object->activeInHierarchy()) return;
    Runtime& rt = Runtime::Current();
    if (enabled) rt.EnableComponent(*this);
    else rt.DisableComponent(*this);
}

// Reports the delivered state, not m_enabled: an enabled component still answers false until its
// OnEnable has been delivered.
bool Component::isActiveAndEnabled() const { return m_live; }

std::string_view Component::className() const { return m_class ? std::string_view(m_class->name) : std::string_view("Component"); }

SequenceId Component::StartSequence(Sequence sequence) {
    if (!m_object || !m_object->activeInHierarchy()) {
        Log::Warning("Sequence of " + std::string(className()) + " on \"" + (m_object ? m_object->name() : std::string()) +
                     "\" not started: the object is inactive");
        // 0 tells the caller that no sequence was started.
        return 0;
    }
    return Runtime::Current().sequences().Start(*this, std::move(sequence));
}
void Component::StopSequence(SequenceId id) { Runtime::Current().sequences().Stop(id); }
void Component::StopAllSequences() { Runtime::Current().sequences().StopAll(*this); }

namespace {
// Gives null for an unregistered class, an unknown name, or an operation that takes an argument,
// since a delayed call has none to pass. Cancelling and querying leave `warn` off.
const OperationInfo* FindOp(const Component& c, std::string_view name, bool warn) {
    const OperationInfo* op = c.componentClass() ? c.componentClass()->FindOperation(name) : nullptr;
    if (!op && warn)
        Log::Warning("Delayed call of " + std::string(c.className()) + "." + std::string(name) +
                     ": no such operation");
    if (op && op->arg != ArgKind::None) {
        if (warn)
            Log::Warning("Delayed call of " + std::string(c.className()) + "." + std::string(name) +
                         ": the operation takes an argument");
        return nullptr;
    }
    return op;
}
}  // namespace

void Component::Invoke(std::string_view operation, float delay) { InvokeRepeating(operation, delay, 0.0f); }

void Component::InvokeRepeating(std::string_view operation, float delay, float repeatRate) {
    const OperationInfo* op = FindOp(*this, operation, true);
    if (!op) return;
    // The delay becomes an absolute due time: at 12.0 a delay of 1.5 gives 13.5.
    Runtime::Current().invokes().Schedule(*this, *op, Time::timeAsDouble() + delay, repeatRate);
}
void Component::CancelInvoke() { Runtime::Current().invokes().Cancel(*this, nullptr); }
void Component::CancelInvoke(std::string_view operation) {
    if (const OperationInfo* op = FindOp(*this, operation, false)) Runtime::Current().invokes().Cancel(*this, op);
}
bool Component::IsInvoking() const { return Runtime::Current().invokes().IsPending(*this, nullptr); }
bool Component::IsInvoking(std::string_view operation) const {
    const OperationInfo* op = FindOp(*this, operation, false);
    return op && Runtime::Current().invokes().IsPending(*this, op);
}

}  // namespace engine
