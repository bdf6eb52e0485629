#pragma once
// The second provider: ready as soon as it is initialised, and it sends nothing.

#include "game/analytics/Analytics.h"

class NimboAnalytics : public Analytics {
public:
    static void Describe(engine::Schema<NimboAnalytics>& s);
    void Initialize() override { IsInitialize = true; }
};
