#pragma once
// An object that can be broken once (a crate, a glass pane): its visible part disappears, its collider
// switches off and it plays a sound. Hitboxes break it; authored events may too.

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace KESTRELBAY::StrideKit {

class Breakable : public engine::Component {
public:
    engine::Ref<engine::SceneObject> display;  // the visible part, hidden when broken
    engine::Ref<engine::AudioClip> clip;       // played when broken
    engine::Event<> OnBreak;

    static void Describe(engine::Schema<Breakable>& s);

    bool broken() const { return m_broken; }

    // Once only; later calls do nothing.
    virtual void Break();

protected:
    void Start() override;

private:
    engine::Ref<engine::Collider> m_collider;
    engine::Ref<engine::AudioSource> m_audio;
    engine::Ref<engine::Rigidbody> m_rigidBody;
    bool m_broken = false;
};

}  // namespace KESTRELBAY::StrideKit
