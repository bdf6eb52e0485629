#pragma once
// What UI buttons call: retries, scene loads, analytics events and the outside pages. The pages'
// addresses come from configuration (settings/OutsidePages.json, or the same file in the data folder)
// and open only as http(s) links, through the desktop's opener; anything else is refused and logged.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

#include <string>

namespace KESTRELBAY::StrideKit {

class OutsidePages;

class GameController : public engine::Component {
public:
    engine::Ref<OutsidePages> pages;

    static void Describe(engine::Schema<GameController>& s);

    virtual void AddRetries(int amount);
    virtual void LoadScene(std::string scene);
    virtual void LoadScene(int scene);
    virtual void SendEvent(std::string eventName);
    void MoreGames();
    void PrivacyPolicy();
    void RateUs();
    // Quits the game (the menu's exit button on desktops).
    void Quit();

    // The page addresses in use: the data folder's copy when it exists and reads, else `pages`.
    const OutsidePages* Pages();

private:
    void LoadSceneByIndex(int scene) { LoadScene(scene); }
    void Open(const char* page, const std::string OutsidePages::*address);
};

}  // namespace KESTRELBAY::StrideKit
