/*
 * Rebuilds the row of level cards whenever the component is enabled, highlights one of them and
 * moves the scrollbar to it. Build has to run before Slide, because SliderTarget works from the
 * m_highlighted and m_cardList that Build leaves behind. Slide runs as a sequence over many
 * frames, so OnEnable stops an earlier one before starting the next.
 */
#include "game/ui/UILevelList.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/ui/UILevelCard.h"

#include "engine/assets/Prefab.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace KESTRELBAY::StrideKit {

void UILevelList::OnEnable() {
    Build();
    // If the screen is shown again during the wait or the glide, the old sequence would otherwise
    // move the same bar as the new one.
    if (m_slide) StopSequence(m_slide);
    m_slide = StartSequence(Slide());
}

void UILevelList::Build() {
    if (engine::Scrollbar* bar = scrollbar.get()) bar->SetValue(0.f);
    for (auto& c : m_cardList)
        if (UILevelCard* old = c.get()) {
            // Out of the layout at once; gone at the end of the frame.
            old->sceneObject().SetActive(false);
            engine::Destroy(&old->sceneObject());
        }
    // Cleared before the checks below, so a build that returns early leaves no refs to the old
    // cards and a highlighted position of 0.
    m_cardList.clear();
    m_highlighted = 0;
    Game* game = Game::instance();
    engine::Prefab* templ = card.get();
    engine::RectTransform* parent = container.get();
    if (!game || !templ || !parent) {
        if (!templ || !parent) engine::Log::Error("UILevelList on " + sceneObject().name() + " needs a card template and a container");
        return;
    }
    for (const GameLevel& level : game->Currentlevels()) {
        engine::SceneObject* made = engine::Instantiate(*templ, &parent->transform());
        UILevelCard* c = made ? made->GetComponent<UILevelCard>() : nullptr;
        if (!c) {
            engine::Log::Error("UILevelList: the card template has no UILevelCard");
            if (made) engine::Destroy(made);
            return;
        }
        m_cardList.emplace_back(c);
        c->Fill(&level);
    }
    if (auto* layout = parent->GetComponent<engine::HorizontalLayoutGroup>()) layout->Layout();
    // The last open card wins, even past a locked one: open, open, locked, open gives 3. With all
    // of them locked the position stays 0, and that locked card is highlighted.
    for (std::size_t i = 0; i < m_cardList.size(); ++i)
        if (m_cardList[i] && !m_cardList[i]->locked()) m_highlighted = static_cast<int>(i);
    if (m_cardList.empty()) return;
    UILevelCard* current = m_cardList[static_cast<std::size_t>(m_highlighted)].get();
    current->CurrentLevel(selectedLevelColor);
    current->AnimateCurrentLevel();
    if (engine::EventSystem* events = engine::EventSystem::current()) events->SetSelected(current->play.get());
}

float UILevelList::SliderTarget(int position) const {
    // An authored value for the position comes first.
    if (position >= 0 && static_cast<std::size_t>(position) < LvlSliderVal.size())
        return LvlSliderVal[static_cast<std::size_t>(position)];
    // Without an authored value, the level's share of the list.
    const std::size_t n = m_cardList.size();
    // The third of five cards gives 2 / 4 = 0.5. A single card gives 0, which avoids dividing by
    // zero.
    return n > 1 ? static_cast<float>(position) / static_cast<float>(n - 1) : 0.f;
}

engine::Sequence UILevelList::Slide() {
    engine::Scrollbar* bar = scrollbar.get();
    if (!bar) co_return;
    bar->SetValue(1.f);
    co_await engine::WaitForSeconds{1.5f};
    const float target = SliderTarget(m_highlighted);
    // The scrollbar Ref is tested again after each wait, since the bar may be gone by then and the
    // pointer taken above would be stale. The value falls by 2 per second, so going from 1 to 0.25
    // takes about 0.375 s. A target of 1 leaves the bar where it is.
    while (scrollbar && scrollbar->value > target) {
        scrollbar->value -= 2.f * engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
}

void UILevelList::Describe(engine::Schema<UILevelList>& s) {
    s.Field("selectedLevelColor", &UILevelList::selectedLevelColor);
    s.Field("card", &UILevelList::card);
    s.Field("container", &UILevelList::container);
    s.Field("scrollbar", &UILevelList::scrollbar);
    s.Field("LvlSliderVal", &UILevelList::LvlSliderVal);
}

}  // namespace KESTRELBAY::StrideKit
