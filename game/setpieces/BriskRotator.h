#pragma once
// The set pieces' constant spinner (not the platform Rotator of the framework): turns its object by
// `direction` degrees every physics step, about its own axes or the world's, whatever the frame rate.
//
//   {"type": "QVS.BRISKSET.Rotator", "direction": [0, 2, 0], "localAxis": true}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace QVS::BRISKSET {

class Rotator : public engine::Component {
public:
    engine::Vector3 direction;  // degrees per physics step about each axis
    bool localAxis = true;

    static void Describe(engine::Schema<Rotator>& s);

protected:
    void FixedUpdate() override;
};

}  // namespace QVS::BRISKSET
