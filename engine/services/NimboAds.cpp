/*
 * Simulates a video-ad network whose outcomes come from settings, connection state and chance, and
 * are delivered through the hub's scheduler. Initialize and Load settle their result during the
 * call and post it with m_hub.After; the listener is resolved only when that answer runs.
 * Initialize must have succeeded before Load can fill a placement, and a load must have filled it
 * before Show opens it. The placement's loaded flag links those two: the load answer writes it,
 * and a show that opens or breaks clears it.
 */
#include "engine/services/NimboAds.h"

#include "engine/services/ServiceHub.h"

#include <algorithm>

namespace engine {

const char* ToString(NimboAdsInitializationError e) {
    switch (e) {
        case NimboAdsInitializationError::UNKNOWN: return "UNKNOWN";
        case NimboAdsInitializationError::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case NimboAdsInitializationError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case NimboAdsInitializationError::AD_BLOCKER_DETECTED: return "AD_BLOCKER_DETECTED";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. Leaving
    // default out of the switch lets a compiler warn when a new enumerator has no case.
    return "UNKNOWN";
}

const char* ToString(NimboAdsLoadError e) {
    switch (e) {
        case NimboAdsLoadError::UNKNOWN: return "UNKNOWN";
        case NimboAdsLoadError::INITIALIZE_FAILED: return "INITIALIZE_FAILED";
        case NimboAdsLoadError::INTERNAL_ERROR: return "INTERNAL_ERROR";
        case NimboAdsLoadError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case NimboAdsLoadError::NO_FILL: return "NO_FILL";
        case NimboAdsLoadError::TIMEOUT: return "TIMEOUT";
    }
    return "UNKNOWN";
}

const char* ToString(NimboAdsShowError e) {
    switch (e) {
        case NimboAdsShowError::NOT_INITIALIZED: return "NOT_INITIALIZED";
        case NimboAdsShowError::NOT_READY: return "NOT_READY";
        case NimboAdsShowError::VIDEO_PLAYER_ERROR: return "VIDEO_PLAYER_ERROR";
        case NimboAdsShowError::INVALID_ARGUMENT: return "INVALID_ARGUMENT";
        case NimboAdsShowError::NO_CONNECTION: return "NO_CONNECTION";
        case NimboAdsShowError::ALREADY_SHOWING: return "ALREADY_SHOWING";
        case NimboAdsShowError::INTERNAL_ERROR: return "INTERNAL_ERROR";
    }
    // This enum has no UNKNOWN, so a value outside it reads as an internal error.
    return "INTERNAL_ERROR";
}

const char* ToString(NimboAdsShowCompletionState s) {
    switch (s) {
        case NimboAdsShowCompletionState::SKIPPED: return "SKIPPED";
        case NimboAdsShowCompletionState::COMPLETED: return "COMPLETED";
        case NimboAdsShowCompletionState::UNKNOWN: return "UNKNOWN";
    }
    return "UNKNOWN";
}

namespace {
// Accepts 1 to 32 ASCII digits: "12345" passes, "12a" and an empty id do not. Comparing with '0'
// and '9' keeps the test independent of the locale and valid for negative char values.
bool IsGameId(const std::string& id) {
    return !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

void NimboAds::Initialize(const std::string& gameId, bool testMode,
                          ListenerRef<INimboAdsInitializationListener> listener) {
    const NimboConfig& c = m_hub.config().nimbo;
    // Drawn before the early return below, so a repeated call takes a draw from the hub as well.
    const double delay = m_hub.Draw(c.initLatency);
    // A network that is already up just confirms it: neither the game id nor testMode of this call
    // is looked at, and the earlier test mode stays.
    if (m_initialized) {
        m_hub.After(0, [listener] { if (auto* l = listener.get()) l->OnInitializationComplete(); });
        return;
    }
    m_testMode = testMode;
    m_initializing = true;
    NimboAdsInitializationError error = NimboAdsInitializationError::UNKNOWN;
    std::string message;
    bool ok = true;
    // The first failing check decides the error, so a malformed id is reported as INVALID_ARGUMENT
    // even when offline.
    if (!IsGameId(gameId)) {
        ok = false;
        error = NimboAdsInitializationError::INVALID_ARGUMENT;
        message = "the game id must be digits";
    } else if (c.initFails) {
        ok = false;
        error = NimboAdsInitializationError::INTERNAL_ERROR;
        message = "initialization failed";
    } else if (!m_hub.online()) {
        ok = false;
        error = NimboAdsInitializationError::INTERNAL_ERROR;
        message = "no connection";
    }
    // A failure answers in half the drawn time: with the default latency of 0.5 seconds, success
    // comes after 0.5 and failure after 0.25.
    m_hub.After(ok ? delay : delay * 0.5, [this, listener, ok, error, message] {
        m_initializing = false;
        m_initialized = ok;
        // The state above is written before the listener is looked up, so start-up takes effect
        // even if the listener's owner has died, and a listener that calls Load from its callback
        // finds the network initialized.
        INimboAdsInitializationListener* l = listener.get();
        if (!l) return;
        if (ok) l->OnInitializationComplete();
        else l->OnInitializationFailed(error, message);
    });
}

// Looks up with find, so asking about a placement that was never loaded answers false and adds no
// entry.
bool NimboAds::IsReady(const std::string& placementId) const {
    auto it = m_placements.find(placementId);
    return it != m_placements.end() && it->second.loaded;
}

// Decides the outcome now and delivers it later; losing the connection while the answer is pending
// does not change it. Refused loads use a delay of 0, while a load without fill still waits the
// drawn latency, as a real request would.
void NimboAds::Load(const std::string& placementId, ListenerRef<INimboAdsLoadListener> listener) {
    const auto& placements = m_hub.config().nimbo.placements;
    auto known = placements.find(placementId);
    NimboAdsLoadError error = NimboAdsLoadError::UNKNOWN;
    std::string message;
    bool ok = true;
    if (!m_initialized) {
        ok = false;
        error = NimboAdsLoadError::INITIALIZE_FAILED;
        message = "not initialized";
    } else if (known == placements.end()) {
        ok = false;
        error = NimboAdsLoadError::INVALID_ARGUMENT;
        message = "no placement \"" + placementId + "\"";
    } else if (!m_hub.online()) {
        ok = false;
        error = NimboAdsLoadError::TIMEOUT;
        message = "no connection";
    }
    double delay = 0;
    if (ok) {
        const AdFormatConfig& f = known->second.format;
        delay = m_hub.Draw(f.latency);
        // Only loads that passed the checks above reach this roll; fillRate is the chance of
        // success, so the failure branch is the negated case.
        if (!m_hub.Chance(f.fillRate)) {
            ok = false;
            error = NimboAdsLoadError::NO_FILL;
            message = f.failure;
        }
    }
    Placement& p = m_placements[placementId];
    // Each load of a placement takes the next number, and only the answer carrying the latest one
    // counts. Two loads in a row get 1 and 2; when answer 1 arrives it finds 2 stored and returns,
    // without touching the flags or calling its listener.
    const uint64_t token = ++p.token;
    p.loading = true;
    m_hub.After(delay, [this, placementId, token, listener, ok, error, message] {
        auto it = m_placements.find(placementId);
        if (it == m_placements.end() || it->second.token != token) return;
        it->second.loading = false;
        // Written on failure too: a placement that was ready stops being ready when a newer load
        // for it fails. Until that answer arrives the earlier flag stands.
        it->second.loaded = ok;
        INimboAdsLoadListener* l = listener.get();
        if (!l) return;
        if (ok) l->OnNimboAdsAdLoaded(placementId);
        else l->OnNimboAdsFailedToLoad(placementId, error, message);
    });
}

void NimboAds::Show(const std::string& placementId, ListenerRef<INimboAdsShowListener> listener) {
    // Failures go through the hub instead of calling the listener from inside Show. The inner
    // lambda copies id, listener and message because it runs after Show's locals are gone.
    auto fail = [this, placementId, listener](NimboAdsShowError error, std::string message) {
        m_hub.After(0, [placementId, listener, error, message] {
            if (auto* l = listener.get()) l->OnNimboAdsShowFailure(placementId, error, message);
        });
    };
    if (!m_initialized) return fail(NimboAdsShowError::NOT_INITIALIZED, "not initialized");
    auto known = m_hub.config().nimbo.placements.find(placementId);
    if (known == m_hub.config().nimbo.placements.end())
        return fail(NimboAdsShowError::INVALID_ARGUMENT, "no placement \"" + placementId + "\"");
    if (!IsReady(placementId)) return fail(NimboAdsShowError::NOT_READY, "placement not ready");
    const NimboPlacementConfig& pc = known->second;
    // A playback failure uses up the loaded ad, so the placement must be loaded again before
    // another attempt.
    if (m_hub.Chance(pc.format.showFailRate)) {
        m_placements[placementId].loaded = false;
        return fail(NimboAdsShowError::VIDEO_PLAYER_ERROR, "the video could not be played");
    }
    FullScreenView view{"Nimbo", pc.rewarded ? "Rewarded video" : "Video", placementId, m_testMode, pc.rewarded,
                        pc.format.duration, pc.format.closeAfter};
    // Runs when the screen reports the end of the ad and turns its flag into the completion state.
    // A listener that grants rewards must look for COMPLETED, since a skipped video arrives
    // through the same operation.
    auto closed = [this, placementId, listener](bool watchedToEnd) {
        const auto state = watchedToEnd ? NimboAdsShowCompletionState::COMPLETED : NimboAdsShowCompletionState::SKIPPED;
        m_hub.After(0, [placementId, listener, state] {
            if (auto* l = listener.get()) l->OnNimboAdsShowComplete(placementId, state);
        });
    };
    // Open refuses while another ad is up. The loaded flag is still set at this point, so the same
    // ad can be shown later without a new load.
    if (!m_hub.screen().Open(view, m_hub.now(), nullptr, closed))
        return fail(NimboAdsShowError::ALREADY_SHOWING, "another ad is on show");
    // The content is used up by showing it: the placement must load again.
    m_placements[placementId].loaded = false;
    m_hub.After(0, [placementId, listener] {
        if (auto* l = listener.get()) l->OnNimboAdsShowStart(placementId);
    });
}

}  // namespace engine
