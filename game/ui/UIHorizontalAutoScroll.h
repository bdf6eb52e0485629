#pragma once
// Steps a horizontal scroll view one child at a time from the UI's move input: a press steps at once;
// held, it steps again after the event system's repeat delay and then every k_inputRepeatDelay.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {
class EventSystem;
class ScrollRect;
}  // namespace engine

namespace KESTRELBAY::StrideKit {

class UIHorizontalAutoScroll : public engine::Component {
public:
    float scrollDuration = 0.25f;
    static constexpr float k_inputRepeatDelay = 0.1f;

    static void Describe(engine::Schema<UIHorizontalAutoScroll>& s);

    virtual void Scroll();
    int currentChild() const { return m_currentChild; }
    int totalChildren() const { return m_totalChildren; }

protected:
    virtual engine::Sequence ScrollRoutine();
    void Start() override;
    void Update() override;

    int m_currentChild = 0;
    int m_totalChildren = 0;
    bool m_moving = false;
    float m_moveInitTime = 0.f;
    float m_moveRepeatTime = 0.f;
    engine::Ref<engine::ScrollRect> m_scrollRect;
    engine::Ref<engine::EventSystem> m_input;

private:
    engine::SequenceId m_scroll = 0;
};

}  // namespace KESTRELBAY::StrideKit
