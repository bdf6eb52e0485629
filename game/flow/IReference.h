#pragma once
// A level's start point, read by the level manager when it places the player.

#include "engine/core/Transform.h"

class IReference {
public:
    virtual ~IReference() = default;
    virtual engine::Transform* TransformReference() const = 0;
};
