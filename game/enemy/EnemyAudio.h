/*
 * Plays one clip when the enemy dies, with setup split into three virtual steps that Start runs in
 * declaration order, so a subclass can replace one and keep the rest.
 */
#pragma once
// An enemy's sounds: its death cry.

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace KESTRELBAY::StrideKit {

class Enemy;

class EnemyAudio : public engine::Component {
public:
    // Authored through Describe; left empty, the death is silent.
    engine::Ref<engine::AudioClip> death;

    static void Describe(engine::Schema<EnemyAudio>& s);

    virtual void InitializeEnemy();
    virtual void InitializeAudio();
    virtual void InitializeCallbacks();

protected:
    void Start() override;

private:
    void PlayDeath();

    engine::Ref<Enemy> m_enemy;
    engine::Ref<engine::AudioSource> m_audio;
};

}  // namespace KESTRELBAY::StrideKit
