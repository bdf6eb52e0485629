/*
 * Keeps one full-screen ad slot, one consent form slot and a list of weakly held banners, all
 * advanced by the caller's clock. Open fills the ad slot, Tick ends the video when its time is up,
 * and Close empties the slot and reports the outcome. Callbacks run from Tick, Close and
 * AnswerConsent, and may call back into the object.
 */
#include "engine/services/AdScreen.h"

#include "engine/services/BannerView.h"

#include <algorithm>

namespace engine {

bool AdScreen::Open(const FullScreenView& view, double now, VideoEnd onVideoEnd, Closed onClosed) {
    if (m_full) return false;
    // A still ad starts out ended: Remaining gives 0 and onClosed receives true.
    m_full = Full{view, now, view.duration <= 0, std::move(onVideoEnd), std::move(onClosed)};
    return true;
}

double AdScreen::Elapsed(double now) const { return m_full ? std::max(0.0, now - m_full->shownAt) : 0; }

double AdScreen::Remaining(double now) const {
    if (!m_full || m_full->ended) return 0;
    return std::max(0.0, m_full->view.duration - Elapsed(now));
}

bool AdScreen::CanClose(double now) const {
    return m_full && (m_full->ended || Elapsed(now) >= m_full->view.closeAfter);
}

bool AdScreen::Close(double now) {
    if (!CanClose(now)) return false;
    // The slot is emptied before onClosed runs, because Open refuses while m_full is set and the
    // callback may open the next ad.
    Full closing = std::move(*m_full);
    m_full.reset();
    // A video closed early ends without its end callback, so no reward can follow.
    if (closing.onClosed) closing.onClosed(closing.ended);
    return true;
}

void AdScreen::AddBanner(const std::shared_ptr<BannerView>& banner) {
    std::erase_if(m_banners, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
    m_banners.push_back(banner);
}

void AdScreen::VisibleBanners(std::vector<const BannerView*>& out) const {
    out.clear();
    // The raw pointers handed out do not keep the banners alive.
    for (const auto& weak : m_banners)
        if (auto b = weak.lock(); b && b->onScreen()) out.push_back(b.get());
}

bool AdScreen::OpenConsentForm(double now, Answer onAnswer) {
    if (m_consent) return false;
    m_consent = std::move(onAnswer);
    // A non-empty m_consent is what marks the form as up, so an empty answer needs a placeholder.
    if (!m_consent) m_consent = [](bool) {};
    m_consentOpenedAt = now;
    return true;
}

void AdScreen::AnswerConsent(bool consented) {
    if (!m_consent) return;
    Answer answer = std::move(m_consent);
    m_consent = nullptr;
    answer(consented);
}

void AdScreen::Tick(double now, const SimulatedUserConfig& user) {
    if (m_full && !m_full->ended && m_full->view.duration > 0 && Elapsed(now) >= m_full->view.duration) {
        m_full->ended = true;
        if (m_full->onVideoEnd) {
            // Moved to a local because end() may close the ad and destroy m_full, which is also
            // why m_full is tested again below.
            VideoEnd end = std::move(m_full->onVideoEnd);
            m_full->onVideoEnd = nullptr;  // once per video, whatever happens next
            end();
        }
    }
    if (!user.enabled) return;
    if (m_full) {
        const FullScreenView& v = m_full->view;
        // With duration 30, closeAfter 5 and reactionSeconds 1, the ad closes at 31 when watched
        // to the end, otherwise at 6.
        const double closeAt = (user.watchToEnd ? std::max(v.duration, v.closeAfter) : v.closeAfter) + user.reactionSeconds;
        if (Elapsed(now) >= closeAt) Close(now);
    }
    if (m_consent && now - m_consentOpenedAt >= user.reactionSeconds) AnswerConsent(user.consents);
}

void AdScreen::Clear() {
    m_full.reset();
    m_banners.clear();
    m_consent = nullptr;
}

}  // namespace engine
