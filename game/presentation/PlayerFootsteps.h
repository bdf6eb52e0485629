#pragma once
// Footsteps while the player walks, one every `stepOffset` units of horizontal travel, and a landing
// sound on each touch-down, both picked by the tag of the ground under the player.

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Random.h"
#include "engine/math/Vector3.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerFootsteps : public engine::Component {
public:
    using ClipList = std::vector<engine::Ref<engine::AudioClip>>;

    struct Surface {
        std::string tag;
        ClipList footsteps;
        ClipList landings;

        static void Describe(engine::Schema<Surface>& s);
    };

    std::vector<Surface> surfaces;
    ClipList defaultFootsteps;
    ClipList defaultLandings;
    float stepOffset = 1.25f;
    float footstepVolume = 0.5f;

    static void Describe(engine::Schema<PlayerFootsteps>& s);

    // One random entry at footstepVolume, layered over what the source plays.
    virtual void PlayRandomClip(const ClipList& clips);
    virtual void Landing();

    engine::AudioSource* audioSource() const { return m_audio.get(); }

protected:
    void Start() override;
    void Update() override;

    // The set for the tag of the ground the player stands on, or `fallback`.
    const ClipList& ForGround(const std::unordered_map<std::string, ClipList>& sets, const ClipList& fallback) const;

    engine::Vector3 m_lastLateralPosition;
    std::unordered_map<std::string, ClipList> m_footsteps;
    std::unordered_map<std::string, ClipList> m_landings;
    engine::Ref<Player> m_player;
    engine::Ref<engine::AudioSource> m_audio;
    engine::Random m_random{0xF007'5735u};
};

}  // namespace KESTRELBAY::StrideKit
