#pragma once
// One level of the level screen: its name, picture, best coins and stars, and the play button, off
// while the level is locked.

#include "game/flow/GameLevel.h"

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

    static void Describe(engine::Schema<UILevelCard>& s);

    bool locked() const { return m_locked; }
    void SetLocked(bool value);
    const std::string& scene() const { return m_scene; }

    virtual void Play();
    virtual void Fill(const GameLevel* level);
    void CurrentLevel(engine::Color selectedColor);
    void AnimateCurrentLevel();

protected:
    void Start() override;

    bool m_locked = false;
    std::string m_scene;
};

}  // namespace KESTRELBAY::StrideKit
