#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   engine::Sequence Door::Open() {
//       m_animator->SetTrigger("Open");
//       co_await engine::WaitForSeconds{0.5f};
//       m_collider->SetEnabled(false);
//   }
//   StartSequence(Open());
//
// A sequence runs synchronously up to its first wait. Waits never resume in the frame they started
// (a wait of 0 s costs one frame). Scaled waits follow scaled time and freeze at time scale 0; real-time
// waits follow unscaled time. Awaiting another Sequence runs it nested and resumes when it ends.
// A stopped sequence never runs the rest of its body.
//
// A nested sequence that starts or ends does not transfer control to the next frame itself (symmetric
// transfer needs tail calls, which some targets lack or miscompile): it names that frame, and the runner
// resumes it, so the stack never grows with the nesting and every compiler gets the same plain calls.

#include "engine/core/Coroutine.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using SequenceId = uint64_t;

namespace detail {
struct SequenceEntry;
// Coroutine frames come from free lists by size (defined in SequenceRunner.cpp): a component that starts
// the same sequence again reuses the frame its last run gave back, so a running game allocates none.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
// Makes `next` the frame the runner resumes once the running one suspends; defined in SequenceRunner.cpp.
void ResumeNext(SequenceEntry* entry, coro::coroutine_handle<> next) noexcept;
}  // namespace detail

class Sequence {
public:
    struct promise_type {
        detail::SequenceEntry* entry = nullptr;      // the running top-level sequence this frame belongs to
        coro::coroutine_handle<> continuation;       // parent awaiting this one, if nested

        static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeFrame(frame, size); }

        Sequence get_return_object() { return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) detail::ResumeNext(h.promise().entry, c);
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // game logic never throws
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : m_handle(h) {}
    Sequence(Sequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) { Reset(); m_handle = std::exchange(o.m_handle, {}); }
        return *this;
    }
    ~Sequence() { Reset(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    Handle release() { return std::exchange(m_handle, {}); }

    // Nested: co_await Child();
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    template <class P>
    void await_suspend(coro::coroutine_handle<P> parent) noexcept {
        m_handle.promise().entry = parent.promise().entry;
        m_handle.promise().continuation = parent;
        detail::ResumeNext(parent.promise().entry, m_handle);
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, While };
// Records what the running sequence waits for; defined in SequenceRunner.cpp.
void SuspendOn(SequenceEntry* entry, coro::coroutine_handle<> leaf, WaitKind kind, double until,
               std::function<bool()>* predicate);
}  // namespace detail

namespace detail {
template <WaitKind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept { SuspendOn(h.promise().entry, h, K, 0.0, nullptr); }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::SimpleWait<detail::WaitKind::NextFrame> {};
// Resumes after the frame has been drawn, before destruction and scene switches.
struct EndOfFrame : detail::SimpleWait<detail::WaitKind::EndOfFrame> {};

struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}
};
// Checked once per frame, in the sequence phase after the updates.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        detail::SuspendOn(h.promise().entry, h, detail::WaitKind::Until, 0.0, &predicate);
    }
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        detail::SuspendOn(h.promise().entry, h, detail::WaitKind::While, 0.0, &predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
