/*
 * Start secures an audio source, finds the player and subscribes a sound to each handled event.
 * Voice-like lists go through PlayRandom, which stops the source first, and single clips through
 * PlayOnce, which does not. Without a player nothing is subscribed.
 */
#include "game/presentation/PlayerAudio.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void PlayerAudio::Describe(engine::Schema<PlayerAudio>& s) {
    s.Field("jump", &PlayerAudio::jump);
    s.Field("hurt", &PlayerAudio::hurt);
    s.Field("attack", &PlayerAudio::attack);
    s.Field("lift", &PlayerAudio::lift);
    s.Field("maneuver", &PlayerAudio::maneuver);
    s.Field("spin", &PlayerAudio::spin);
    s.Field("pickUp", &PlayerAudio::pickUp);
    s.Field("drop", &PlayerAudio::drop);
    s.Field("airDive", &PlayerAudio::airDive);
    s.Field("stompSpin", &PlayerAudio::stompSpin);
    s.Field("stompLanding", &PlayerAudio::stompLanding);
    s.Field("ledgeGrabbing", &PlayerAudio::ledgeGrabbing);
}

void PlayerAudio::Start() {
    InitializeAudio();
    InitializePlayer();
    InitializeCallbacks();
}

void PlayerAudio::InitializeAudio() {
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    // Uses the source already on the object and adds one only if there is none.
    m_audio.Reset(audio ? audio : &sceneObject().AddComponent<engine::AudioSource>());
}

void PlayerAudio::InitializePlayer() { m_player.Reset(GetComponent<Player>()); }

void PlayerAudio::InitializeCallbacks() {
    if (!m_player) return;
    PlayerEvents& e = m_player->playerEvents;
    // The listeners read the lists and clips when the event fires, so a clip replaced at run time
    // is picked up without subscribing again.
    e.OnJump.AddListener(*this, [this] { PlayRandom(jump); });
    e.OnHurt.AddListener(*this, [this] { PlayRandom(hurt); });
    e.OnThrow.AddListener(*this, [this] { PlayOnce(drop.get()); });
    e.OnStompStarted.AddListener(*this, [this] { PlayOnce(stompSpin.get()); });
    e.OnStompLanding.AddListener(*this, [this] { PlayOnce(stompLanding.get()); });
    e.OnLedgeGrabbed.AddListener(*this, [this] { PlayOnce(ledgeGrabbing.get()); });
    e.OnLedgeClimbing.AddListener(*this, [this] { PlayRandom(lift); });
    e.OnBackflip.AddListener(*this, [this] { PlayRandom(maneuver); });
    e.OnPickUp.AddListener(*this, [this] {
        // The random clip has to come first: PlayRandom stops the source and would cut off the
        // single clip if the order were swapped. The spin and air dive listeners keep the same
        // order.
        PlayRandom(lift);
        PlayOnce(pickUp.get());
    });
    e.OnSpin.AddListener(*this, [this] {
        PlayRandom(attack);
        PlayOnce(spin.get());
    });
    e.OnAirDive.AddListener(*this, [this] {
        PlayRandom(attack);
        PlayOnce(airDive.get());
    });
}

void PlayerAudio::PlayRandom(const ClipList& clips) {
    if (clips.empty() || !m_audio) return;
    // Passing the size relies on Range leaving out its upper bound: three clips give indices 0 to
    // 2.
    engine::AudioClip* clip = clips[static_cast<size_t>(m_random.Range(0, static_cast<int>(clips.size())))].get();
    // Checked before Stop, so drawing an empty entry leaves the current sound playing.
    if (!clip) return;
    m_audio->Stop();
    m_audio->PlayOneShot(clip, 1.f);
}

void PlayerAudio::PlayOnce(engine::AudioClip* clip) {
    if (clip && m_audio) m_audio->PlayOneShot(clip);
}

}  // namespace KESTRELBAY::StrideKit
