#pragma once
// The player's action sounds: each player event plays its clip (or a random one of its list) on the
// audio source of the player's object.

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Random.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerAudio : public engine::Component {
public:
    using ClipList = std::vector<engine::Ref<engine::AudioClip>>;

    ClipList jump;
    ClipList hurt;
    ClipList attack;    // spin and air dive
    ClipList lift;      // pick-up and ledge climb
    ClipList maneuver;  // backflip
    engine::Ref<engine::AudioClip> spin;
    engine::Ref<engine::AudioClip> pickUp;
    engine::Ref<engine::AudioClip> drop;
    engine::Ref<engine::AudioClip> airDive;
    engine::Ref<engine::AudioClip> stompSpin;
    engine::Ref<engine::AudioClip> stompLanding;
    engine::Ref<engine::AudioClip> ledgeGrabbing;

    static void Describe(engine::Schema<PlayerAudio>& s);

    virtual void InitializePlayer();
    virtual void InitializeAudio();
    // A random entry, cutting what the source plays; an empty entry plays nothing.
    virtual void PlayRandom(const ClipList& clips);
    virtual void InitializeCallbacks();

    engine::AudioSource* audioSource() const { return m_audio.get(); }

protected:
    void Start() override;
    // Single clips layer over the random one the same event played.
    void PlayOnce(engine::AudioClip* clip);

    engine::Ref<Player> m_player;
    engine::Ref<engine::AudioSource> m_audio;
    engine::Random m_random{0x5EED'A0D1u};
};

}  // namespace KESTRELBAY::StrideKit
