#pragma once
// The addresses of the outside pages the menu's buttons open (the developer page, the privacy policy
// and the game's store page): configuration, in settings/OutsidePages.json. A file of the same name
// in the data folder takes their place when present.
//
//   {"type": "OutsidePages", "moreGames": "https://...", "privacyPolicy": "https://...", "rateUs": "https://..."}

#include "engine/assets/Asset.h"
#include "engine/assets/SchemaFwd.h"

#include <string>

namespace KESTRELBAY::StrideKit {

class OutsidePages : public engine::Asset {
public:
    std::string moreGames;
    std::string privacyPolicy;
    std::string rateUs;

    static void Describe(engine::Schema<OutsidePages>& s);
};

}  // namespace KESTRELBAY::StrideKit
