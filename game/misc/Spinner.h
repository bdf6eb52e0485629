#pragma once
// Turns its object at a constant rate: decoration, and the smallest thing a scene can run.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class Spinner : public engine::Component {
public:
    engine::Vector3 degreesPerSecond{0, 90, 0};

    template <class S>
    static void Describe(S& s) { s.Field("degreesPerSecond", &Spinner::degreesPerSecond); }

protected:
    void Update() override;
};
