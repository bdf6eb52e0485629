#pragma once
// Shows and hides a panel: sets the animator's "Show" or "Hide" trigger (when the panel has an
// animator) and fades the panel's canvas group in or out over fadeDuration seconds of real time, so
// a panel shown while the game is paused still appears. A hidden panel takes no pointer presses and
// no selection; a shown one gives the keyboard and gamepad selection to its first button.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <string>

namespace engine {
class Animator;
class Button;
class CanvasGroup;
}  // namespace engine

namespace KESTRELBAY::StrideKit {

class UIAnimator : public engine::Component {
public:
    engine::Event<> OnShow;
    engine::Event<> OnHide;
    bool hidenOnAwake = false;
    std::string normalTrigger = "Normal";
    std::string showTrigger = "Show";
    std::string hideTrigger = "Hide";
    float fadeDuration = 0.2f;

    static void Describe(engine::Schema<UIAnimator>& s);

    virtual void Show();
    virtual void Hide();
    virtual void SetActive(bool value);

    // Shown, and not on its way out.
    bool shown() const { return m_target > 0.f; }
    engine::CanvasGroup* group() const { return m_group.get(); }

protected:
    void OnCreate() override;
    void LateUpdate() override;

    engine::Ref<engine::Animator> m_animator;

private:
    void EnsureGroup();
    engine::Ref<engine::CanvasGroup> m_group;
    engine::Ref<engine::Button> m_returnTo;
    float m_target = 1.f;
};

}  // namespace KESTRELBAY::StrideKit
