#pragma once
// The in-play display of the run: coins, retries left, the player's health, the stars collected and
// the clock. It listens to the score, to Game and to the player's health and replays a small
// highlight on the element that changed; only the clock is read, ten times a second. A save that
// failed shows its message until a later save succeeds. Racing a ghost, the time ahead (green) or
// behind (red) shows for a few seconds after each checkpoint and at the finish.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"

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
    // The endless course's distance and best distance, shown only while one is being run.
    engine::Ref<engine::SceneObject> distancePanel;
    engine::Ref<engine::Text> distance;
    engine::Ref<engine::Text> bestDistance;
    engine::Ref<engine::Text> ghostDelta; // the time against the ghost; optional
    float ghostDeltaSeconds = 3.f;        // how long it shows after each comparison
    engine::Color aheadColor{0.35f, 0.95f, 0.4f, 1.f};
    engine::Color behindColor{1.f, 0.38f, 0.32f, 1.f};
    engine::Color levelColor{1.f, 1.f, 1.f, 1.f};
    float timerStep = 0.f;
    static constexpr float timerRefreshRate = 0.1f;

    static void Describe(engine::Schema<HUD>& s);

    virtual void UpdateCoins(int value);
    virtual void UpdateRetries(int value);
    virtual void UpdateHealth();
    virtual void UpdateStars(const std::vector<bool>& value);
    virtual void UpdateTimer();
    virtual void UpdateDistance();
    virtual void Refresh();
    // The ghost comparison: shown for ghostDeltaSeconds from now.
    void ShowGhostDelta(float seconds);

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
    void UpdateGhostDelta();
    void PollGhostRace();
    int m_seenSplits = 0;
    float m_deltaLeft = 0.f;
    engine::ListenerId m_referenceListener = 0;
    std::string m_shownError;
};

}  // namespace KESTRELBAY::StrideKit
