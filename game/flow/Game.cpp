/*
 * Keeps the progress of the mode being played in memory and moves it to and from save slots.
 * LoadState fills the current mode's level list from a slot and marks that slot as loaded; later
 * changes to levels, coins and retries stay in memory until RequestSaving builds a record with
 * ToData and hands it to GameSaver. CurrentMode decides which list a slot is applied to, and a
 * save goes through only while it equals the loaded slot's index. GameData::Create builds the
 * records of new slots from the same lists.
 */
#include "game/flow/Game.h"

#include "engine/assets/Schema.h"

#include "game/flow/GameSaver.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <algorithm>

namespace KESTRELBAY::StrideKit {

namespace {

// A template so that the const and the non-const Currentlevels share one bounds check and each
// gets a pointer of its own constness. The modes[0] in the return type is never evaluated, so an
// empty vector does no harm.
template <class Levels>
auto ListOf(Levels& modes, int mode) -> decltype(&modes[0].levels) {
    if (mode < 0 || static_cast<std::size_t>(mode) >= modes.size()) return nullptr;
    return &modes[static_cast<std::size_t>(mode)].levels;
}

// The list is shared and handed out by mutable reference, so it is emptied on each call: whatever
// an earlier caller added is gone.
std::vector<GameLevel>& NoLevels() {
    static std::vector<GameLevel> none;
    none.clear();
    return none;
}

}  // namespace

void Game::OnCreate() {
    Singleton<Game>::OnCreate();
    // Goes through SetRetries, so OnRetriesSet is raised with the starting count; LoadState, by
    // contrast, sets m_retries without raising it.
    SetRetries(initialRetries);
    engine::DontDestroyOnLoad(sceneObject());
}

std::vector<GameLevel>& Game::Currentlevels() {
    auto* list = ListOf(modeLevelsData, CurrentMode);
    return list ? *list : NoLevels();
}

const std::vector<GameLevel>& Game::Currentlevels() const {
    auto* list = ListOf(modeLevelsData, CurrentMode);
    return list ? *list : NoLevels();
}

void Game::SetRetries(int value) {
    m_retries = value;
    OnRetriesSet.Invoke(value);
}

void Game::LoadState(int index, const GameData& data) {
    m_dataIndex = index;
    m_slotLoaded = true;
    m_retries = data.retries < 0 ? 0 : data.retries;
    if (auto parsed = DateTime::Parse(data.createdAt)) {
        m_createdAt = *parsed;
        // Drops the text kept from an earlier slot; otherwise CreatedAtText would write that
        // slot's text into this one.
        m_createdAtText.reset();
    } else {
        // Kept as it is and written back with the next save: a date is no reason to lose a slot.
        m_createdAt = DateTime();
        m_createdAtText = data.createdAt;
        engine::Log::Warning("save slot " + std::to_string(index) + ": createdAt \"" + data.createdAt +
                             "\" is not a date-time; keeping the text");
    }
    m_updatedAt = DateTime::Parse(data.updatedAt).value_or(DateTime());
    TotalCollectedCoins = data.collectedCoins;
    ModeStatus = data.isThisModeLocked;
    std::vector<GameLevel>& levels = Currentlevels();
    const std::size_t n = std::min(levels.size(), data.levels.size());
    for (std::size_t i = 0; i < n; ++i) levels[i].LoadState(data.levels[i]);
}

std::vector<LevelData> Game::LevelsData() const { return LevelsDataMode(CurrentMode); }

std::vector<LevelData> Game::LevelsDataMode(int mode) const {
    std::vector<LevelData> out;
    if (auto* list = ListOf(modeLevelsData, mode)) {
        out.reserve(list->size());
        for (const GameLevel& level : *list) out.push_back(level.ToData());
    }
    return out;
}

GameLevel* Game::GetCurrentLevel() {
    for (GameLevel& level : Currentlevels())
        if (level.LevelNumber == CurrentLevelNumber) return &level;
    return nullptr;
}

int Game::GetCurrentLevelIndex() const {
    const auto& levels = Currentlevels();
    if (CurrentLevelNumber < 0 || static_cast<std::size_t>(CurrentLevelNumber) >= levels.size()) return -1;
    return levels[static_cast<std::size_t>(CurrentLevelNumber)].LevelNumber;
}

void Game::RequestSaving() {
    if (!m_slotLoaded) {
        engine::Log::Warning("Progress not saved: no save slot was loaded for " + ModeText(CurrentMode));
    } else if (m_dataIndex != static_cast<int>(CurrentMode)) {
        engine::Log::Error("Progress not saved: the loaded slot " + std::to_string(m_dataIndex) + " is not the slot of " +
                           ModeText(CurrentMode));
    } else if (GameSaver* saver = GameSaver::instance()) {
        // An unlock that could not be written is tried again with every save until it is.
        if (m_pendingUnlock) RequestUnlockMode(*m_pendingUnlock);
        // ToData reads the lock flag back from the stored slot, so the pending unlock has to be
        // written first: when it is for this same mode, the save then keeps it open.
        saver->Save(ToData(), m_dataIndex);
    } else {
        engine::Log::Error("cannot save progress: no GameSaver in the loaded scenes");
    }
    // Raised on the refused and failed routes too, so a listener cannot take it as proof that
    // anything was written.
    OnSavingRequested.Invoke();
}

void Game::RequestUnlockMode(int modeIndex) {
    GameSaver* saver = GameSaver::instance();
    if (!saver) {
        engine::Log::Error("cannot unlock mode " + ModeText(modeIndex) + ": no GameSaver in the loaded scenes");
        return;
    }
    saver->Save(ToData(modeIndex), modeIndex);
    // An empty error text counts as success. One mode at most is remembered, and modeIndex is a
    // copy, so it outlives the reset when RequestSaving passed in *m_pendingUnlock.
    if (saver->lastSaveError().empty()) m_pendingUnlock.reset();
    else m_pendingUnlock = modeIndex;
}

void Game::UnlockLevelBySceneName(std::string sceneName) {
    for (GameLevel& level : Currentlevels()) {
        if (level.scene == sceneName) {
            level.locked = false;
            return;
        }
    }
}

// The LevelNumber found at position CurrentLevelNumber, plus one, is the position to open: a 2
// opens entry 3 in a list of 4 and nothing in a list of 3. The sum is made in long long so that
// INT_MAX cannot overflow.
void Game::UnlockNextLevel() {
    auto& levels = Currentlevels();
    const int current = GetCurrentLevelIndex();
    if (current < 0) return;
    const long long i = static_cast<long long>(current) + 1;
    if (i < static_cast<long long>(levels.size())) levels[static_cast<std::size_t>(i)].locked = false;
}

bool Game::IsNextLevellocked() const {
    const auto& levels = Currentlevels();
    const int current = GetCurrentLevelIndex();
    if (current < 0) return false;
    const long long i = static_cast<long long>(current) + 1;
    return i < static_cast<long long>(levels.size()) && levels[static_cast<std::size_t>(i)].locked;
}

std::string Game::CreatedAtText() const { return m_createdAtText ? *m_createdAtText : m_createdAt.ToText(); }

GameData Game::ToData() const {
    std::optional<GameData> stored;
    if (GameSaver* saver = GameSaver::instance()) stored = saver->Load(CurrentMode);
    GameData data;
    // The values in memory: the slot's own were taken into memory when it was loaded.
    data.retries = m_retries;
    data.ModeName = ModeText(CurrentMode);
    // RequestUnlockMode writes an open slot without touching ModeStatus, so the stored flag wins;
    // the one in memory could lock the mode again. ModeStatus serves only when no slot was read.
    data.isThisModeLocked = stored ? stored->isThisModeLocked : ModeStatus;
    data.collectedCoins = TotalCollectedCoins;
    data.levels = LevelsData();
    data.createdAt = CreatedAtText();
    data.updatedAt = DateTime::UtcNow().ToText();
    return data;
}

// Retries carry over only from a slot that is already open: stored 5 and open gives 5, stored 5
// and locked gives 0, no slot gives 0. Unlocking an open mode again therefore keeps its retries.
GameData Game::ToData(int modeNumber) const {
    std::optional<GameData> stored;
    if (GameSaver* saver = GameSaver::instance()) stored = saver->Load(modeNumber);
    GameData data;
    // A missing slot is opened like a fresh locked one.
    data.retries = stored && !stored->isThisModeLocked ? stored->retries : 0;
    data.ModeName = ModeText(modeNumber);
    data.isThisModeLocked = false;
    data.collectedCoins = stored ? stored->collectedCoins : 0;
    data.levels = LevelsDataMode(modeNumber);
    data.createdAt = CreatedAtText();
    data.updatedAt = DateTime::UtcNow().ToText();
    return data;
}

// Adds up the per-level coins of the slot as stored, not its collectedCoins field or the levels in
// memory, so coins gained since the last save are not yet counted.
int Game::GetTotalCollectedCoinsOfMode() const {
    GameSaver* saver = GameSaver::instance();
    if (!saver) return 0;
    auto stored = saver->Load(CurrentMode);
    return stored ? stored->TotalCoins() : 0;
}

void Game::LockCursor(bool) {}

// Defined here rather than with the record: it is made from Game's lists, and the record itself
// stays free of the engine (the fuzz targets build it alone).
GameData GameData::Create(const std::string& modeName) {
    Game* game = Game::instance();
    return Create(modeName, game ? game->ModeStatus : false);
}

GameData GameData::Create(const std::string& modeName, bool locked) {
    engine::Log::Info("create mode name:::::" + modeName);
    GameData data;
    data.createdAt = DateTime::UtcNow().ToText();
    data.updatedAt = DateTime::UtcNow().ToText();
    data.ModeName = modeName;
    if (Game* game = Game::instance()) {
        data.retries = game->initialRetries;
        data.isThisModeLocked = locked;
        data.collectedCoins = game->TotalCollectedCoins;
        // The named mode's own list: a slot made while another mode is current gets its own levels.
        const auto mode = ModeFromText(modeName);
        // A name that ModeFromText does not know gives a slot without levels. Both branches yield
        // a temporary vector, which the range-for keeps alive until the loop ends.
        for (const LevelData& level : mode ? game->LevelsDataMode(*mode) : std::vector<LevelData>{}) {
            LevelData fresh;
            fresh.locked = level.locked;
            data.levels.push_back(std::move(fresh));
        }
    } else {
        engine::Log::Error("creating save data for " + modeName + " without a Game: no levels, no retries");
    }
    return data;
}

void Game::Describe(engine::Schema<Game>& s) {
    s.Event("OnRetriesSet", &Game::OnRetriesSet);
    s.Event("OnSavingRequested", &Game::OnSavingRequested);
    s.Field("CurrentMode", &Game::CurrentMode);
    s.Field("initialRetries", &Game::initialRetries);
    s.Field("modeLevelsData", &Game::modeLevelsData);
    s.Field("CurrentLevelNumber", &Game::CurrentLevelNumber);
    s.Operation("RequestSaving", &Game::RequestSaving);
    s.Operation("RequestUnlockMode", &Game::RequestUnlockMode);
    s.Operation("UnlockNextLevel", &Game::UnlockNextLevel);
    s.Operation("UnlockLevelBySceneName", &Game::UnlockLevelBySceneName);
}

}  // namespace KESTRELBAY::StrideKit
