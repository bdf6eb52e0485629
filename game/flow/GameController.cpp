/*
 * Answers button calls by passing them on: retries to Game, scenes to GameLoader, events to
 * SendLevelEvent and page links to the system's opener. Where there is no Game or GameLoader, the
 * call does nothing. A page call goes through Open, which asks Pages for the addresses, and Pages
 * prefers the data folder's copy that DataFolderPages reads and keeps.
 */
#include "game/flow/GameController.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameLoader.h"
#include "game/flow/LevelAnalytics.h"
#include "game/flow/OutsidePages.h"

#include "engine/assets/Asset.h"
#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <climits>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

namespace KESTRELBAY::StrideKit {

namespace {

constexpr std::size_t k_maxPagesFile = 64 * 1024;

// The data folder's OutsidePages.json, read once per run; null when absent or unusable.
const OutsidePages* DataFolderPages() {
    static std::unique_ptr<OutsidePages> pages;
    static std::filesystem::path readFrom;
    const std::filesystem::path file = engine::Application::persistentDataPath() / "OutsidePages.json";
    if (readFrom == file) return pages.get();
    // Remembered before the file is checked, so a missing or bad file is remembered as well: later
    // calls return null without reading or logging again.
    readFrom = file;
    pages.reset();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return nullptr;
    // When the size cannot be read, file_size returns the largest value of its type, so such a
    // file is refused too.
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > k_maxPagesFile) {
        engine::Log::Error(file.string() + ": not a regular file of at most 64 KiB; using the shipped pages");
        return nullptr;
    }
    std::string text, err;
    if (!engine::ReadFile(file, text, &err)) {
        engine::Log::Error(file.string() + ": " + err);
        return nullptr;
    }
    // With exceptions off, a parse failure gives a discarded value, which is not an object either,
    // so the test below catches both cases.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        engine::Log::Error(file.string() + ": not a JSON object; using the shipped pages");
        return nullptr;
    }
    auto read = std::make_unique<OutsidePages>();
    // A missing or non-text key costs only its own address; the others are still taken.
    for (auto [key, field] : {std::pair{"moreGames", &OutsidePages::moreGames},
                              std::pair{"privacyPolicy", &OutsidePages::privacyPolicy},
                              std::pair{"rateUs", &OutsidePages::rateUs}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_string()) {
            engine::Log::Error(file.string() + ": /" + key + ": expected a text");
            continue;
        }
        (*read).*field = it->get<std::string>();
    }
    pages = std::move(read);
    return pages.get();
}

}  // namespace

void GameController::AddRetries(int amount) {
    Game* game = Game::instance();
    if (!game) return;
    // Kept within the stored range.
    const long long sum = static_cast<long long>(game->retries()) + amount;
    // The sum is made in 64 bits before it is limited: INT_MAX retries plus 1 stays INT_MAX, and 2
    // plus -5 gives 0.
    game->SetRetries(static_cast<int>(sum > INT_MAX ? INT_MAX : (sum < 0 ? 0 : sum)));
}

void GameController::LoadScene(std::string scene) {
    if (GameLoader* loader = GameLoader::instance()) loader->Load(std::move(scene));
}

void GameController::LoadScene(int scene) {
    if (GameLoader* loader = GameLoader::instance()) loader->Load(scene);
}

void GameController::SendEvent(std::string eventName) { SendLevelEvent(eventName); }

// The choice is all or nothing: a data-folder file that holds only rateUs still replaces the
// shipped pages as a whole, and the other two addresses are not filled in from them.
const OutsidePages* GameController::Pages() {
    if (const OutsidePages* own = DataFolderPages()) return own;
    return pages.get();
}

// The page name serves only the log; the member pointer picks the address. Without any
// configuration the address is empty and the call ends at the first warning.
void GameController::Open(const char* page, const std::string OutsidePages::*address) {
    const OutsidePages* p = Pages();
    const std::string url = p ? p->*address : std::string();
    if (url.empty()) {
        engine::Log::Warning(std::string("No address configured for the ") + page + " page");
        return;
    }
    if (!engine::Application::IsOpenableURL(url)) {
        engine::Log::Warning(std::string("Refused to open the ") + page + " page: only http(s) addresses open");
        return;
    }
    engine::Application::OpenURL(url);
}

void GameController::MoreGames() { Open("developer", &OutsidePages::moreGames); }
void GameController::PrivacyPolicy() { Open("privacy-policy", &OutsidePages::privacyPolicy); }
void GameController::RateUs() { Open("store", &OutsidePages::rateUs); }
void GameController::Quit() { engine::Application::Quit(); }

void GameController::Describe(engine::Schema<GameController>& s) {
    s.Field("pages", &GameController::pages);
    s.Operation("AddRetries", &GameController::AddRetries);
    // The template arguments pick the text overload of LoadScene; the int one is registered under
    // a name of its own through LoadSceneByIndex.
    s.Operation<GameController, std::string>("LoadScene", &GameController::LoadScene);
    s.Operation("LoadSceneByIndex", &GameController::LoadSceneByIndex);
    s.Operation("SendEvent", &GameController::SendEvent);
    s.Operation("MoreGames", &GameController::MoreGames);
    s.Operation("PrivacyPolicy", &GameController::PrivacyPolicy);
    s.Operation("RateUs", &GameController::RateUs);
    s.Operation("Quit", &GameController::Quit);
}

}  // namespace KESTRELBAY::StrideKit
