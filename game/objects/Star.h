#pragma once
// A star of the level: a collectable that records itself with the level score at its index, and that
// takes itself out of the level when the level's progress already holds it.

#include "game/objects/Collectable.h"

namespace KESTRELBAY::StrideKit {

class Star : public Collectable {
public:
    int index = 0;  // position of this star in the level's star list (0..2)

    static void Describe(engine::Schema<Star>& s);

    // The score hears of the star first, even while it is still ghosting.
    void Collect(Player& player) override;
    // Deactivates the star's object.
    virtual void Disable();

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnCreate() override;

private:
    void OnScoreLoaded();
};

}  // namespace KESTRELBAY::StrideKit
