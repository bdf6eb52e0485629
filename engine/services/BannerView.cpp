/*
 * Simulates a banner's life: a load settles its delay and outcome at once, then reports through a
 * callback delayed by the hub. Create registers the banner with the hub's screen, which draws on
 * its loaded, visible and destroyed flags. Each load takes a number, and a reply counts only if
 * that number is still the latest and both banner and hub remain. With a refresh interval set, a
 * successful load schedules the next one.
 */
#include "engine/services/BannerView.h"

#include "engine/render/Screen.h"
#include "engine/services/PulsarAds.h"
#include "engine/services/ServiceHub.h"

#include <algorithm>

namespace engine {

float ScreenDensity() {
    // A phone-like density for the window, from its short side: 720 pixels read as 1.5 pixels per
    // unit, held upright or not, so a standard banner fits across an upright phone's width too.
    const int shortSide = std::min(Screen::width(), Screen::height());
    // A short side of 720 gives 1.5, so a 320 by 50 banner takes 480 by 75 pixels; below 480 the
    // density stays 1.
    return std::max(1.f, static_cast<float>(shortSide) / 480.f);
}

BannerView::BannerView(Token, ServiceHub& hub, std::string adUnitId, AdSize size, AdPosition position)
    : m_hub(&hub), m_adUnitId(std::move(adUnitId)), m_size(size), m_position(position) {}

std::shared_ptr<BannerView> BannerView::Create(ServiceHub& hub, std::string adUnitId, AdSize size, AdPosition position) {
    // Token is private, so outside code has to come through Create, which gives the shared
    // ownership weak_from_this relies on.
    auto banner = std::make_shared<BannerView>(Token{}, hub, std::move(adUnitId), size, position);
    hub.screen().AddBanner(banner);
    return banner;
}

// Only compares the pointer, so it can be asked after the hub is gone; call it before using m_hub.
bool BannerView::HubAlive() const { return ServiceHub::TryGet() == m_hub && m_hub; }

void BannerView::LoadAd(const AdRequest&) {
    if (m_destroyed || !HubAlive()) return;
    StartLoad(false);
}

void BannerView::StartLoad(bool refresh) {
    ServiceHub& hub = *m_hub;
    const BannerConfig& c = hub.config().pulsar.banner;
    // A newer load makes the replies of earlier ones stale: after two quick LoadAd calls only the
    // second reports.
    const uint64_t token = ++m_loadToken;
    int code = 0;
    const char* refused = hub.pulsar().RefuseLoad(m_adUnitId, code);
    const double delay = hub.Draw(c.latency);
    const bool filled = hub.Chance(c.fillRate);
    // A weak reference, so a waiting reply does not keep the banner alive.
    std::weak_ptr<BannerView> weak = weak_from_this();
    // The refusal text is captured as a bare pointer and must stay valid until the reply runs. A
    // refusal skips the simulated latency but still arrives through the hub.
    hub.After(refused ? 0 : delay, [weak, token, refused, code, filled, refresh] {
        auto self = weak.lock();
        if (!self || self->m_destroyed || token != self->m_loadToken || !self->HubAlive()) return;
        ServiceHub& h = *self->m_hub;
        const BannerConfig& cfg = h.config().pulsar.banner;
        if (refused || !filled) {
            // A refresh that finds nothing keeps the ad on show and tries again later.
            if (refresh && self->m_loaded) {
                if (cfg.refreshSeconds > 0)
                    h.After(cfg.refreshSeconds, [weak] { if (auto s = weak.lock(); s && !s->m_destroyed && s->HubAlive()) s->StartLoad(true); });
                return;
            }
            AdError e{refused ? code : AdErrorCode::k_noFill, "stand-in", refused ? refused : cfg.failure};
            if (self->OnBannerAdLoadFailed) self->OnBannerAdLoadFailed(e);
            return;
        }
        self->m_loaded = true;
        ++self->m_loadCount;
        // The prefix keeps the id non-empty, which is how ResponseInfo tells a served ad.
        self->m_response = {"banner-" + std::to_string(h.random().NextU32()), self->m_adUnitId,
                            h.pulsar().IsTestAdUnit(self->m_adUnitId)};
        if (cfg.refreshSeconds > 0)
            h.After(cfg.refreshSeconds, [weak] { if (auto s = weak.lock(); s && !s->m_destroyed && s->HubAlive()) s->StartLoad(true); });
        if (self->OnBannerAdLoaded) self->OnBannerAdLoaded();
    });
}

bool BannerView::Show() {
    if (m_destroyed || !HubAlive()) return false;
    m_visible = true;
    return true;
}

bool BannerView::Hide() {
    if (m_destroyed || !HubAlive()) return false;
    m_visible = false;
    return true;
}

void BannerView::Destroy() {
    m_destroyed = true;
    m_visible = false;
    // Dropping the handlers also releases whatever they captured. Nothing resets m_destroyed, so a
    // destroyed banner stays so.
    OnBannerAdLoaded = nullptr;
    OnBannerAdLoadFailed = nullptr;
}

float BannerView::GetWidthInPixels() const { return static_cast<float>(m_size.width) * ScreenDensity(); }
float BannerView::GetHeightInPixels() const { return static_cast<float>(m_size.height) * ScreenDensity(); }

}  // namespace engine
