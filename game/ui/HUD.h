#pragma once
// The in-play display of the run: coins, retries left, the player's health, the stars collected and
// the clock. It listens to the score, to Game and to the player's health and replays a small
// highlight on the element that changed; only the clock is read, ten times a second. A save that
// failed shows its message until a later save succeeds.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"

#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace KESTRELBAY::StrideKit {

class Game;
class LevelScore;
class Player;
class UIPulse;

class HUD : public engine::Component {
public:
    std::string retriesFormat = "00";
    std::string coinsFormat = "000";
    std::string healthFormat = "0";
    engine::Ref<engine::Text> retries;
    engine::Ref<UIPulse> retriesAnimation;
    engine::Ref<engine::Text> coins;
    engine::Ref<UIPulse> coinsAnimation;
    engine::Ref<engine::Text> health;
    engine::Ref<UIPulse> healthAnimation;
    engine::Ref<engine::Text> timer;
    std::vector<engine::Ref<engine::Image>> starsImages;
    std::vector<engine::Ref<UIPulse>> starsAnimations = std::vector<engine::Ref<UIPulse>>(3);
    engine::Ref<engine::Text> saveError;  // where a failed save is reported; optional
    float timerStep = 0.f;
    static constexpr float timerRefreshRate = 0.1f;

    static void Describe(engine::Schema<HUD>& s);

    virtual void UpdateCoins(int value);
    virtual void UpdateRetries(int value);
    virtual void UpdateHealth();
    virtual void UpdateStars(const std::vector<bool>& value);
    virtual void UpdateTimer();
    virtual void Refresh();

protected:
    void OnCreate() override;
    void OnDisable() override;
    void Update() override;

    engine::Ref<Game> m_game;
    engine::Ref<LevelScore> m_score;
    engine::Ref<Player> m_player;

private:
    void OnScoreLoaded();
    void UpdateSaveError();
    engine::ListenerId m_referenceListener = 0;
    std::string m_shownError;
};

}  // namespace KESTRELBAY::StrideKit
