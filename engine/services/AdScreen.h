#pragma once
// What the stand-in services put in front of the player: the banners that are up, the one
// full-screen ad on show and the consent form. The services fill it; the game draws it (as clearly
// marked test ads) and passes the viewer's answers back: Close, AnswerConsent.
//
// A full-screen ad may be closed once closeAfter seconds have passed; a video ends after duration
// seconds, which fires its end callback once (a rewarded video grants its reward there). Closing
// reports whether the video was watched to its end. Times are the service clock's (see ServiceHub).

#include "engine/services/ServiceConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class BannerView;

struct FullScreenView {
    std::string network;    // "Pulsar", "Nimbo"
    std::string kind;       // "Interstitial", "Rewarded video", "Video"
    std::string placement;  // the ad unit or placement id
    bool testMode = false;
    bool rewarded = false;
    double duration = 0;    // 0: a still ad
    double closeAfter = 0;
};

class AdScreen {
public:
    using VideoEnd = std::function<void()>;
    using Closed = std::function<void(bool watchedToEnd)>;
    using Answer = std::function<void(bool consented)>;

    // False when another full-screen ad is on show.
    bool Open(const FullScreenView& view, double now, VideoEnd onVideoEnd, Closed onClosed);
    bool fullScreenShowing() const { return m_full.has_value(); }
    const FullScreenView* fullScreen() const { return m_full ? &m_full->view : nullptr; }
    double Elapsed(double now) const;
    // Seconds of video left (0 for a still ad or once ended).
    double Remaining(double now) const;
    bool CanClose(double now) const;
    bool videoEnded() const { return m_full && m_full->ended; }
    // The viewer closes the ad; refused (false) before it may be closed.
    bool Close(double now);

    void AddBanner(const std::shared_ptr<BannerView>& banner);
    // Banners loaded, shown and not destroyed, in the order they were created.
    void VisibleBanners(std::vector<const BannerView*>& out) const;

    // False when a form is already up.
    bool OpenConsentForm(double now, Answer onAnswer);
    bool consentFormShowing() const { return static_cast<bool>(m_consent); }
    void AnswerConsent(bool consented);

    // Ends videos whose time is up and lets the simulated viewer act.
    void Tick(double now, const SimulatedUserConfig& user);
    // Drops everything on screen without calling back (shutdown).
    void Clear();

private:
    struct Full {
        FullScreenView view;
        double shownAt = 0;
        bool ended = false;
        VideoEnd onVideoEnd;
        Closed onClosed;
    };
    std::optional<Full> m_full;
    std::vector<std::weak_ptr<BannerView>> m_banners;
    Answer m_consent;
    double m_consentOpenedAt = 0;
};

}  // namespace engine
