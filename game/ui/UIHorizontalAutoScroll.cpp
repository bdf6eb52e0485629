/*
 * Turns held horizontal move input into steps of a child index and eases the scroll view to each
 * step. Update decides from two time stamps when a step is due, and Scroll then replaces the
 * running sequence with one that starts from the view's present position. The child count is read
 * once, in Start.
 */
#include "game/ui/UIHorizontalAutoScroll.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace KESTRELBAY::StrideKit {

void UIHorizontalAutoScroll::Start() {
    m_scrollRect.Reset(GetComponent<engine::ScrollRect>());
    m_input.Reset(engine::EventSystem::current());
    engine::RectTransform* content = m_scrollRect ? m_scrollRect->content.get() : nullptr;
    m_totalChildren = content ? content->transform().childCount() : 0;
}

void UIHorizontalAutoScroll::Update() {
    engine::EventSystem* input = m_input.get();
    // Nothing to step through: no view, no input, or an empty list.
    if (!input || !m_scrollRect || m_totalChildren <= 0) return;
    const float x = input->moveVector().x;
    const float now = engine::Time::time();
    if (x == 0.f) {
        m_moving = false;
        m_moveInitTime = 0.f;
        m_moveRepeatTime = 0.f;
        return;
    }
    // While the input rests both stamps are 0, so a press at time 10 passes both checks and steps
    // at once. m_moveInitTime is then 10: with a repeatDelay of 0.5 the next step waits until
    // after 10.5, and later ones come more than 0.1 s apart.
    if (!(now > m_moveInitTime + input->repeatDelay)) return;
    if (!m_moving) {
        m_moving = true;
        m_moveInitTime = now;
    }
    if (!(now > m_moveRepeatTime + k_inputRepeatDelay)) return;
    m_currentChild += x > 0.f ? 1 : -1;
    m_moveRepeatTime = now;
    m_currentChild = engine::Mathf::Clamp(m_currentChild, 0, m_totalChildren - 1);
    Scroll();
}

void UIHorizontalAutoScroll::Scroll() {
    // Without this stop, two sequences would write the view's position in turn.
    if (m_scroll) StopSequence(m_scroll);
    m_scroll = StartSequence(ScrollRoutine());
}

engine::Sequence UIHorizontalAutoScroll::ScrollRoutine() {
    engine::ScrollRect* view = m_scrollRect.get();
    if (!view || m_totalChildren <= 0) co_return;
    const float initial = view->horizontalNormalizedPosition();
    const float target = static_cast<float>(m_currentChild) / static_cast<float>(m_totalChildren);
    float elapsed = 0.f;
    for (;;) {
        // Tested before time is added, so a scrollDuration of 0 lands on the target in the first
        // pass.
        if (elapsed >= scrollDuration) {
            view->SetHorizontalNormalizedPosition(target);
            co_return;
        }
        elapsed += engine::Time::deltaTime();
        view->SetHorizontalNormalizedPosition(
            initial + engine::Mathf::Clamp01(scrollDuration > 0.f ? elapsed / scrollDuration : 1.f) * (target - initial));
        co_await engine::NextFrame{};
    }
}

void UIHorizontalAutoScroll::Describe(engine::Schema<UIHorizontalAutoScroll>& s) {
    s.Field("scrollDuration", &UIHorizontalAutoScroll::scrollDuration);
}

}  // namespace KESTRELBAY::StrideKit
