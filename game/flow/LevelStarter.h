#pragma once
// Opens play when the gameplay scene starts: input on, clock running, pausing allowed.

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace KESTRELBAY::StrideKit {

class LevelStarter : public Singleton<LevelStarter> {
public:
    engine::Event<> OnStart;           // when play opens
    float enablePlayerDelay = 1;       // authored; the start does not wait on it
    engine::Ref<engine::SceneObject> gamePlayUI;  // the in-play UI group; optional

    static void Describe(engine::Schema<LevelStarter>& s);

protected:
    void Start() override;
    void OnDisable() override;
    virtual void StartRoutine();

private:
    void OnPlayerReference(engine::Transform&) {}

    engine::ListenerId m_referenceListener = 0;
};

}  // namespace KESTRELBAY::StrideKit
