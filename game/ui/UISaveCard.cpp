/*
 * Shows one save slot and turns its buttons into calls on Game and GameSaver. Fill sets the stored
 * data, the texts and the state of the buttons; Delete, Create and UpdateDate go to GameSaver and
 * then call Fill again, so the card follows the slot. Load hands the data kept by Fill to Game,
 * and only when the slot index equals the card's mode.
 */
#include "game/ui/UISaveCard.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameLoader.h"
#include "game/flow/GameSaver.h"
#include "game/flow/LevelAnalytics.h"
#include "game/ui/NumberFormat.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace KESTRELBAY::StrideKit {

namespace {
// These three helpers pass over an empty Ref, so a card may leave out labels, buttons or
// containers.
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}
void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (engine::Button* b = button.get()) b->interactable = on;
}
void SetActive(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (engine::SceneObject* o = object.get()) o->SetActive(on);
}
}  // namespace

void UISaveCard::Start() {
    if (engine::Button* b = loadButton.get()) b->onClick.AddListener(*this, [this] { Load(); });
    if (engine::Button* b = deleteButton.get()) b->onClick.AddListener(*this, [this] { Delete(); });
    if (engine::Button* b = newGameButton.get()) b->onClick.AddListener(*this, [this] { Create(); });
}

// Fill can turn off the button that was just pressed, so Delete and Create move the selection to
// another one.
void UISaveCard::Focus(engine::Button* button) {
    if (engine::EventSystem* events = engine::EventSystem::current()) events->SetSelected(button);
}

void UISaveCard::Fill(int index, const std::optional<GameData>& data) {
    m_index = index;
    m_isFilled = data.has_value();
    SetActive(dataContainer, m_isFilled);
    SetActive(emptyContainer, !m_isFilled);
    SetInteractable(loadButton, m_isFilled);
    SetInteractable(deleteButton, m_isFilled);
    SetInteractable(newGameButton, !m_isFilled);
    // isModeLocked keeps its value for an empty slot, and Create later passes it on to
    // GameData::Create.
    if (!data) {
        m_data.reset();
        SetText(stateText, "EMPTY");
        return;
    }
    m_data = data;
    // A count below zero is shown as 0 and, further down, treated as no retries left.
    const int retriesLeft = data->retries < 0 ? 0 : data->retries;
    SetText(retries, FormatNumber(retriesLeft, retriesFormat));
    SetText(stars, FormatNumber(data->TotalStars(), starsFormat));
    SetText(coins, FormatNumber(data->TotalCoins(), coinsFormat));
    SetText(ModeNameText, data->ModeName == ModeText(STARTER) ? std::string("LEARN") : data->ModeName);
    SetText(createdAt, data->createdAt);
    SetText(updatedAt, data->updatedAt);
    // Three unlocked levels out of ten read "3/10".
    int open = 0;
    for (const LevelData& level : data->levels) open += level.locked ? 0 : 1;
    SetText(progress, std::to_string(open) + "/" + std::to_string(data->levels.size()));
    // From here the slot's own lock replaces the authored one and corrects the states set above,
    // so this has to come after them. A locked slot shows the empty group and cannot be entered,
    // yet m_isFilled stays true and m_data is kept.
    isModeLocked = data->isThisModeLocked;
    SetInteractable(loadButton, !isModeLocked);
    SetActive(dataContainer, !isModeLocked);
    SetActive(emptyContainer, isModeLocked);
    SetText(stateText, isModeLocked ? "LOCKED" : "");
    // A mode played down to no retries starts afresh from here.
    if (!isModeLocked && retriesLeft == 0) SetInteractable(newGameButton, true);
}

void UISaveCard::Load() {
    if (!m_data) return;
    if (m_index != static_cast<int>(currentMode)) {
        engine::Log::Error("Save card of " + ModeText(currentMode) + " holds slot " + std::to_string(m_index) +
                           "; slot n belongs to mode n, so it is not entered");
        return;
    }
    Game* game = Game::instance();
    if (!game) return;
    game->CurrentMode = currentMode;
    game->LoadState(m_index, *m_data);
    // With no nextScene the current scene stays, and the OnLoad listeners decide what is shown.
    if (!nextScene.empty())
        if (GameLoader* loader = GameLoader::instance()) loader->Load(nextScene);
    SendLevelEvent(ModeText(game->CurrentMode) + "_Clicked");
    // Invoked last, so listeners find CurrentMode and the loaded slot already set in Game.
    OnLoad.Invoke();
}

void UISaveCard::Delete() {
    if (GameSaver* saver = GameSaver::instance()) saver->Delete(m_index);
    Fill(m_index, std::nullopt);
    Focus(newGameButton.get());
}

void UISaveCard::Create() {
    GameSaver* saver = GameSaver::instance();
    // Without a saver the card stays as it is, rather than showing a slot that was never passed on
    // to be saved.
    if (!saver) return;
    const GameData data = GameData::Create(ModeText(currentMode), isModeLocked);
    // Also reached with a filled slot whose retries have run out; the new data is then saved under
    // that same index.
    saver->Save(data, m_index);
    Fill(m_index, data);
    Focus(loadButton.get());
}

void UISaveCard::Create(int fileNumber) {
    // The index is set first because Create saves to m_index. Load later refuses the slot unless
    // this number equals the card's mode: file 2 on the card of mode 1 is not entered.
    m_index = fileNumber;
    Create();
}

void UISaveCard::UpdateDate(const GameData& data, int) {
    if (GameSaver* saver = GameSaver::instance()) saver->Save(data, m_index);
    Fill(m_index, data);
    Focus(loadButton.get());
}

void UISaveCard::Describe(engine::Schema<UISaveCard>& s) {
    s.Field("nextScene", &UISaveCard::nextScene);
    s.Field("retriesFormat", &UISaveCard::retriesFormat);
    s.Field("starsFormat", &UISaveCard::starsFormat);
    s.Field("coinsFormat", &UISaveCard::coinsFormat);
    s.Field("currentMode", &UISaveCard::currentMode);
    s.Field("isModeLocked", &UISaveCard::isModeLocked);
    s.Field("dataContainer", &UISaveCard::dataContainer);
    s.Field("emptyContainer", &UISaveCard::emptyContainer);
    s.Field("retries", &UISaveCard::retries);
    s.Field("stars", &UISaveCard::stars);
    s.Field("coins", &UISaveCard::coins);
    s.Field("ModeNameText", &UISaveCard::ModeNameText);
    s.Field("createdAt", &UISaveCard::createdAt);
    s.Field("updatedAt", &UISaveCard::updatedAt);
    s.Field("progress", &UISaveCard::progress);
    s.Field("stateText", &UISaveCard::stateText);
    s.Field("loadButton", &UISaveCard::loadButton);
    s.Field("deleteButton", &UISaveCard::deleteButton);
    s.Field("newGameButton", &UISaveCard::newGameButton);
    s.Event("OnLoad", &UISaveCard::OnLoad);
    s.Operation("Load", &UISaveCard::Load);
    s.Operation("Delete", &UISaveCard::Delete);
    // Create has two overloads, so the cast is needed to pick the one without arguments.
    s.Operation("Create", static_cast<void (UISaveCard::*)()>(&UISaveCard::Create));
}

}  // namespace KESTRELBAY::StrideKit
