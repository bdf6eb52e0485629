#include "engine/core/SequenceRunner.h"

#include "engine/assets/Schema.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace detail {

namespace {

// Frames are kept in classes of k_frameGrain bytes up to k_pooledFrames; larger ones go to the heap
// each time. What a free list holds is given back when the thread ends.
constexpr std::size_t k_frameGrain = 64;
constexpr std::size_t k_pooledFrames = 4096;
// Made when the pool is: the frames of the small classes most sequences fall in, and room in every list
// for frames given back, so that the first sequences of a level (a coin's pick-up, a platform's fall)
// find frames waiting instead of allocating in the middle of play.
constexpr std::size_t k_preparedClasses = 1024 / k_frameGrain;
constexpr std::size_t k_preparedFrames = 16;
constexpr std::size_t k_listRoom = 64;

struct FramePool {
    std::vector<void*> free[k_pooledFrames / k_frameGrain];
    FramePool() {
        for (std::size_t c = 0; c < std::size(free); ++c) {
            free[c].reserve(k_listRoom);
            if (c < k_preparedClasses)
                for (std::size_t i = 0; i < k_preparedFrames; ++i) free[c].push_back(::operator new((c + 1) * k_frameGrain));
        }
    }
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};

FramePool& Frames() {
    thread_local FramePool pool;
    return pool;
}

void PrepareFrames() { (void)Frames(); }

std::size_t ClassOf(std::size_t size) { return (size + k_frameGrain - 1) / k_frameGrain - 1; }

}  // namespace

void* AllocateFrame(std::size_t size) {
    if (size == 0 || size > k_pooledFrames) return ::operator new(size);
    std::vector<void*>& list = Frames().free[ClassOf(size)];
    if (list.empty()) return ::operator new((ClassOf(size) + 1) * k_frameGrain);
    void* p = list.back();
    list.pop_back();
    return p;
}

void FreeFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    if (size == 0 || size > k_pooledFrames) {
        ::operator delete(frame);
        return;
    }
    std::vector<void*>& list = Frames().free[ClassOf(size)];
    // Growing the list may fail only where nothing else would work either; the frame then goes back.
    try {
        list.push_back(frame);
    } catch (...) {
        ::operator delete(frame);
    }
}

void SuspendOn(SequenceEntry* entry, coro::coroutine_handle<> leaf, WaitKind kind, double until,
               std::function<bool()>* predicate) {
    if (!entry) return;
    entry->leaf = leaf;
    entry->wait = kind;
    entry->until = until;
    entry->predicate = predicate;
    entry->suspendFrame = Clock().frameCount;
}

void ResumeNext(SequenceEntry* entry, coro::coroutine_handle<> next) noexcept {
    if (!entry) return;
    entry->leaf = next;
    entry->next = next;
}
}  // namespace detail

void WaitForSeconds::await_suspend(Sequence::Handle h) noexcept {
    detail::SuspendOn(h.promise().entry, h, detail::WaitKind::Seconds, detail::Clock().time + seconds, nullptr);
}
void WaitForSecondsRealtime::await_suspend(Sequence::Handle h) noexcept {
    detail::SuspendOn(h.promise().entry, h, detail::WaitKind::RealSeconds, detail::Clock().realtime + seconds, nullptr);
}

SequenceRunner::SequenceRunner() {
    detail::PrepareFrames();
    m_entries.reserve(k_preparedEntries);
    m_spare.reserve(k_preparedEntries);
    m_dead.reserve(k_preparedEntries);
    for (size_t i = 0; i < k_preparedEntries; ++i) m_spare.push_back(std::make_unique<detail::SequenceEntry>());
}

SequenceRunner::~SequenceRunner() { Clear(); }

void SequenceRunner::Clear() {
    for (auto& e : m_entries)
        if (e->root) e->root.destroy();
    m_entries.clear();
}

SequenceId SequenceRunner::Start(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return 0;
    std::unique_ptr<detail::SequenceEntry> entry;
    if (m_spare.empty()) {
        entry = std::make_unique<detail::SequenceEntry>();
    } else {
        entry = std::move(m_spare.back());
        m_spare.pop_back();
        *entry = detail::SequenceEntry{};
    }
    detail::SequenceEntry* e = entry.get();
    e->id = ++m_nextId;
    e->owner = &owner;
    e->ownerLife = owner.life();
    e->root = sequence.release();
    e->root.promise().entry = e;
    e->leaf = e->root;
    m_entries.push_back(std::move(entry));
    Resume(*e);  // synchronously up to the first wait
    SequenceId id = e->id;
    if (m_depth == 0) Compact();
    return id;
}

void SequenceRunner::Resume(detail::SequenceEntry& e) {
    e.wait = detail::WaitKind::None;
    ++m_depth;
    // Nested sequences hand over by naming the next frame (see Sequence.h); run the chain here.
    for (coro::coroutine_handle<> h = e.leaf; h; h = std::exchange(e.next, {})) h.resume();
    --m_depth;
    if (e.root.done()) {
        e.finished = true;
        m_dirty = true;
    } else if (e.wait == detail::WaitKind::None) {
        // Suspended on something that is not ours: treat as a frame.
        e.wait = detail::WaitKind::NextFrame;
        e.suspendFrame = detail::Clock().frameCount;
    }
}

void SequenceRunner::Stop(SequenceId id) {
    for (auto& e : m_entries)
        if (e->id == id && !e->finished) { e->stopped = true; m_dirty = true; }
    if (m_depth == 0) Compact();
}

void SequenceRunner::StopAll(const Component& owner) {
    bool any = false;
    for (auto& e : m_entries)
        if (e->owner == &owner && !e->finished && !e->stopped) { e->stopped = true; any = true; }
    if (any) {
        m_dirty = true;
        if (m_depth == 0) Compact();
    }
}

bool SequenceRunner::IsRunning(SequenceId id) const {
    for (auto& e : m_entries)
        if (e->id == id) return !e->finished && !e->stopped;
    return false;
}

size_t SequenceRunner::runningCount() const {
    size_t n = 0;
    for (auto& e : m_entries)
        if (!e->finished && !e->stopped) ++n;
    return n;
}

void SequenceRunner::ResumeFrame() {
    const auto& clk = detail::Clock();
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n && i < m_entries.size(); ++i) {
        detail::SequenceEntry* e = m_entries[i].get();
        if (e->finished || e->stopped) continue;
        if (!e->ownerLife.alive()) { e->stopped = true; m_dirty = true; continue; }
        if (clk.frameCount <= e->suspendFrame) continue;
        bool ready = false;
        switch (e->wait) {
            case detail::WaitKind::NextFrame: ready = true; break;
            case detail::WaitKind::Seconds: ready = clk.time >= e->until; break;
            case detail::WaitKind::RealSeconds: ready = clk.realtime >= e->until; break;
            case detail::WaitKind::Until: ready = (*e->predicate)(); break;
            case detail::WaitKind::While: ready = !(*e->predicate)(); break;
            case detail::WaitKind::EndOfFrame:
            case detail::WaitKind::None: ready = false; break;
        }
        if (ready) Resume(*e);
    }
    Compact();
}

void SequenceRunner::ResumeEndOfFrame() {
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n && i < m_entries.size(); ++i) {
        detail::SequenceEntry* e = m_entries[i].get();
        if (e->finished || e->stopped || e->wait != detail::WaitKind::EndOfFrame) continue;
        if (!e->ownerLife.alive()) { e->stopped = true; m_dirty = true; continue; }
        Resume(*e);
    }
    Compact();
}

void SequenceRunner::Compact() {
    if (!m_dirty || m_depth > 0) return;
    m_dirty = false;
    // Destroying a frame may run destructors that stop other sequences: collect first, then destroy.
    // The entries are kept for the sequences started next.
    std::vector<std::unique_ptr<detail::SequenceEntry>> dead;
    dead.swap(m_dead);
    for (auto& e : m_entries)
        if (e->finished || e->stopped) dead.push_back(std::move(e));
    std::erase_if(m_entries, [](const std::unique_ptr<detail::SequenceEntry>& e) { return !e; });
    for (auto& e : dead) {
        if (e->root) e->root.destroy();
        *e = detail::SequenceEntry{};  // holds nothing of its last run (its owner's life handle)
        m_spare.push_back(std::move(e));
    }
    dead.clear();
    if (m_dead.empty()) m_dead.swap(dead);
}

// ---- delayed calls ----

InvokeScheduler::InvokeScheduler() { m_calls.reserve(k_preparedCalls); }

void InvokeScheduler::Schedule(Component& owner, const OperationInfo& op, double at, float repeat) {
    m_calls.push_back(Call{&owner, owner.life(), &op, at, repeat, detail::Clock().frameCount, false});
}

void InvokeScheduler::Cancel(const Component& owner, const OperationInfo* op) {
    for (auto& c : m_calls)
        if (c.owner == &owner && (!op || c.op == op)) c.cancelled = true;
    if (!m_running) std::erase_if(m_calls, [](const Call& c) { return c.cancelled; });
}

bool InvokeScheduler::IsPending(const Component& owner, const OperationInfo* op) const {
    for (auto& c : m_calls)
        if (!c.cancelled && c.owner == &owner && c.life.alive() && (!op || c.op == op)) return true;
    return false;
}

void InvokeScheduler::RunDue() {
    const auto& clk = detail::Clock();
    m_running = true;
    const size_t n = m_calls.size();
    for (size_t i = 0; i < n; ++i) {
        if (m_calls[i].cancelled) continue;
        if (!m_calls[i].life.alive()) { m_calls[i].cancelled = true; continue; }
        if (clk.frameCount <= m_calls[i].frame || clk.time < m_calls[i].at) continue;
        Component* owner = m_calls[i].owner;
        const OperationInfo* op = m_calls[i].op;
        const bool repeating = m_calls[i].repeat > 0;
        if (repeating) {
            m_calls[i].at += m_calls[i].repeat;
            if (m_calls[i].at < clk.time) m_calls[i].at = clk.time;  // no burst of catch-up calls
        } else {
            m_calls[i].cancelled = true;
        }
        // An inactive object receives nothing; a repeating call keeps its schedule.
        if (owner->sceneObject().activeInHierarchy()) op->call(*owner, BindingValue{});
    }
    m_running = false;
    std::erase_if(m_calls, [](const Call& c) { return c.cancelled; });
}

}  // namespace engine
