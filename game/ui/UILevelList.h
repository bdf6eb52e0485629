#pragma once
// The level screen: one card per level of the current mode, made from the card template each time the
// screen is shown. The furthest open level is highlighted (and selected for keyboard and gamepad
// players); the list shows its far end first and 1.5 s later glides back to that level.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"

#include <vector>

namespace engine {
class Prefab;
class RectTransform;
class Scrollbar;
}  // namespace engine

namespace KESTRELBAY::StrideKit {

class UILevelCard;

class UILevelList : public engine::Component {
public:
    engine::Color selectedLevelColor{0.f, 1.f, 0.f, 1.f};
    engine::Ref<engine::Prefab> card;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::Scrollbar> scrollbar;
    std::vector<float> LvlSliderVal;

    static void Describe(engine::Schema<UILevelList>& s);

    const std::vector<engine::Ref<UILevelCard>>& cards() const { return m_cardList; }
    // The highlighted position: the last open level, 0 when all are locked.
    int highlighted() const { return m_highlighted; }

protected:
    void OnEnable() override;

    std::vector<engine::Ref<UILevelCard>> m_cardList;

private:
    void Build();
    float SliderTarget(int position) const;
    engine::Sequence Slide();
    int m_highlighted = 0;
    engine::SequenceId m_slide = 0;
};

}  // namespace KESTRELBAY::StrideKit
