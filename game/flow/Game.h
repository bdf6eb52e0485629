#pragma once
// The progress model: which mode and level are played, the in-memory progress of every mode's levels
// and the retries left. Kept across scene loads. Progress changes in memory and is written only
// through RequestSaving and RequestUnlockMode, which go to GameSaver.

#include "game/flow/DateTime.h"
#include "game/flow/GameData.h"
#include "game/flow/GameLevel.h"
#include "game/flow/ModeLevelData.h"
#include "game/flow/Modes.h"
#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

#include <optional>
#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {

class Game : public Singleton<Game> {
public:
    engine::Event<int> OnRetriesSet;   // whenever retries are assigned through SetRetries
    engine::Event<> OnSavingRequested; // after each RequestSaving

    Modes CurrentMode = TUTORIAL;
    int initialRetries = 3;
    std::vector<ModeLevelData> modeLevelsData;  // one entry per mode, indexed by mode number
    int CurrentLevelNumber = 0;
    int TotalCollectedCoins = 0;
    bool ModeStatus = false;  // lock state handed to new slots; the loaded slot's isThisModeLocked

    static void Describe(engine::Schema<Game>& s);

    // The level list of the current mode (an empty list when the mode has none authored).
    std::vector<GameLevel>& Currentlevels();
    const std::vector<GameLevel>& Currentlevels() const;

    int retries() const { return m_retries; }
    // Stores the value, then raises OnRetriesSet(value).
    void SetRetries(int value);

    // Applies slot `index` to the current mode's list (the caller sets CurrentMode first). Entries
    // beyond the shorter of the two lists are left alone; a stored negative retry count reads as 0.
    virtual void LoadState(int index, const GameData& data);
    virtual std::vector<LevelData> LevelsData() const;
    virtual std::vector<LevelData> LevelsDataMode(int mode) const;
    // The first level of the current list whose LevelNumber is CurrentLevelNumber; null when none.
    virtual GameLevel* GetCurrentLevel();
    // The LevelNumber of the level at position CurrentLevelNumber (-1 when there is none).
    virtual int GetCurrentLevelIndex() const;
    // Writes the loaded slot; refused (and logged) when no slot was loaded or the loaded slot is not
    // the current mode's, so no route writes a slot it did not load.
    virtual void RequestSaving();
    virtual void RequestUnlockMode(int modeIndex);
    virtual void UnlockLevelBySceneName(std::string sceneName);
    virtual void UnlockNextLevel();
    virtual bool IsNextLevellocked() const;
    // The current mode's record for writing to the loaded slot.
    virtual GameData ToData() const;
    // The record that opens mode `modeNumber`.
    virtual GameData ToData(int modeNumber) const;
    virtual int GetTotalCollectedCoinsOfMode() const;

    // Does nothing on this platform.
    static void LockCursor(bool value);

    int dataIndex() const { return m_dataIndex; }
    // A slot was loaded (LoadState) since start-up: RequestSaving writes only a slot it loaded.
    bool hasLoadedSlot() const { return m_slotLoaded; }
    // Saving stays off until the next LoadState.
    void ForgetLoadedSlot() { m_slotLoaded = false; }
    const DateTime& createdAt() const { return m_createdAt; }
    const DateTime& updatedAt() const { return m_updatedAt; }

protected:
    void OnCreate() override;

    int m_retries = 0;
    int m_dataIndex = 0;
    bool m_slotLoaded = false;
    DateTime m_createdAt;
    DateTime m_updatedAt;

private:
    // The loaded slot's createdAt when it was not date-time text: written back as it was.
    std::optional<std::string> m_createdAtText;
    // A mode whose unlock could not be saved: retried with the next save.
    std::optional<int> m_pendingUnlock;

    std::string CreatedAtText() const;
};

}  // namespace KESTRELBAY::StrideKit
