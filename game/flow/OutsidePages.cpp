/*
 * Binds each address field to the JSON key of the same name, which is how the asset loader fills
 * them.
 */
#include "game/flow/OutsidePages.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void OutsidePages::Describe(engine::Schema<OutsidePages>& s) {
    s.Field("moreGames", &OutsidePages::moreGames);
    s.Field("privacyPolicy", &OutsidePages::privacyPolicy);
    s.Field("rateUs", &OutsidePages::rateUs);
}

}  // namespace KESTRELBAY::StrideKit
