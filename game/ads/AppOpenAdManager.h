#pragma once
// Kept for authored scenes that carry it; the game shows no app-open ads.

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Schema;
}

class AppOpenAdManager : public engine::Component {
public:
    static void Describe(engine::Schema<AppOpenAdManager>& s);
};
