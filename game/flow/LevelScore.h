#pragma once
// The run's time, coins and stars, folded into the level's progress when the run ends. Lives and dies
// with the gameplay scene.

#include "game/flow/Game.h"
#include "game/flow/GameLevel.h"
#include "game/flow/LevelData.h"
#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class LevelScore : public Singleton<LevelScore> {
public:
    engine::Event<int> OnCoinsSet;                      // the new count, on every assignment of coins
    engine::Event<const std::vector<bool>&> OnStarsSet; // the run's star flags (the array itself), after a star
    engine::Event<> OnScoreLoaded;                      // once at start, after the level's progress is attached

    bool stopTime = true;  // while set, the run clock does not advance

    static void Describe(engine::Schema<LevelScore>& s);

    // Seconds played in this run.
    float time() const { return m_time; }

    int coins() const { return m_coins; }
    // Stores the value, then raises OnCoinsSet(value).
    void SetCoins(int value);

    // A copy of the run's star flags.
    std::vector<bool> stars() const { return *m_stars; }
    // The run's flags themselves: once a level is attached, the level's own array.
    const StarFlags& starFlags() const { return m_stars; }

    // The descriptor of the level being played; null when the scene runs without one.
    GameLevel* level() const { return m_game ? m_level : nullptr; }

    // Time 0, coins 0 and, with a level attached, a copy of the level's stars.
    virtual void Reset();
    // Marks star `index` (0..2) collected, then raises OnStarsSet.
    virtual void CollectStar(int index);
    // Records the bests into the level and saves the slot; nothing without a level.
    virtual void Consolidate();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void OnPlayerReference(engine::Transform&) {}

    float m_time = 0;
    int m_coins = 0;
    StarFlags m_stars = NewStars();
    engine::Ref<Game> m_game;
    GameLevel* m_level = nullptr;  // inside m_game's level lists: valid while m_game lives
    engine::ListenerId m_referenceListener = 0;
};

}  // namespace KESTRELBAY::StrideKit
