#pragma once
// One card of the mode screen: slot n, the progress of mode n. It shows the slot's mode, levels
// open, retries, stars, coins and dates, and enters the mode, deletes the slot or starts it afresh.
// A locked mode looks like an empty card whose enter button is off. A slot with no retries left can
// be started afresh, so a mode that ended in a game over can always be played again.

#include "game/flow/GameData.h"
#include "game/flow/Modes.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"

#include <optional>
#include <string>

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace KESTRELBAY::StrideKit {

class UISaveCard : public engine::Component {
public:
    std::string nextScene;
    std::string retriesFormat = "00";
    std::string starsFormat = "00";
    std::string coinsFormat = "000";
    Modes currentMode = TUTORIAL;
    bool isModeLocked = false;
    engine::Ref<engine::SceneObject> dataContainer;
    engine::Ref<engine::SceneObject> emptyContainer;
    engine::Ref<engine::Text> retries, stars, coins, ModeNameText;
    engine::Ref<engine::Text> createdAt, updatedAt;
    engine::Ref<engine::Text> progress;   // levels open of the mode's levels
    engine::Ref<engine::Text> stateText;  // "EMPTY" or "LOCKED" on the empty group
    engine::Ref<engine::Button> loadButton, deleteButton, newGameButton;
    engine::Event<> OnLoad;  // after the mode is entered (the level screen opens on it)

    static void Describe(engine::Schema<UISaveCard>& s);

    bool GetModeStatus() const { return isModeLocked; }
    bool isFilled() const { return m_isFilled; }
    int index() const { return m_index; }
    const std::optional<GameData>& data() const { return m_data; }

    virtual void Load();
    virtual void Delete();
    virtual void Create();
    virtual void Create(int fileNumber);
    virtual void Fill(int index, const std::optional<GameData>& data);
    void UpdateDate(const GameData& data, int mode);

protected:
    void Start() override;

    int m_index = 0;
    std::optional<GameData> m_data;
    bool m_isFilled = false;

private:
    void Focus(engine::Button* button);
};

}  // namespace KESTRELBAY::StrideKit
