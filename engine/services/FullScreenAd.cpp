/*
 * Loads interstitial and rewarded ads with a configured delay and fill rate, and shows each on the
 * hub's screen at most once. LoadAs builds the ad and passes it to the load callback; ShowAd then
 * opens the view and turns its video end and close into the reward and the ad's events. These go
 * through ServiceHub::After and hold the ad weakly, so releasing or destroying it silences those
 * still queued.
 */
#include "engine/services/FullScreenAd.h"

#include "engine/services/PulsarAds.h"
#include "engine/services/ServiceHub.h"

namespace engine {

FullScreenAd::FullScreenAd(Token, ServiceHub& hub, std::string adUnitId, bool rewarded, const AdFormatConfig& format)
    : m_hub(&hub), m_adUnitId(std::move(adUnitId)), m_rewarded(rewarded), m_duration(format.duration),
      m_closeAfter(format.closeAfter), m_showFailRate(format.showFailRate) {}

// Compares the pointers without following m_hub, which may point to a hub that no longer exists.
bool FullScreenAd::HubAlive() const { return m_hub && ServiceHub::TryGet() == m_hub; }

bool FullScreenAd::CanShowAd() const { return !m_shown && !m_destroyed && HubAlive(); }

void FullScreenAd::Destroy() {
    m_destroyed = true;
    // Clearing the handlers also releases what they captured, which may include a shared_ptr to
    // this ad.
    OnAdFullScreenContentOpened = nullptr;
    OnAdFullScreenContentClosed = nullptr;
    OnAdFullScreenContentFailed = nullptr;
}

void FullScreenAd::Fail(int code, std::string message) {
    // Needs an ad owned by a shared_ptr. The handler is looked up when the queued call runs, so
    // one set just after ShowAd returns is still called.
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    m_hub->After(0, [weak, code, message] {
        auto self = weak.lock();
        if (self && !self->m_destroyed && self->OnAdFullScreenContentFailed)
            self->OnAdFullScreenContentFailed(AdError{code, "stand-in", message});
    });
}

bool FullScreenAd::ShowAd(std::function<void(const Reward&)> onReward) {
    // False means that nothing happens at all. Later failures return true and are reported through
    // OnAdFullScreenContentFailed.
    if (m_destroyed || !HubAlive()) return false;
    ServiceHub& hub = *m_hub;
    if (m_shown) {
        Fail(AdErrorCode::k_alreadyUsed, "The ad has already been shown");
        return true;
    }
    const bool failShow = hub.Chance(m_showFailRate);
    if (failShow) {
        // A failed draw uses the ad up: a second ShowAd reports k_alreadyUsed.
        m_shown = true;
        Fail(AdErrorCode::k_showFailed, "The ad failed to show");
        return true;
    }
    FullScreenView view{"Pulsar", m_rewarded ? "Rewarded video" : "Interstitial", m_adUnitId, m_response.testAd,
                        m_rewarded, m_rewarded ? m_duration : 0, m_closeAfter};
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    auto videoEnd = [weak, onReward] {
        auto self = weak.lock();
        if (!self || self->m_rewardGiven || !self->m_rewarded) return;
        // Set before the reward is queued, so a repeated video end cannot pay twice.
        self->m_rewardGiven = true;
        self->m_hub->After(0, [weak, onReward] {
            auto s = weak.lock();
            if (s && !s->m_destroyed && onReward) onReward(Reward{});
        });
    };
    auto closed = [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->m_hub->After(0, [weak] {
            auto s = weak.lock();
            if (s && !s->m_destroyed && s->OnAdFullScreenContentClosed) s->OnAdFullScreenContentClosed();
        });
    };
    // A refused Open leaves m_shown false, so the same ad can be shown once the screen is free.
    if (!hub.screen().Open(view, hub.now(), videoEnd, closed)) {
        Fail(AdErrorCode::k_anotherAdShowing, "Another full-screen ad is on show");
        return true;
    }
    m_shown = true;
    hub.After(0, [weak] {
        auto s = weak.lock();
        if (s && !s->m_destroyed && s->OnAdFullScreenContentOpened) s->OnAdFullScreenContentOpened();
    });
    return true;
}

template <class T>
void FullScreenAd::LoadAs(ServiceHub& hub, const std::string& adUnitId, bool rewarded,
                          std::function<void(std::shared_ptr<T>, const AdError*)> callback) {
    const AdFormatConfig& format = rewarded ? hub.config().pulsar.rewarded : hub.config().pulsar.interstitial;
    int code = 0;
    // Null means the load is accepted. The pointer is kept until the queued callback runs, so the
    // text must live that long, as a string literal does.
    const char* refused = hub.pulsar().RefuseLoad(adUnitId, code);
    const double delay = hub.Draw(format.latency);
    const bool filled = hub.Chance(format.fillRate);
    ServiceHub* h = &hub;
    // A refusal skips the latency but is still queued, so the callback does not run inside Load.
    hub.After(refused ? 0 : delay, [h, adUnitId, rewarded, refused, code, filled, callback] {
        // The hub is checked before h is used, and without a callback no ad is built.
        if (ServiceHub::TryGet() != h || !callback) return;
        const AdFormatConfig& f = rewarded ? h->config().pulsar.rewarded : h->config().pulsar.interstitial;
        if (refused || !filled) {
            AdError e{refused ? code : AdErrorCode::k_noFill, "stand-in", refused ? refused : f.failure};
            callback(nullptr, &e);
            return;
        }
        auto ad = std::make_shared<T>(Token{}, *h, adUnitId, rewarded, f);
        // The response id is the format plus a random number, for example rewarded-123. The test
        // flag set here is what ShowAd passes to the view.
        ad->m_response = {(rewarded ? "rewarded-" : "interstitial-") + std::to_string(h->random().NextU32()), adUnitId,
                          h->pulsar().IsTestAdUnit(adUnitId)};
        callback(std::move(ad), nullptr);
    });
}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
    ServiceHub* hub = ServiceHub::TryGet();
    // Without a hub there is no queue to answer through, so the callback is not called.
    if (!hub) return;
    LoadAs<InterstitialAd>(*hub, adUnitId, false, std::move(callback));
}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
    ServiceHub* hub = ServiceHub::TryGet();
    if (!hub) return;
    LoadAs<RewardedAd>(*hub, adUnitId, true, std::move(callback));
}

}  // namespace engine
