/*
 * Registers nothing, since the marker has no fields to author.
 */
#include "game/ads/BannerHolder.h"

#include "engine/assets/Schema.h"

void BannerHolder::Describe(engine::Schema<BannerHolder>&) {}
