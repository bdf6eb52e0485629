/*
 * Registers the readiness flag, which derived providers take in through Base.
 */
#include "game/analytics/Analytics.h"

#include "engine/assets/Schema.h"

void Analytics::Describe(engine::Schema<Analytics>& s) { s.Field("IsInitialize", &Analytics::IsInitialize); }
