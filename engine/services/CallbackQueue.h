#pragma once
// Callbacks of the platform services, delivered on the main thread only.
//
// Post may be called from any thread (a network worker hands its results back this way); PostAfter
// and Pump belong to the main thread. The runtime pumps once per frame, after the timed sequences,
// so a callback never runs inside the call that caused it: at the earliest it comes in the frame
// after. A callback given an owner is dropped when the owner has been destroyed by the time it is
// due, so a reply that arrives after its scene is gone reaches nobody.

#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class CallbackQueue {
public:
    using Callback = std::function<void()>;

    // Any thread: due at the next pump. No owner here: life handles are main-thread objects.
    void Post(Callback callback);
    // Main thread: due once the clock given to Pump reaches now + delay.
    void PostAfter(double now, double delay, Callback callback, LifeHandle owner = {});

    // Runs every callback that was due and queued when the pump began, in due order (ties in the order
    // they were queued). Callbacks queued while pumping wait for the next pump.
    void Pump(double now);

    std::size_t pending() const;
    // Drops everything without running it.
    void Clear();

private:
    struct Entry {
        double due = 0;
        uint64_t seq = 0;
        Callback callback;
        LifeHandle owner;
        bool owned = false;
    };
    void TakeIncoming();

    std::vector<Entry> m_entries;   // main thread, sorted by (due, seq)
    std::vector<Entry> m_due;       // scratch of one pump
    mutable std::mutex m_mutex;
    std::vector<Callback> m_incoming;  // guarded by m_mutex
    std::vector<Callback> m_incomingScratch;
    uint64_t m_seq = 0;
    double m_lastNow = 0;
};

}  // namespace engine
