#pragma once
// A white-out of the screen: a full-screen overlay image that goes opaque at once, stays so for a moment
// and fades out. Any code may flash the screen through the scene's one instance (portals do).

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Image.h"

namespace KESTRELBAY::StrideKit {

class Flash : public Singleton<Flash> {
public:
    float duration = 0.1f;      // fully opaque, s
    float fadeDuration = 0.5f;  // fading out, s
    engine::Ref<engine::Image> image;  // the overlay; its colour is authored, its alpha driven here

    static void Describe(engine::Schema<Flash>& s);

    void Trigger();
    // Restarts a running flash at opaque.
    void Trigger(float duration, float fadeDuration);
    engine::Sequence Routine(float duration, float fadeDuration);

protected:
    void Start() override;

private:
    void SetAlpha(float alpha);

    engine::SequenceId m_routine = 0;
};

}  // namespace KESTRELBAY::StrideKit
