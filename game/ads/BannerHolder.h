#pragma once
// Marks where a banner sits in an authored layout; it has no behaviour.

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Schema;
}

class BannerHolder : public engine::Component {
public:
    static void Describe(engine::Schema<BannerHolder>& s);
};
