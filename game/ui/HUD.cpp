/*
 * Keeps the on-screen texts, star images and pulses in step with the run. OnCreate finds the
 * sources, and the score's loaded event then leads to OnScoreLoaded, which subscribes to the
 * changes and calls Refresh for the first values. From there coins, retries, health and stars are
 * pushed by events, while Update polls the clock, distance, save error and ghost race on a shared
 * timer. References to widgets are checked before use, so a layout may leave some of them out.
 */
#include "game/ui/HUD.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameLevel.h"
#include "game/flow/GameSaver.h"
#include "game/ghost/GhostRace.h"
#include "game/flow/LevelScore.h"
#include "game/misc/Health.h"
#include "game/player/Player.h"
#include "game/runner/RunnerCourse.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/UIPulse.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdio>

namespace KESTRELBAY::StrideKit {

void HUD::OnCreate() {
    m_game.Reset(Game::instance());
    m_score.Reset(LevelScore::instance());
    // The callback does nothing; the returned id is kept so that OnDisable can remove it.
    m_referenceListener = Player::playerReference.AddListener(*this, [](engine::Transform&) {});
    if (engine::Runtime* rt = engine::Runtime::TryCurrent()) m_player.Reset(rt->FindFirstObjectOfType<Player>());
    // Pairs each animation slot with the pulse on the image of the same index. With three slots
    // and two images the third slot becomes null, and UpdateStars skips it.
    for (std::size_t i = 0; i < starsAnimations.size(); ++i) {
        engine::Image* image = i < starsImages.size() ? starsImages[i].get() : nullptr;
        starsAnimations[i].Reset(image ? image->GetComponent<UIPulse>() : nullptr);
    }
    // The other subscriptions wait for this event, so values set while the score is loading do not
    // reach the display one by one; OnScoreLoaded reads them together at its end.
    if (LevelScore* score = m_score.get()) score->OnScoreLoaded.AddListener(*this, [this] { OnScoreLoaded(); });
}

void HUD::OnDisable() {
    if (m_referenceListener) Player::playerReference.RemoveListener(m_referenceListener);
    m_referenceListener = 0;
}

void HUD::OnScoreLoaded() {
    if (LevelScore* score = m_score.get()) {
        score->OnCoinsSet.AddListener(this, &HUD::UpdateCoins);
        score->OnStarsSet.AddListener(*this, [this](const std::vector<bool>& v) { UpdateStars(v); });
    }
    if (Game* game = m_game.get()) game->OnRetriesSet.AddListener(this, &HUD::UpdateRetries);
    if (Player* player = m_player.get())
        if (Health* h = player->health()) h->onChange.AddListener(this, &HUD::UpdateHealth);
    // Subscribing reports only later changes, so the current values have to be read once here.
    Refresh();
}

void HUD::UpdateCoins(int value) {
    if (engine::Text* t = coins.get()) t->text = FormatNumber(value, coinsFormat);
    if (UIPulse* a = coinsAnimation.get()) a->Play();
}

void HUD::UpdateRetries(int value) {
    if (engine::Text* t = retries.get()) t->text = FormatNumber(value, retriesFormat);
    if (UIPulse* a = retriesAnimation.get()) a->Play();
}

void HUD::UpdateHealth() {
    Player* player = m_player.get();
    Health* h = player ? player->health() : nullptr;
    // Without a player or a health component the text shows zero in the chosen format instead of
    // keeping an old number.
    if (engine::Text* t = health.get()) t->text = FormatNumber(h ? h->current() : 0, healthFormat);
    if (UIPulse* a = healthAnimation.get()) a->Play();
}

void HUD::UpdateStars(const std::vector<bool>& value) {
    for (std::size_t i = 0; i < starsImages.size(); ++i) {
        // An index past the end of the list counts as not collected: with value {true} and three
        // images, the first is shown and the other two are hidden.
        if (engine::Image* image = starsImages[i].get())
            image->sceneObject().SetActive(i < value.size() && value[i]);
        if (i < starsAnimations.size())
            if (UIPulse* a = starsAnimations[i].get()) a->Play();
    }
}

void HUD::UpdateTimer() {
    if (engine::Text* t = timer.get()) t->text = GameLevel::FormattedTime(m_score ? m_score->time() : 0.f);
}

void HUD::UpdateDistance() {
    const RunnerCourse* course = RunnerCourse::active();
    // The panel is switched only when its state differs from whether a course is running, so
    // repeated polls leave it alone.
    if (engine::SceneObject* panel = distancePanel.get())
        if (panel->activeSelf() != (course != nullptr)) panel->SetActive(course != nullptr);
    if (!course) return;
    // Short enough for the string's own buffer: no allocation ten times a second.
    char text[16];
    if (engine::Text* t = distance.get()) {
        // The cast drops the fraction, so 99.9 shows as 99 m.
        std::snprintf(text, sizeof text, "%d m", static_cast<int>(course->distance()));
        if (t->text != text) t->text = text;
    }
    if (engine::Text* t = bestDistance.get()) {
        std::snprintf(text, sizeof text, "BEST %d m", static_cast<int>(course->bestDistance()));
        if (t->text != text) t->text = text;
    }
}

// Reads everything again through the same methods the events call, so the pulses play as well.
// Missing sources give zero coins, zero retries and three empty stars.
void HUD::Refresh() {
    LevelScore* score = m_score.get();
    UpdateCoins(score ? score->coins() : 0);
    UpdateRetries(m_game ? m_game->retries() : 0);
    UpdateHealth();
    UpdateStars(score ? score->stars() : std::vector<bool>(3, false));
}

void HUD::UpdateSaveError() {
    engine::Text* t = saveError.get();
    if (!t) return;
    GameSaver* saver = GameSaver::instance();
    // Gives the reference below something that outlives the call when there is no saver.
    static const std::string none;
    const std::string& error = saver ? saver->lastSaveError() : none;
    // Compares with the message last shown, so the text is written only on a change; an error that
    // becomes empty again clears it.
    if (error == m_shownError) return;
    m_shownError = error;
    t->text = error.empty() ? std::string() : "Progress not saved: " + error;
}

void HUD::ShowGhostDelta(float seconds) {
    engine::Text* t = ghostDelta.get();
    if (!t) return;
    t->text = GhostRace::FormatDelta(seconds);
    // Level with the ghost (to the hundredth) is neither ahead nor behind.
    t->color = t->text == "+0.00" ? levelColor : t->text[0] == '-' ? aheadColor : behindColor;
    t->sceneObject().SetActive(true);
    // A new comparison restarts the full display time, even if an earlier one is still up.
    m_deltaLeft = ghostDeltaSeconds;
    engine::Log::Debug("HUD: " + t->text + " against the ghost");
}

void HUD::PollGhostRace() {
    // Polled with the clock rather than listened to: the race may start after the HUD.
    if (const GhostRace* race = GhostRace::instance(); race && race->splitCount() != m_seenSplits) {
        m_seenSplits = race->splitCount();
        if (race->lastSplit()) ShowGhostDelta(race->lastSplit()->delta());
    }
}

void HUD::UpdateGhostDelta() {
    // Zero or less means nothing is counting down, so the hiding below happens once per
    // comparison.
    if (m_deltaLeft <= 0.f) return;
    // Game time: the difference stays up while the level is paused.
    m_deltaLeft -= engine::Time::deltaTime();
    if (m_deltaLeft <= 0.f)
        if (engine::Text* t = ghostDelta.get()) t->sceneObject().SetActive(false);
}

void HUD::Update() {
    // Runs on each frame and before the poll, so a comparison shown by this frame's poll does not
    // lose this frame's time.
    UpdateGhostDelta();
    timerStep += engine::Time::deltaTime();
    if (timerStep >= timerRefreshRate) {
        UpdateTimer();
        UpdateDistance();
        UpdateSaveError();
        PollGhostRace();
        // The excess over the refresh interval is dropped. With frames of 0.03 s the step reads
        // 0.03, 0.06, 0.09 and 0.12, so the refresh comes on the fourth frame.
        timerStep = 0.f;
    }
}

void HUD::Describe(engine::Schema<HUD>& s) {
    s.Field("retriesFormat", &HUD::retriesFormat);
    s.Field("coinsFormat", &HUD::coinsFormat);
    s.Field("healthFormat", &HUD::healthFormat);
    s.Field("retries", &HUD::retries);
    s.Field("retriesAnimation", &HUD::retriesAnimation);
    s.Field("coins", &HUD::coins);
    s.Field("coinsAnimation", &HUD::coinsAnimation);
    s.Field("health", &HUD::health);
    s.Field("healthAnimation", &HUD::healthAnimation);
    s.Field("timer", &HUD::timer);
    s.Field("starsImages", &HUD::starsImages);
    s.Field("saveError", &HUD::saveError);
    s.Field("distancePanel", &HUD::distancePanel);
    s.Field("distance", &HUD::distance);
    s.Field("bestDistance", &HUD::bestDistance);
    s.Field("ghostDelta", &HUD::ghostDelta);
    s.Field("ghostDeltaSeconds", &HUD::ghostDeltaSeconds);
    s.Field("aheadColor", &HUD::aheadColor);
    s.Field("behindColor", &HUD::behindColor);
    s.Field("levelColor", &HUD::levelColor);
    s.Operation("Refresh", &HUD::Refresh);
}

}  // namespace KESTRELBAY::StrideKit
