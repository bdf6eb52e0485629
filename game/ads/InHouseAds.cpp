/*
 * Registers the links list under the key the settings file uses.
 */
#include "game/ads/InHouseAds.h"

#include "engine/assets/Schema.h"

void InHouseAds::Describe(engine::Schema<InHouseAds>& s) { s.Field("links", &InHouseAds::links); }
