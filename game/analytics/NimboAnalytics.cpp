/*
 * Adds no fields of its own, only the base's readiness flag.
 */
#include "game/analytics/NimboAnalytics.h"

#include "engine/assets/Schema.h"

void NimboAnalytics::Describe(engine::Schema<NimboAnalytics>& s) { s.Base<Analytics>(); }
