#pragma once
// Runs the timed sequences of every component, and the delayed calls by operation name.

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
struct OperationInfo;

namespace detail {
struct SequenceEntry {
    SequenceId id = 0;
    Component* owner = nullptr;
    LifeHandle ownerLife;
    Sequence::Handle root;
    coro::coroutine_handle<> leaf;     // innermost suspended coroutine
    coro::coroutine_handle<> next;     // frame to resume once the running one suspends (nesting)
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()>* predicate = nullptr;
    uint64_t suspendFrame = 0;
    bool stopped = false;
    bool finished = false;
};
}  // namespace detail

class SequenceRunner {
public:
    SequenceRunner();
    ~SequenceRunner();

    SequenceId Start(Component& owner, Sequence sequence);
    void Stop(SequenceId id);
    void StopAll(const Component& owner);
    bool IsRunning(SequenceId id) const;
    size_t runningCount() const;

    // Called by the runtime: after the updates, and after rendering for end-of-frame waits.
    void ResumeFrame();
    void ResumeEndOfFrame();
    void Clear();

private:
    void Resume(detail::SequenceEntry& e);
    void Compact();

    // Entries made with the runner, so that the sequences a level starts in play allocate nothing.
    static constexpr size_t k_preparedEntries = 64;

    std::vector<std::unique_ptr<detail::SequenceEntry>> m_entries;
    std::vector<std::unique_ptr<detail::SequenceEntry>> m_spare;  // finished, for the next to start
    std::vector<std::unique_ptr<detail::SequenceEntry>> m_dead;   // scratch of Compact
    SequenceId m_nextId = 0;
    int m_depth = 0;
    bool m_dirty = false;
};

class InvokeScheduler {
public:
    InvokeScheduler();
    void Schedule(Component& owner, const OperationInfo& op, double at, float repeat);
    void Cancel(const Component& owner, const OperationInfo* op);  // null: all of the owner
    bool IsPending(const Component& owner, const OperationInfo* op) const;
    void RunDue();
    void Clear() { m_calls.clear(); }

private:
    struct Call {
        Component* owner;
        LifeHandle life;
        const OperationInfo* op;
        double at;
        float repeat;
        uint64_t frame;
        bool cancelled;
    };
    static constexpr size_t k_preparedCalls = 64;
    std::vector<Call> m_calls;
    bool m_running = false;
};

}  // namespace engine
