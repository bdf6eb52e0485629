/*
 * Fills the save cards in two stages: a coroutine started on each showing writes the missing
 * slots, then LoadGameData copies the loaded slot list into the cards. Card index, slot index and
 * mode number are one and the same number throughout. UnlockMode changes a single slot's data
 * through its card and lets a delayed LoadGameData bring the screen up to date.
 */
#include "game/ui/UISaveList.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameSaver.h"
#include "game/flow/LevelAnalytics.h"
#include "game/ui/UISaveCard.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace KESTRELBAY::StrideKit {

void UISaveList::OnCreate() {
    if (m_cardList.size() < static_cast<std::size_t>(GameSaver::TotalSlots))
        engine::Log::Error("UISaveList on " + sceneObject().name() + " has " + std::to_string(m_cardList.size()) +
                           " cards; the mode screen needs one per slot (" + std::to_string(GameSaver::TotalSlots) + ")");
}

// Every showing fills the cards afresh (the first one writes the missing slots): the screen can be
// hidden before its first filling ends, when the menu opens on the level screen.
void UISaveList::OnEnable() { StartSequence(CreateRoutine()); }

void UISaveList::Start() { SendLevelEvent("ModeSelection_Opened"); }

engine::Sequence UISaveList::CreateRoutine() {
    GameSaver* saver = GameSaver::instance();
    Game* game = Game::instance();
    if (!saver || !game) {
        engine::Log::Error("The mode screen needs a Game and a GameSaver; it shows no slots");
        co_return;
    }
    // Only when the current mode's slot does not load are the slots gone through; otherwise the
    // cards are simply filled.
    if (!saver->Load(game->CurrentMode)) {
        for (std::size_t i = 0; i < m_cardList.size() && i < static_cast<std::size_t>(GameSaver::TotalSlots); ++i) {
            UISaveCard* card = m_cardList[i].get();
            // A slot that already loads is passed over, so Create never replaces existing
            // progress.
            if (!card || saver->Load(static_cast<int>(i))) continue;
            // Must come before Create, so that the new slot gets this card's lock state.
            game->ModeStatus = card->isModeLocked;
            card->Create(static_cast<int>(i));
            co_await engine::WaitForSeconds{0.05f};
        }
    }
    co_await engine::EndOfFrame{};
    LoadGameData();
}

void UISaveList::LoadGameData() {
    GameSaver* saver = GameSaver::instance();
    if (!saver) return;
    const auto list = saver->LoadList();
    UISaveCard* first = m_cardList.empty() ? nullptr : m_cardList[0].get();
    engine::EventSystem* events = engine::EventSystem::current();
    for (std::size_t i = 0; i < list.size() && i < m_cardList.size(); ++i) {
        UISaveCard* card = m_cardList[i].get();
        if (!card) continue;
        card->Fill(static_cast<int>(i), list[i]);
        if (card->isFilled() && first && events) events->SetSelected(first->loadButton.get());
    }
    // Has the last word over the selection made in the loop: with slot 0 empty and slot 2 filled,
    // the loop picks the first card's load button and this moves on to its new-game button.
    if (focusFirstElement && first && events)
        events->SetSelected(first->isFilled() ? first->loadButton.get() : first->newGameButton.get());
}

void UISaveList::UnlockMode(int mode) {
    GameSaver* saver = GameSaver::instance();
    if (!saver || mode < 0 || static_cast<std::size_t>(mode) >= m_cardList.size()) return;
    auto data = saver->Load(mode);
    if (!data) return;
    data->isThisModeLocked = false;
    if (UISaveCard* card = m_cardList[static_cast<std::size_t>(mode)].get()) card->UpdateDate(*data, mode);
    // The string matches the operation name registered in Describe; rename both together.
    Invoke("DelayedLoadGameData", 0.1f);
}

void UISaveList::Describe(engine::Schema<UISaveList>& s) {
    s.Field("focusFirstElement", &UISaveList::focusFirstElement);
    s.Field("m_cardList", &UISaveList::m_cardList);
    s.Operation("LoadGameData", &UISaveList::LoadGameData);
    s.Operation("UnlockMode", &UISaveList::UnlockMode);
    s.Operation("DelayedLoadGameData", &UISaveList::DelayedLoadGameData);
}

}  // namespace KESTRELBAY::StrideKit
