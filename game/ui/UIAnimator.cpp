/*
 * Opens and closes a panel by moving a target opacity that LateUpdate then follows. Show and Hide
 * change input blocking, selection and the animator trigger at once, and only the opacity takes
 * time. Show remembers the button selected outside the panel, and Hide gives the selection back to
 * it.
 */
#include "game/ui/UIAnimator.h"

#include "engine/assets/Schema.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

void UIAnimator::OnCreate() {
    m_animator.Reset(GetComponent<engine::Animator>());
    EnsureGroup();
    if (hidenOnAwake) {
        if (m_animator) m_animator->Play(hideTrigger, 0, 1.f);
        m_target = 0.f;
        // Opacity and target are set together, so the panel starts out hidden with no fade for
        // LateUpdate to run.
        m_group->alpha = 0.f;
        m_group->interactable = m_group->blocksRaycasts = false;
    }
}

void UIAnimator::EnsureGroup() {
    if (m_group) return;
    engine::CanvasGroup* g = GetComponent<engine::CanvasGroup>();
    // Adds a canvas group when the object has none, which lets the callers use m_group without a
    // check.
    m_group.Reset(g ? g : &sceneObject().AddComponent<engine::CanvasGroup>());
}

void UIAnimator::Show() {
    EnsureGroup();
    if (m_animator) m_animator->SetTrigger(showTrigger);
    m_target = 1.f;
    // Input is accepted from the start of the fade, not from its end.
    m_group->interactable = m_group->blocksRaycasts = true;
    if (fadeDuration <= 0.f) m_group->alpha = 1.f;
    // Keyboard and gamepad players land on the panel's first button.
    if (engine::EventSystem* events = engine::EventSystem::current()) {
        events->IgnoreSubmitAndCancelThisFrame();
        engine::Button* selected = events->selected();
        const bool inside = selected && selected->IsNavigable() &&
                            selected->sceneObject().GetComponentInParent<UIAnimator>() == this;
        // If the selection is already in this panel, both it and the remembered button stay. A
        // second Show therefore does not replace the way back with one of the panel's own buttons.
        if (!inside) {
            m_returnTo.Reset(selected);
            std::vector<engine::Button*> buttons;
            sceneObject().GetComponentsInChildren(buttons);
            for (engine::Button* b : buttons)
                if (b->IsNavigable()) { events->SetSelected(b); break; }
        }
    }
    // Raised when the fade begins; listeners cannot take the panel to be fully visible yet.
    OnShow.Invoke();
}

void UIAnimator::Hide() {
    EnsureGroup();
    if (m_animator) m_animator->SetTrigger(hideTrigger);
    m_target = 0.f;
    m_group->interactable = m_group->blocksRaycasts = false;
    if (fadeDuration <= 0.f) m_group->alpha = 0.f;
    // The selection goes back to where it was before the panel came, so a gamepad player is not
    // left on a button that is gone.
    if (engine::EventSystem* events = engine::EventSystem::current()) {
        engine::Button* selected = events->selected();
        // No selection counts as inside, so the old button is restored then too. A selection that
        // has moved elsewhere is left alone.
        const bool inside = !selected || selected->sceneObject().GetComponentInParent<UIAnimator>() == this;
        if (inside && m_returnTo) events->SetSelected(m_returnTo.get());
    }
    // Forgotten even when unused, so a later Hide cannot jump to a button from an earlier opening.
    m_returnTo.Reset();
    OnHide.Invoke();
}

void UIAnimator::SetActive(bool value) { sceneObject().SetActive(value); }

void UIAnimator::LateUpdate() {
    engine::CanvasGroup* g = m_group.get();
    if (!g || g->alpha == m_target) return;
    // The step is the share of the full range covered this frame: 0.02 s of a 0.2 s fade gives
    // 0.1, or about ten frames from 0 to 1.
    const float step = fadeDuration > 0.f ? engine::Time::unscaledDeltaTime() / fadeDuration : 1.f;
    g->alpha = engine::Mathf::MoveTowards(g->alpha, m_target, step);
}

void UIAnimator::Describe(engine::Schema<UIAnimator>& s) {
    s.Event("OnShow", &UIAnimator::OnShow);
    s.Event("OnHide", &UIAnimator::OnHide);
    s.Field("hidenOnAwake", &UIAnimator::hidenOnAwake);
    s.Field("normalTrigger", &UIAnimator::normalTrigger);
    s.Field("showTrigger", &UIAnimator::showTrigger);
    s.Field("hideTrigger", &UIAnimator::hideTrigger);
    s.Field("fadeDuration", &UIAnimator::fadeDuration);
    s.Operation("Show", &UIAnimator::Show);
    s.Operation("Hide", &UIAnimator::Hide);
    s.Operation("SetActive", &UIAnimator::SetActive);
}

}  // namespace KESTRELBAY::StrideKit
