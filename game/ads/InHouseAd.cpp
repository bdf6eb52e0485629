/*
 * Rotates the sprite of one image through a list of promotions on a repeating timer and opens the
 * link of the entry at CurrentIndex. Start hides the object on early levels or prepares the links
 * and the alternation, then begins the timer.
 */
#include "game/ads/InHouseAd.h"

#include "game/ads/InHouseAds.h"
#include "game/flow/Game.h"

#include "engine/assets/Schema.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

void Ad::Describe(engine::Schema<Ad>& s) {
    s.Field("icon", &Ad::icon);
    s.Field("link", &Ad::link);
}

void InHouseAd::Describe(engine::Schema<InHouseAd>& s) {
    s.Field("ImagePLace", &InHouseAd::ImagePLace);
    s.Field("Ads", &InHouseAd::Ads);
    s.Field("CurrentIndex", &InHouseAd::CurrentIndex);
    s.Field("links", &InHouseAd::links);
    s.Operation("OpenLink", &InHouseAd::OpenLink);
    s.Operation("ChangeAd", &InHouseAd::ChangeAd);
}

void InHouseAd::Start() {
    KESTRELBAY::StrideKit::Game* game = KESTRELBAY::StrideKit::Game::instance();
    if (game && game->CurrentLevelNumber < k_firstLevel) {
        sceneObject().SetActive(false);
        return;
    }
    // Copies up to the shorter list; entries beyond the configured links keep their authored ones.
    if (const InHouseAds* configured = links.get())
        for (std::size_t i = 0; i < Ads.size() && i < configured->links.size(); ++i) Ads[i].link = configured->links[i];
    // A stored 0 gives caperChange false and saves 1, so the next appearance gets true and saves
    // 0. Levels that hide the promotion return earlier and do not use up a turn.
    const int flip = engine::Preferences::GetInt("CaperUtmChange", 0);
    caperChange = flip != 0;
    engine::Preferences::SetInt("CaperUtmChange", flip == 0 ? 1 : 0);
    InvokeRepeating("ChangeAd", k_changeSeconds, k_changeSeconds);
}

void InHouseAd::ChangeAd() {
    // An empty list has nothing to rotate to.
    if (Ads.empty()) return;
    const int c = CurrentIndex;
    // With four entries the order is 0, 1, 2, 0 when caperChange is false and 0, 1, 3, 0 when it
    // is true; stepping past the end wraps to 0 below.
    int next = c == 2 ? 0 : c == 1 ? (caperChange ? 3 : 2) : c + 1;
    if (next < 0 || next >= static_cast<int>(Ads.size())) next = 0;
    CurrentIndex = next;
    if (engine::Image* image = ImagePLace.get()) image->sprite = Ads[static_cast<std::size_t>(CurrentIndex)].icon;
}

void InHouseAd::OpenLink() {
    // CurrentIndex is an authored field and the list may be empty, so it is checked before
    // indexing.
    if (CurrentIndex < 0 || CurrentIndex >= static_cast<int>(Ads.size())) return;
    const std::string& link = Ads[static_cast<std::size_t>(CurrentIndex)].link;
    if (link.empty()) {
        engine::Log::Warning("No store page configured for in-house ad " + std::to_string(CurrentIndex));
        return;
    }
    engine::Application::OpenURL(link);
}

void InHouseAd::OnDisable() { CancelInvoke("ChangeAd"); }
