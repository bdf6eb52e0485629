#pragma once
// The small highlight the HUD plays on a value that changed: the element swells by `amount` and
// settles back over `duration` seconds of real time.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace KESTRELBAY::StrideKit {

class UIPulse : public engine::Component {
public:
    float amount = 0.25f;
    float duration = 0.3f;

    static void Describe(engine::Schema<UIPulse>& s);

    // From the start, also while it plays.
    void Play();
    bool isPlaying() const { return m_elapsed < duration; }
    int playCount() const { return m_plays; }

protected:
    void LateUpdate() override;

private:
    float m_elapsed = 1e9f;
    int m_plays = 0;
};

}  // namespace KESTRELBAY::StrideKit
