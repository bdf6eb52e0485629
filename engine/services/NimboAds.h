#pragma once
// The second video-ad network: started with a game id, a test-mode flag and a listener; placements
// are loaded and shown by id, and every outcome comes back through listener operations on the main
// thread. A placement must be loaded again after each show. Listeners are held with the life handle
// of their owner: an owner destroyed before the answer arrives hears nothing.

#include "engine/core/Object.h"

#include <functional>
#include <map>
#include <string>

namespace engine {

class ServiceHub;

enum class NimboAdsInitializationError { UNKNOWN, INTERNAL_ERROR, INVALID_ARGUMENT, AD_BLOCKER_DETECTED };
enum class NimboAdsLoadError { UNKNOWN, INITIALIZE_FAILED, INTERNAL_ERROR, INVALID_ARGUMENT, NO_FILL, TIMEOUT };
enum class NimboAdsShowError { NOT_INITIALIZED, NOT_READY, VIDEO_PLAYER_ERROR, INVALID_ARGUMENT, NO_CONNECTION,
                               ALREADY_SHOWING, INTERNAL_ERROR };
// COMPLETED is the network's value 1.
enum class NimboAdsShowCompletionState { SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2 };

const char* ToString(NimboAdsInitializationError e);
const char* ToString(NimboAdsLoadError e);
const char* ToString(NimboAdsShowError e);
const char* ToString(NimboAdsShowCompletionState s);

class INimboAdsInitializationListener {
public:
    virtual ~INimboAdsInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(NimboAdsInitializationError error, const std::string& message) = 0;
};

class INimboAdsLoadListener {
public:
    virtual ~INimboAdsLoadListener() = default;
    virtual void OnNimboAdsAdLoaded(const std::string& adUnitId) = 0;
    virtual void OnNimboAdsFailedToLoad(const std::string& adUnitId, NimboAdsLoadError error, const std::string& message) = 0;
};

class INimboAdsShowListener {
public:
    virtual ~INimboAdsShowListener() = default;
    virtual void OnNimboAdsShowFailure(const std::string& adUnitId, NimboAdsShowError error, const std::string& message) = 0;
    virtual void OnNimboAdsShowStart(const std::string& adUnitId) = 0;
    virtual void OnNimboAdsShowClick(const std::string& adUnitId) = 0;
    virtual void OnNimboAdsShowComplete(const std::string& adUnitId, NimboAdsShowCompletionState state) = 0;
};

// A listener and the life of the object that owns it.
template <class L>
struct ListenerRef {
    L* listener = nullptr;
    LifeHandle life;
    L* get() const { return life.alive() ? listener : nullptr; }
    template <class C>
    static ListenerRef Of(C& owner) {
        return {static_cast<L*>(&owner), static_cast<const Object&>(owner).life()};
    }
};

class NimboAds {
public:
    explicit NimboAds(ServiceHub& hub) : m_hub(hub) {}

    void Initialize(const std::string& gameId, bool testMode, ListenerRef<INimboAdsInitializationListener> listener);
    void Load(const std::string& placementId, ListenerRef<INimboAdsLoadListener> listener);
    void Show(const std::string& placementId, ListenerRef<INimboAdsShowListener> listener);

    bool isInitialized() const { return m_initialized; }
    bool isSupported() const { return true; }
    bool testMode() const { return m_testMode; }
    bool IsReady(const std::string& placementId) const;

private:
    struct Placement {
        bool loaded = false;
        bool loading = false;
        uint64_t token = 0;
    };
    ServiceHub& m_hub;
    std::map<std::string, Placement> m_placements;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_testMode = false;
};

}  // namespace engine
