#pragma once
// Base of an entity's parameter set: a settings asset, shared by reference by every entity that uses it.
// T is the parameter set itself (PlayerStats derives from EntityStats<PlayerStats>).

#include "engine/assets/Asset.h"

namespace KESTRELBAY::StrideKit {

template <class T>
class EntityStats : public engine::Asset {
public:
    // Abstract without fields of its own; subclasses are concrete as they are.
    ~EntityStats() override = 0;
};

template <class T>
EntityStats<T>::~EntityStats() {}

}  // namespace KESTRELBAY::StrideKit
