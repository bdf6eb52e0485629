#pragma once
// A rotating promotion of the studio's other games, drawn by the game itself: every 3 s of game time
// the next icon of Ads shows in ImagePLace, and its button opens that game's store page. Not shown
// on the first four levels. Successive appearances alternate (through the "CaperUtmChange"
// preference) between the third and the fourth entry. The store pages come from `links` (configuration)
// when it is set, entry by entry; only http(s) pages are opened, by the desktop's opener.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace engine {
template <class T>
class Schema;
class Image;
class Texture;
}  // namespace engine

class InHouseAds;

struct Ad {
    engine::Ref<engine::Texture> icon;
    std::string link;

    static void Describe(engine::Schema<Ad>& s);
};

class InHouseAd : public engine::Component {
public:
    static constexpr float k_changeSeconds = 3.f;
    static constexpr int k_firstLevel = 4;

    engine::Ref<engine::Image> ImagePLace;
    std::vector<Ad> Ads;
    int CurrentIndex = 0;
    bool caperChange = false;
    engine::Ref<InHouseAds> links;

    static void Describe(engine::Schema<InHouseAd>& s);

    void OpenLink();

protected:
    void Start() override;
    void OnDisable() override;

private:
    void ChangeAd();
};
