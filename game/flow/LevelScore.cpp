/*
 * Keeps the running score of one level and merges it into that level's stored progress. Start
 * attaches the current level and its stars, Update advances the clock unless stopTime is set, and
 * Consolidate writes back the bests, asks for a save and may unlock the next mode. Without a level
 * the clock and coins still work, but Consolidate does nothing.
 */
#include "game/flow/LevelScore.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

void LevelScore::SetCoins(int value) {
    m_coins = value;
    OnCoinsSet.Invoke(value);
}

void LevelScore::Reset() {
    m_time = 0;
    SetCoins(0);
    // A separate array, so stars collected after a reset reach the level only through Consolidate.
    if (level()) m_stars = std::make_shared<std::vector<bool>>(*m_level->stars);
}

void LevelScore::CollectStar(int index) {
    if (index < 0 || index >= static_cast<int>(m_stars->size())) {
        engine::Log::Warning("LevelScore: star index " + std::to_string(index) + " is outside the level's " +
                             std::to_string(m_stars->size()) + " stars");
        return;
    }
    (*m_stars)[static_cast<std::size_t>(index)] = true;
    OnStarsSet.Invoke(*m_stars);
}

void LevelScore::Consolidate() {
    if (!level()) return;
    // A stored time of 0 means none recorded: a first run of 42 s is kept, then 40 replaces it and
    // 45 does not.
    if (m_level->time == 0 || m_time < m_level->time) m_level->time = m_time;
    if (m_coins > m_level->coins) m_level->coins = m_coins;
    m_level->stars = std::make_shared<std::vector<bool>>(*m_stars);
    m_game->RequestSaving();
    // Mode values are consecutive, so TUTORIAL (0) + 1 requests STARTER (1).
    if (m_level->LevelNumber == 4 && m_game->CurrentMode == TUTORIAL) m_game->RequestUnlockMode(m_game->CurrentMode + 1);
    // The later modes open in turn: without this a player could never reach ADVANCE or the endless runs.
    const auto& levels = m_game->Currentlevels();
    // Compared by address, since m_level points into the game's own level list; an equal copy
    // would not match.
    const bool lastOfMode = !levels.empty() && m_level == &levels.back();
    if (lastOfMode && (m_game->CurrentMode == STARTER || m_game->CurrentMode == ADVANCE))
        m_game->RequestUnlockMode(m_game->CurrentMode + 1);
}

void LevelScore::Start() {
    m_referenceListener = Player::playerReference.AddListener(*this, [this](engine::Transform& t) { OnPlayerReference(t); });
    m_game.Reset(Game::instance());
    m_level = m_game ? m_game->GetCurrentLevel() : nullptr;
    if (m_level) {
        if (!m_level->stars) m_level->stars = NewStars();
        m_stars = m_level->stars;
    }
    OnScoreLoaded.Invoke();
}

void LevelScore::Update() {
    if (!stopTime) m_time += engine::Time::deltaTime();
}

void LevelScore::OnDisable() {
    if (m_referenceListener) Player::playerReference.RemoveListener(m_referenceListener);
    m_referenceListener = 0;
}

void LevelScore::Describe(engine::Schema<LevelScore>& s) {
    s.Event("OnCoinsSet", &LevelScore::OnCoinsSet);
    s.Event("OnStarsSet", &LevelScore::OnStarsSet);
    s.Event("OnScoreLoaded", &LevelScore::OnScoreLoaded);
    s.Field("stopTime", &LevelScore::stopTime);
    s.Operation("Reset", &LevelScore::Reset);
    s.Operation("CollectStar", &LevelScore::CollectStar);
    s.Operation("Consolidate", &LevelScore::Consolidate);
}

}  // namespace KESTRELBAY::StrideKit
