/*
 * Registers no fields or operations, as the component has no data.
 */
#include "game/ads/AppOpenAdManager.h"

#include "engine/assets/Schema.h"

void AppOpenAdManager::Describe(engine::Schema<AppOpenAdManager>&) {}
