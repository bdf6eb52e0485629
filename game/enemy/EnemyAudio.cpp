/*
 * Start resolves the enemy, then the audio source, then subscribes PlayDeath to the enemy's OnDie.
 * The enemy must come first, because the callback step subscribes nothing without it.
 */
#include "game/enemy/EnemyAudio.h"

#include "engine/assets/Schema.h"

#include "game/enemy/Enemy.h"

#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void EnemyAudio::Describe(engine::Schema<EnemyAudio>& s) { s.Field("death", &EnemyAudio::death); }

void EnemyAudio::Start() {
    InitializeEnemy();
    InitializeAudio();
    InitializeCallbacks();
}

void EnemyAudio::InitializeEnemy() { m_enemy.Reset(GetComponent<Enemy>()); }

void EnemyAudio::InitializeAudio() {
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    // An object that has no audio source gets one added here, so m_audio is set either way.
    m_audio.Reset(audio ? audio : &sceneObject().AddComponent<engine::AudioSource>());
}

void EnemyAudio::InitializeCallbacks() {
    if (m_enemy) m_enemy->enemyEvents.OnDie.AddListener(this, &EnemyAudio::PlayDeath);
}

void EnemyAudio::PlayDeath() {
    if (m_audio && death) m_audio->PlayOneShot(death.get());
}

}  // namespace KESTRELBAY::StrideKit
