/*
 * Holds delayed callbacks sorted by due time and runs those due when pumped. Other threads only
 * append to a locked inbox, which Pump empties into the sorted list before it picks what is due.
 */
#include "engine/services/CallbackQueue.h"

#include <algorithm>

namespace engine {

namespace {
bool Before(double due, uint64_t seq, double otherDue, uint64_t otherSeq) {
    return due != otherDue ? due < otherDue : seq < otherSeq;
}
}  // namespace

void CallbackQueue::Post(Callback callback) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_incoming.push_back(std::move(callback));
}

void CallbackQueue::PostAfter(double now, double delay, Callback callback, LifeHandle owner) {
    Entry e;
    e.due = now + std::max(0.0, delay);
    e.seq = m_seq++;
    e.callback = std::move(callback);
    // Remembered apart from the handle, to tell a callback that had no owner from one whose owner
    // has died.
    e.owned = !owner.empty();
    e.owner = std::move(owner);
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), e,
                               [](const Entry& a, const Entry& b) { return Before(a.due, a.seq, b.due, b.seq); });
    m_entries.insert(at, std::move(e));
}

void CallbackQueue::TakeIncoming() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_incoming.empty()) return;
        // Swapping keeps the lock short and lets both vectors reuse their storage.
        m_incomingScratch.swap(m_incoming);
    }
    // Pump has just set m_lastNow, so these are due in the same pump.
    for (Callback& cb : m_incomingScratch) PostAfter(m_lastNow, 0, std::move(cb));
    m_incomingScratch.clear();
}

void CallbackQueue::Pump(double now) {
    m_lastNow = now;
    TakeIncoming();
    if (m_entries.empty() || m_entries.front().due > now) return;
    auto end = std::find_if(m_entries.begin(), m_entries.end(), [now](const Entry& e) { return e.due > now; });
    m_due.clear();
    // Moved out before any runs, because a callback may call PostAfter and change m_entries.
    std::move(m_entries.begin(), end, std::back_inserter(m_due));
    m_entries.erase(m_entries.begin(), end);
    for (Entry& e : m_due) {
        if (e.owned && !e.owner.alive()) continue;
        if (e.callback) e.callback();
    }
    m_due.clear();
}

std::size_t CallbackQueue::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size() + m_incoming.size();
}

void CallbackQueue::Clear() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.clear();
    }
    m_entries.clear();
}

}  // namespace engine
