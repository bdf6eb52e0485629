#pragma once
// One level of the level screen: its name, picture, best coins and stars, and the play button, off
// while the level is locked. A level with a kept best run also shows its best time and offers to race
// that run ("race your best") or to watch it ("watch your best"); without one those stay hidden.

#include "game/flow/GameLevel.h"
#include "game/flow/Modes.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace KESTRELBAY::StrideKit {

class UILevelCard : public engine::Component {
public:
    engine::Ref<engine::Text> title;
    int LevelNumber = 0;
    engine::Ref<engine::Text> coins;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Button> play;
    std::vector<engine::Ref<engine::Image>> starsImages;
    engine::Ref<engine::SceneObject> lockIcon;  // shown while locked; optional
    engine::Ref<engine::Text> bestTime;          // optional
    engine::Ref<engine::Button> race;            // optional
    engine::Ref<engine::Button> watch;           // optional

    static void Describe(engine::Schema<UILevelCard>& s);

    bool locked() const { return m_locked; }
    void SetLocked(bool value);
    const std::string& scene() const { return m_scene; }

    virtual void Play();
    void Race();
    void Watch();
    bool hasBest() const { return m_hasBest; }
    // "BEST 12.34" or "BEST 1:02.50"; an assisted best says so.
    static std::string BestText(float seconds, bool assisted);
    virtual void Fill(const GameLevel* level);
    void CurrentLevel(engine::Color selectedColor);
    void AnimateCurrentLevel();

protected:
    void Start() override;

    void ShowBest(Modes mode, int level);
    void Enter();

    bool m_locked = false;
    bool m_hasBest = false;
    std::string m_scene;
};

}  // namespace KESTRELBAY::StrideKit
